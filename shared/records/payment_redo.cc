// The redo record: "VELPPAY" and the format version as one digit, then, for version 2, the
// tape's path and name, the table file, the tab and the station (each a 4-byte length and its
// bytes), the table, first tape record, next check number, the journal's sequence number when
// planned and the line count (4 bytes each, little-endian), the journal step (a length and its
// bytes), the tape's opening record, the tab header as found and emptied, the lines, then the
// hash of redo_file.h. Version 1 held the tape's path and name, stat.dat's path and the table
// file's (absolute), then the table, first record, next check number and line count, the two
// headers and the lines.
#include "shared/records/payment_redo.h"

#include <filesystem>
#include <optional>

#include "shared/base/errors.h"
#include "shared/io/dospath.h"
#include "shared/io/site.h"
#include "shared/io/site_bounds.h"
#include "shared/records/redo_file.h"
#include "shared/records/status_file.h"
#include "shared/records/table_record.h"
#include "shared/records/tape.h"

namespace velp {
namespace {

constexpr char kMagic[] = "VELPPAY";
constexpr size_t kMagicBytes = 7;
constexpr size_t kHeadBytes = kMagicBytes + 1;  // the magic and the version digit
constexpr char kSuffix[] = ".pay";
constexpr size_t kMaxLines = 32767;
constexpr size_t kMaxText = 4096;
constexpr size_t kMaxJournal = (kMaxLines + 8) * kJournalRecordSize;
constexpr size_t kMaxRecordBytes = kHeadBytes + 5 * (4 + kMaxText) + 20 + 4 + kMaxJournal +
                                   (kMaxLines + 3) * CheckLineRecord::kSize + 8;
constexpr OpenOptions kUpdate{.write = true, .create = false, .durable = true};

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
  out += static_cast<char>('0' + kPaymentVersion);
  for (const std::string* text :
       {&p.tape_path, &p.tape_name, &p.table_path, &p.tab_path, &p.station}) {
    redo::PutText(&out, *text);
  }
  for (long v : {static_cast<long>(p.table), p.first, static_cast<long>(p.next_check),
                 static_cast<long>(p.journal_after), static_cast<long>(p.lines.size())}) {
    redo::PutLE(&out, static_cast<uint64_t>(v), 4);
  }
  redo::PutText(
      &out, std::string_view(reinterpret_cast<const char*>(p.journal.data()), p.journal.size()));
  PutRecord(&out, p.tape_opening);
  PutRecord(&out, p.paid_header);
  PutRecord(&out, p.emptied_header);
  for (const CheckLineRecord& line : p.lines) PutRecord(&out, line);
  return redo::Seal(std::move(out));
}

enum class Found { kDamaged, kForeign, kWhole };

// The record in `bytes`: cut short or damaged, of a version this program does not know, or
// whole (then in `out`).
Found Decode(const std::string& bytes, PaymentRecord* out) {
  std::string body;
  if (!redo::Unseal(bytes, &body) || body.size() < kHeadBytes ||
      body.compare(0, kMagicBytes, kMagic, kMagicBytes) != 0) {
    return Found::kDamaged;
  }
  const char digit = body[kMagicBytes];
  if (digit != '1' && digit != '2') return Found::kForeign;
  redo::BodyReader in(body, kHeadBytes);
  PaymentRecord p;
  p.version = static_cast<uint32_t>(digit - '0');
  p.tape_path = in.Text(kMaxText);
  p.tape_name = in.Text(kMaxText);
  if (p.version == 1) {
    p.status_path = in.Text(kMaxText);
    p.table_path = in.Text(kMaxText);
  } else {
    p.table_path = in.Text(kMaxText);
    p.tab_path = in.Text(kMaxText);
    p.station = in.Text(kMaxText);
  }
  p.table = static_cast<int>(in.Number());
  p.first = static_cast<long>(in.Number());
  p.next_check = static_cast<int>(in.Number());
  if (p.version >= 2) p.journal_after = static_cast<uint32_t>(in.Number());
  const uint64_t lines = in.Number();
  if (lines == 0 || lines > kMaxLines) return Found::kDamaged;
  if (p.version >= 2) {
    const std::string journal = in.Text(kMaxJournal);
    p.journal.assign(journal.begin(), journal.end());
    if (!p.journal.empty() && !JournalStep::FromBytes(p.journal)) return Found::kDamaged;
    p.tape_opening = ReadRecord(in);
  }
  p.paid_header = ReadRecord(in);
  p.emptied_header = ReadRecord(in);
  for (uint64_t i = 0; i < lines; ++i) p.lines.push_back(ReadRecord(in));
  if (!in.ok() || p.first < 2) return Found::kDamaged;
  *out = std::move(p);
  return Found::kWhole;
}

// The first file the record names that lies outside the site (or that this site's drives do
// not reach), or "" when every one is inside: the first version's absolute paths, the later
// versions' DOS names as this site translates them (a Linux path among them stays one).
std::string OutsideTheSite(const PaymentRecord& p) {
  for (const std::string* name : {&p.tape_path, &p.status_path, &p.table_path}) {
    if (name->empty()) continue;
    try {
      if (!InsideSite(TranslatePath(*name))) return *name;
    } catch (const Error&) {
      return *name;
    }
  }
  return "";
}

// The tape is the one the payment was made to, its lines reach up to where the payment's go
// (only a count a power cut kept from disk lags behind them, never the lines), and it holds
// unused records there, or those lines already (a payment stopped after they were written).
void RequireTapeOfPayment(RecordFile& tape, const PaymentRecord& p, const std::string& redo) {
  CheckLineRecord opening;
  if (!tape.Read(1, opening.span()) || opening.bytes != p.tape_opening.bytes) {
    throw Error(kErrAccess, redo + " (" + tape.path() +
                                " is not the tape the payment was made to; nothing written)");
  }
  // The tape's lines stand together from record 2 on, so the record before the payment's first
  // is a line exactly when they reach it.
  CheckLineRecord before;
  if (p.first > 2 && (!tape.Read(p.first - 1, before.span()) ||
                      before.bytes == CheckLineRecord::Initial().bytes)) {
    throw Error(kErrAccess, redo + " (" + tape.path() + "'s lines end before record " +
                                std::to_string(p.first - 1) +
                                ", where the payment's follow; nothing written)");
  }
  const CheckLineRecord unused = CheckLineRecord::Initial();
  std::vector<uint8_t> held(p.lines.size() * CheckLineRecord::kSize);
  const long got = tape.ReadRecords(p.first, held);
  for (long i = 0; i < got; ++i) {
    const auto at = held.begin() + i * static_cast<long>(CheckLineRecord::kSize);
    const bool is_unused = std::equal(unused.bytes.begin(), unused.bytes.end(), at);
    const bool is_line = std::equal(p.lines[static_cast<size_t>(i)].bytes.begin(),
                                    p.lines[static_cast<size_t>(i)].bytes.end(), at);
    if (!is_unused && !is_line) {
      throw Error(kErrAccess, redo + " (" + tape.path() + " holds other lines at record " +
                                  std::to_string(p.first + i) + "; nothing written)");
    }
  }
}

// Whether the DOS name `tab_dos_path` leads to the open tab `tab` through this site's drives.
bool IsThisTab(const std::string& tab_dos_path, const RecordFile& tab) {
  std::error_code ec;
  try {
    return std::filesystem::equivalent(TranslatePath(tab_dos_path), tab.path(), ec);
  } catch (const Error&) {
    return false;  // its drive is not mapped here
  }
}

// The payment's journal records, appended once; nothing for a tape without a journal.
JournalAppend AppendJournalOnce(const PaymentRecord& p) {
  if (p.journal.empty()) return {};
  const std::optional<JournalStep> step = JournalStep::FromBytes(p.journal);
  std::optional<Journal> journal = Journal::Open(p.tape_path);
  if (!step || !journal) return {};
  return journal->AppendOnce(*step, p.journal_after);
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

PaymentRecord PlanPayment(const RecordFile& tab, const PaymentPlan& plan) {
  PaymentRecord p;
  tab.ReadRequired(1, p.emptied_header.span());
  const long next_free = TabHeader(p.emptied_header).NextFree();
  for (long r = 2; r < next_free; ++r) {
    CheckLineRecord line;
    tab.ReadRequired(r, line.span());
    line.SetInt(CheckLineRecord::kTable, plan.table);
    line.SetInt(CheckLineRecord::kCheckNumber, plan.check_number);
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
  p.tape_path = plan.tape_dos_path;
  p.table_path = plan.table_dos_path;
  p.tab_path = plan.tab_dos_path;
  p.station = plan.station;
  p.table = plan.table;
  p.journal = plan.journal;
  p.journal_after = plan.journal_after;
  RecordFile tape = RecordFile::Open(plan.tape_dos_path, CheckLineRecord::kSize, {});
  tape.ReadRequired(1, p.tape_opening.span());
  tape.Close();
  return p;
}

void WritePaymentRecord(const std::string& tab_path, const PaymentRecord& payment) {
  redo::Write(TabPaymentPath(tab_path), Encode(payment));
}

JournalAppend ApplyPayment(const PaymentRecord& p, RecordFile& tab, RecordFile* tape) {
  const std::string status_path = p.version == 1 ? p.status_path : StatusFilePath();
  // stat.dat stays open, so locked, from the test to the last write.
  RecordFile stat = RecordFile::Open(status_path, StatusRecord::kSize, kUpdate);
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
  if (counted && !tab_holds_lines) return {};  // done
  if (!counted) {
    std::optional<RecordFile> opened;
    const std::string tape_file = TranslatePath(p.tape_path);
    std::error_code ec;
    if (tape && !std::filesystem::equivalent(tape->path(), tape_file, ec)) tape = nullptr;
    if (!tape) tape = &opened.emplace(RecordFile::Open(tape_file, CheckLineRecord::kSize, kUpdate));
    if (p.version >= 2) RequireTapeOfPayment(*tape, p, TabPaymentPath(tab.path()));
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
  // Before stat.dat: a payment stat.dat counts has its journal records on disk.
  const JournalAppend journaled = AppendJournalOnce(p);
  if (!counted) {
    // The paid lines counted and the sale closed in one write of stat.dat.
    status.SetInt(StatusRecord::kRecordCount, static_cast<double>(last));
    WriteSaleClosed(stat, status, p.next_check);
  }
  stat.Close();
  return journaled;
}

void RemovePaymentRecord(const std::string& tab_path) {
  redo::Remove(TabPaymentPath(tab_path), /*sync_directory=*/false);
}

void ReplayPayment(RecordFile& tab, RecordFile* tape) {
  const std::string redo = TabPaymentPath(tab.path());
  std::string bytes;
  if (!redo::Read(redo, kMaxRecordBytes, &bytes)) return;
  PaymentRecord payment;
  switch (Decode(bytes, &payment)) {
    case Found::kDamaged: break;  // cut short while it was written: nothing was paid yet
    case Found::kForeign:
      throw Error(kErrAccess, redo + " (a payment of a format this program does not know)");
    case Found::kWhole: {
      const std::string& here = CurrentSite().station_name;
      if (!payment.station.empty() && !here.empty() && payment.station != here) {
        throw Error(kErrFileHeld, tab.path() + " (a payment of station " + payment.station +
                                      " stopped part-way; that station completes it)");
      }
      if (const std::string outside = OutsideTheSite(payment); !outside.empty()) {
        throw Error(kErrAccess, redo + " (names " + outside + ", outside the site)");
      }
      if (payment.version >= 2 && !IsThisTab(payment.tab_path, tab)) {
        throw Error(kErrAccess, redo + " (the payment of " + payment.tab_path +
                                    ", not of the tab it lies beside)");
      }
      ApplyPayment(payment, tab, tape);
      break;
    }
  }
  RemovePaymentRecord(tab.path());
}

bool PaymentOfAnotherStation(const std::string& tab_path) {
  std::string bytes;
  PaymentRecord payment;
  if (!redo::Read(TabPaymentPath(tab_path), kMaxRecordBytes, &bytes) ||
      Decode(bytes, &payment) != Found::kWhole) {
    return false;
  }
  const std::string& here = CurrentSite().station_name;
  return !payment.station.empty() && !here.empty() && payment.station != here;
}

std::vector<std::string> TabsWithPayments(const std::string& dir) {
  return redo::FilesWithRedo(dir, ".chk", kSuffix);
}

}  // namespace velp
