// The redo record: "VELPTICK", the format version, the table and the tab's generation (4-byte
// little-endian each), the repeat heading (a 4-byte length and its bytes), the jobs (their
// count, then for each its printer, device and bytes), the lines (their count, then for each
// its record number and its 108 bytes), then the hash of redo_file.h.
#include "shared/records/ticket_redo.h"

#include <algorithm>
#include <optional>

#include "shared/base/errors.h"
#include "shared/io/device.h"
#include "shared/records/redo_file.h"

namespace velp {
namespace {

using R = CheckLineRecord;

constexpr char kMagic[] = "VELPTICK";
constexpr size_t kMagicBytes = 8;
constexpr uint64_t kVersion = 1;
constexpr char kSuffix[] = ".tkt";
constexpr size_t kMaxLines = 32767;
constexpr size_t kMaxJobs = kMaxLines + 1;
constexpr size_t kMaxName = 4096;
constexpr size_t kMaxJobBytes = 8u << 20;
constexpr size_t kMaxRecordBytes = 64u << 20;

std::string Encode(const TicketRecord& t) {
  std::string out(kMagic, kMagicBytes);
  redo::PutLE(&out, kVersion, 4);
  redo::PutLE(&out, static_cast<uint64_t>(t.table), 4);
  redo::PutLE(&out, static_cast<uint64_t>(t.generation), 4);
  redo::PutText(&out, t.repeat_heading);
  redo::PutLE(&out, t.jobs.size(), 4);
  for (const TicketJob& job : t.jobs) {
    redo::PutLE(&out, static_cast<uint64_t>(job.printer), 4);
    redo::PutText(&out, job.device);
    redo::PutText(&out, job.text);
  }
  redo::PutLE(&out, t.lines.size(), 4);
  for (const TicketLine& l : t.lines) {
    redo::PutLE(&out, static_cast<uint64_t>(l.record), 4);
    out.append(reinterpret_cast<const char*>(l.line.bytes.data()), R::kSize);
  }
  return redo::Seal(std::move(out));
}

enum class Found { kNone, kDamaged, kForeign, kWhole };

// The record beside `tab_path`: none, cut short or damaged, of a version this program does
// not know, or whole (then in `out`).
Found ReadRecord(const std::string& tab_path, TicketRecord* out) {
  std::string bytes;
  if (!redo::Read(TicketRecordPath(tab_path), kMaxRecordBytes, &bytes)) return Found::kNone;
  std::string body;
  if (!redo::Unseal(bytes, &body) || body.compare(0, kMagicBytes, kMagic, kMagicBytes) != 0) {
    return Found::kDamaged;
  }
  redo::BodyReader in(body, kMagicBytes);
  if (in.Number() != kVersion) return Found::kForeign;
  TicketRecord t;
  t.table = static_cast<int>(in.Number());
  t.generation = static_cast<int>(in.Number());
  t.repeat_heading = in.Text(kMaxName);
  const uint64_t jobs = in.Number();
  if (jobs > kMaxJobs) return Found::kDamaged;
  for (uint64_t i = 0; i < jobs; ++i) {
    TicketJob job;
    const uint64_t printer = in.Number();
    if (printer > static_cast<uint64_t>(TicketPrinter::kOrder)) return Found::kDamaged;
    job.printer = static_cast<TicketPrinter>(printer);
    job.device = in.Text(kMaxName);
    job.text = in.Text(kMaxJobBytes);
    t.jobs.push_back(std::move(job));
  }
  const uint64_t lines = in.Number();
  if (lines == 0 || lines > kMaxLines) return Found::kDamaged;
  for (uint64_t i = 0; i < lines; ++i) {
    TicketLine l;
    l.record = static_cast<long>(in.Number());
    in.Into(l.line.span());
    if (l.record < 2) return Found::kDamaged;
    t.lines.push_back(l);
  }
  if (!in.ok()) return Found::kDamaged;
  *out = std::move(t);
  return Found::kWhole;
}

// Whether `now` is `unsent` apart from the sent marker.
bool SameLine(const CheckLineRecord& now, const CheckLineRecord& unsent) {
  const auto marker = R::kSent.offset;
  const auto after = marker + R::kSent.width;
  return std::equal(now.bytes.begin(), now.bytes.begin() + marker, unsent.bytes.begin()) &&
         std::equal(now.bytes.begin() + after, now.bytes.end(), unsent.bytes.begin() + after);
}

enum class TabState { kMoved, kUnmarked, kMarked };

// What became of the send's lines in `tab`: still as the send found them with none marked, with
// some marked, or moved (the tab is no longer the one the record was written for).
TabState StateOf(const RecordFile& tab, const TicketRecord& t) {
  R header;
  if (!tab.Read(1, header.span()) || TabHeader(header).Generation() != t.generation) {
    return TabState::kMoved;
  }
  bool marked = false;
  for (const TicketLine& l : t.lines) {
    R now;
    if (!tab.Read(l.record, now.span()) || !SameLine(now, l.line)) return TabState::kMoved;
    if (now.bytes == l.line.bytes) continue;
    if (now.Text(R::kSent)[0] != 'P') return TabState::kMoved;
    marked = true;
  }
  return marked ? TabState::kMarked : TabState::kUnmarked;
}

}  // namespace

void PrintTicketJob(const TicketJob& job, const std::string& heading) {
  Device printer = Device::Open(job.device);
  printer.Write(heading + job.text);
  printer.Close();
}

std::string TicketRecordPath(const std::string& tab_path) { return tab_path + kSuffix; }

void WriteTicketRecord(const std::string& tab_path, const TicketRecord& ticket) {
  redo::Write(TicketRecordPath(tab_path), Encode(ticket));
}

void MarkTicketSent(RecordFile& tab, const TicketRecord& ticket) {
  if (ticket.lines.empty()) return;
  const auto [low, high] = std::minmax_element(
      ticket.lines.begin(), ticket.lines.end(),
      [](const TicketLine& a, const TicketLine& b) { return a.record < b.record; });
  const long records = high->record - low->record + 1;
  std::vector<uint8_t> block(static_cast<size_t>(records) * R::kSize);
  if (tab.ReadRecords(low->record, block) != records) throw Error(kErrPastEnd, tab.path());
  for (const TicketLine& l : ticket.lines) {
    R line = l.line;
    line.SetText(R::kSent, "P");
    std::copy(line.bytes.begin(), line.bytes.end(),
              block.begin() + (l.record - low->record) * static_cast<long>(R::kSize));
  }
  tab.WriteRecordsUnsynced(low->record, block);
  tab.Sync();
}

void RemoveTicketRecord(const std::string& tab_path) {
  redo::Remove(TicketRecordPath(tab_path), /*sync_directory=*/false);
}

void SettleTicket(RecordFile& tab, const TicketReprint& reprint) {
  TicketRecord ticket;
  switch (ReadRecord(tab.path(), &ticket)) {
    case Found::kNone: return;
    case Found::kForeign: throw Error(kErrAccess, TicketRecordPath(tab.path()));
    case Found::kDamaged:
      // Cut short while it was written: nothing had gone to a printer yet.
      RemoveTicketRecord(tab.path());
      return;
    case Found::kWhole: break;
  }
  switch (StateOf(tab, ticket)) {
    case TabState::kMoved: break;
    case TabState::kUnmarked:
      for (const TicketJob& job : ticket.jobs) reprint(job, ticket.repeat_heading);
      MarkTicketSent(tab, ticket);
      break;
    case TabState::kMarked: MarkTicketSent(tab, ticket); break;
  }
  RemoveTicketRecord(tab.path());
}

std::vector<std::string> TabsWithTickets(const std::string& dir) {
  return redo::FilesWithRedo(dir, ".chk", kSuffix);
}

}  // namespace velp
