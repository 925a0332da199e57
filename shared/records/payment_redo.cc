// The redo record: "VELPPAY1", the four paths and names (each a 4-byte length and its bytes),
// the table, first tape record, next check number and line count (4 bytes each,
// little-endian), the tab header as found and emptied, the lines, then the hash of
// redo_file.h.
#include "shared/records/payment_redo.h"

#include <filesystem>
#include <optional>

#include "shared/base/errors.h"
#include "shared/io/dospath.h"
#include "shared/records/redo_file.h"
#include "shared/records/status_file.h"
#include "shared/records/table_record.h"
#include "shared/records/tape.h"

namespace velp {
namespace {

constexpr char kMagic[] = "VELPPAY1";
constexpr size_t kMagicBytes = 8;
constexpr char kSuffix[] = ".pay";
constexpr size_t kMaxLines = 32767;
constexpr size_t kMaxText = 4096;
constexpr OpenOptions kUpdate{.write = true, .create = false, .durable = true};

std::string Absolute(const std::string& dos_path) {
  return std::filesystem::absolute(TranslatePath(dos_path)).lexically_normal().string();
}

void PutRecord(std::string* out, const CheckLineRecord& r) {
  out->append(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
}

CheckLineRecord ReadRecord(redo::BodyReader& in) {
  CheckLineRecord r;
  in.Into(r.span());
  return r;
}

std::string Encode(const PaymentRecord& p) {
  std::string out(kMagic, kMagicBytes);
  for (const std::string* text : {&p.tape_path, &p.tape_name, &p.status_path, &p.table_path}) {
    redo::PutText(&out, *text);
  }
  for (long v : {static_cast<long>(p.table), p.first, static_cast<long>(p.next_check),
                 static_cast<long>(p.lines.size())}) {
    redo::PutLE(&out, static_cast<uint64_t>(v), 4);
  }
  PutRecord(&out, p.paid_header);
  PutRecord(&out, p.emptied_header);
  for (const CheckLineRecord& line : p.lines) PutRecord(&out, line);
  return redo::Seal(std::move(out));
}

std::optional<PaymentRecord> Decode(const std::string& bytes) {
  std::string body;
  if (!redo::Unseal(bytes, &body) || body.compare(0, kMagicBytes, kMagic, kMagicBytes) != 0) {
    return std::nullopt;
  }
  redo::BodyReader in(body, kMagicBytes);
  PaymentRecord p;
  p.tape_path = in.Text(kMaxText);
  p.tape_name = in.Text(kMaxText);
  p.status_path = in.Text(kMaxText);
  p.table_path = in.Text(kMaxText);
  p.table = static_cast<int>(in.Number());
  p.first = static_cast<long>(in.Number());
  p.next_check = static_cast<int>(in.Number());
  const uint64_t lines = in.Number();
  if (lines == 0 || lines > kMaxLines) return std::nullopt;
  p.paid_header = ReadRecord(in);
  p.emptied_header = ReadRecord(in);
  for (uint64_t i = 0; i < lines; ++i) p.lines.push_back(ReadRecord(in));
  if (!in.ok() || p.first < 2) return std::nullopt;
  return p;
}

// Frees `table` in the table file: written, not synced. A table left marked after a power cut
// shows an empty tab, which is no money.
void FreeTable(const std::string& table_path, int table) {
  if (table_path.empty() || table < 1) return;
  RecordFile tables = RecordFile::Open(table_path, TableRecord::kSize, {.write = true});
  TableRecord rec;
  if (tables.Read(table, rec.span())) {
    rec.SetText(TableRecord::kStatus, " ");
    tables.Write(table, rec.span());
  }
  tables.Close();
}

}  // namespace

std::string TabPaymentPath(const std::string& tab_path) { return tab_path + kSuffix; }

PaymentRecord PlanPayment(const RecordFile& tab, const std::string& tape_dos_path,
                          const std::string& table_dos_path, int table, int check_number) {
  PaymentRecord p;
  tab.ReadRequired(1, p.emptied_header.span());
  const long next_free = TabHeader(p.emptied_header).NextFree();
  for (long r = 2; r < next_free; ++r) {
    CheckLineRecord line;
    tab.ReadRequired(r, line.span());
    line.SetInt(CheckLineRecord::kTable, table);
    line.SetInt(CheckLineRecord::kCheckNumber, check_number);
    p.lines.push_back(line);
  }
  p.paid_header = p.emptied_header;
  TabHeader emptied(p.emptied_header);
  emptied.SetNextFree(2);
  // The paid lines are gone from the tab: an entry still open on it elsewhere finds its lines
  // gone instead of acting on whatever is rung there next.
  emptied.NextGeneration();
  const StatusRecord status = ReadStatus(/*for_update=*/true);
  p.first = static_cast<long>(status.Int(StatusRecord::kRecordCount)) + 1;
  if (p.first + static_cast<long>(p.lines.size()) - 1 > 32767) {
    throw Error(kErrOverflow, StatusFilePath());
  }
  p.next_check = NextCheckNumber(status.Int(StatusRecord::kCheckNumber));
  p.tape_name = status.Text(StatusRecord::kTapeName);
  p.tape_path = Absolute(tape_dos_path);
  p.status_path = Absolute(StatusFilePath());
  p.table_path = table_dos_path.empty() ? std::string() : Absolute(table_dos_path);
  p.table = table;
  return p;
}

void WritePaymentRecord(const std::string& tab_path, const PaymentRecord& payment) {
  redo::Write(TabPaymentPath(tab_path), Encode(payment));
}

void ApplyPayment(const PaymentRecord& p, RecordFile& tab, RecordFile* tape) {
  // stat.dat stays open, so locked, from the test to the last write.
  RecordFile stat = RecordFile::Open(p.status_path, StatusRecord::kSize, kUpdate);
  StatusRecord status;
  stat.ReadRequired(1, status.span());
  const long last = p.first + static_cast<long>(p.lines.size()) - 1;
  // A count behind the payment's first line is one a power cut kept from disk: the tape's
  // lines up to it are there, and the payment's go after them as planned.
  const bool counted = status.Text(StatusRecord::kTapeName) != p.tape_name ||
                       status.Int(StatusRecord::kRecordCount) >= last;
  CheckLineRecord header;
  tab.ReadRequired(1, header.span());
  const bool tab_holds_lines = header.bytes == p.paid_header.bytes;
  if (counted && !tab_holds_lines) return;  // done
  if (!counted) {
    std::optional<RecordFile> opened;
    std::error_code ec;
    if (tape && !std::filesystem::equivalent(tape->path(), p.tape_path, ec)) tape = nullptr;
    if (!tape) {
      tape = &opened.emplace(RecordFile::Open(p.tape_path, CheckLineRecord::kSize, kUpdate));
    }
    PutLines(*tape, p.first, p.lines);
  }
  if (tab_holds_lines) {
    // The emptied header and, over the paid lines, the unused record of a new tape, in one
    // write: no line past the tab's end reads as a sale once it is on the tape.
    const CheckLineRecord unused = CheckLineRecord::Initial();
    std::vector<uint8_t> emptied(p.emptied_header.bytes.begin(), p.emptied_header.bytes.end());
    for (size_t i = 0; i < p.lines.size(); ++i) {
      emptied.insert(emptied.end(), unused.bytes.begin(), unused.bytes.end());
    }
    tab.WriteRecordsUnsynced(1, emptied);
    tab.Sync();
  }
  FreeTable(p.table_path, p.table);
  if (!counted) {
    // The paid lines counted and the sale closed in one write of stat.dat.
    status.SetInt(StatusRecord::kRecordCount, static_cast<double>(last));
    WriteSaleClosed(stat, status, p.next_check);
  }
  stat.Close();
}

void RemovePaymentRecord(const std::string& tab_path) {
  redo::Remove(TabPaymentPath(tab_path), /*sync_directory=*/false);
}

void ReplayPayment(RecordFile& tab, RecordFile* tape) {
  std::string bytes;
  constexpr size_t most =
      kMagicBytes + 4 * (4 + kMaxText) + 16 + (kMaxLines + 1) * CheckLineRecord::kSize + 8;
  if (!redo::Read(TabPaymentPath(tab.path()), most, &bytes)) return;
  if (const std::optional<PaymentRecord> payment = Decode(bytes)) {
    ApplyPayment(*payment, tab, tape);
  }
  RemovePaymentRecord(tab.path());
}

std::vector<std::string> TabsWithPayments(const std::string& dir) {
  return redo::FilesWithRedo(dir, ".chk", kSuffix);
}

}  // namespace velp
