/*
 * Lists the tapes of a folder and works out how many records of one are final. ReadFinalRecords
 * reads the whole tape between two reads of stat.dat and uses it only when the two are equal. It
 * then finds the tape's line end and, for the current tape, moves back from there by stat.dat's
 * record count and check number. ComesBefore orders tapes by their names and settles whether one
 * that holds only its opening must wait.
 */
#include "sync/local_tapes.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "report/business_date.h"
#include "shared/base/errors.h"
#include "shared/base/text.h"
#include "shared/io/file_shape.h"
#include "shared/io/recordfile.h"
#include "shared/records/status_file.h"
#include "shared/records/status_record.h"
#include "sync/station_setup.h"

namespace velp::sync {
namespace {

using R = CheckLineRecord;

// How often a tape is read again while the station keeps changing stat.dat, and the pause
// between two reads.
constexpr int kReadAttempts = 20;
// Twenty attempts have 19 pauses between them, so a busy tape costs at most 475 ms of sleep
// besides the reads.
constexpr auto kPause = std::chrono::milliseconds(25);

// The tape stat.dat names, without the blanks or zero bytes that pad it.
std::string CurrentTapeName(const StatusRecord& status) {
  std::string name = status.Text(StatusRecord::kTapeName);
  // The length 2 is given because the literal would otherwise end at its zero byte. For a name
  // that is all padding, npos + 1 wraps to 0 and the whole text is erased.
  name.erase(name.find_last_not_of(std::string(" \0", 2)) + 1);
  return name;
}

std::vector<R> ReadWholeTape(const LocalTape& tape) {
  try {
    const RecordFile file = RecordFile::Open(tape.source.path, R::kSize, {});
    try {
      RequireWholeRecords(file);
    } catch (const FileShapeError& e) {
      throw SiteFileError(tape.source.shown + ": " + e.what());
    }
    std::vector<R> records(static_cast<size_t>(file.Count()));
    std::vector<uint8_t> bytes(records.size() * R::kSize);
    const long read = file.ReadRecords(1, bytes);
    // Keeps only the records the read delivered, should that be fewer than Count gave.
    records.resize(static_cast<size_t>(read));
    for (size_t i = 0; i < records.size(); ++i) {
      std::memcpy(records[i].bytes.data(), bytes.data() + i * R::kSize, R::kSize);
    }
    return records;
  } catch (const Error& e) {
    throw Error(e.number(), tape.source.shown, e.system_errno());
  }
}

// The record before the first unused one after record 1 (the tape's line end), or the last.
long LineEnd(const std::vector<R>& records) {
  static const R kUnused = R::Initial();
  // Starts at index 1, so record 1 is never taken for an unused one. The index found equals the
  // number of records before it: an unused record at index 3 gives 3.
  for (size_t i = 1; i < records.size(); ++i) {
    if (records[i] == kUnused) return static_cast<long>(i);
  }
  return static_cast<long>(records.size());
}

bool BlankField(const R& r, Field f) { return r.Text(f) == std::string(f.width, ' '); }

}  // namespace

std::vector<LocalTape> ListTapes(const std::string& tape_path) {
  std::vector<report::TapeSource> sources;
  try {
    sources = report::SelectTapes({tape_path.empty() ? std::string(".") : tape_path}, {}).tapes;
  } catch (const report::ReportError&) {
    return {};  // a folder without tapes: no drawer was opened yet
  }
  std::vector<LocalTape> tapes;
  for (report::TapeSource& source : sources) {
    struct stat st;
    if (stat(source.path.c_str(), &st) != 0) continue;  // gone since the folder was read
    LocalTape t{.source = std::move(source),
                .size = static_cast<int64_t>(st.st_size),
                .time = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    tapes.push_back(std::move(t));
  }
  return tapes;
}

std::string CurrentTape() { return CurrentTapeName(ReadStatus()); }

bool ComesBefore(const std::string& name, const std::string& current) {
  const std::optional<report::BusinessDate> a = report::TapeDate(name);
  const std::optional<report::BusinessDate> b = report::TapeDate(current);
  if (!a || !b) return false;
  // With equal dates the first letters decide, in either case: a122326.TAP comes before
  // B122326.TAP. A name does not come before itself.
  if (*a != *b) return *a < *b;
  return std::tolower(static_cast<unsigned char>(name[0])) <
         std::tolower(static_cast<unsigned char>(current[0]));
}

FinalRecords ReadFinalRecords(const LocalTape& tape) {
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kPause);
    const StatusRecord before = ReadStatus();
    std::vector<R> records = ReadWholeTape(tape);
    if (ReadStatus() != before) continue;

    FinalRecords out;
    const std::string current = CurrentTapeName(before);
    // When stat.dat names no tape, no file matches and each tape counts as complete.
    out.complete = !EqualsIgnoringCase(current, tape.source.file_name);
    if (records.empty()) return out;  // a file made and not yet written
    long end = LineEnd(records);
    const long lines = end;
    if (!out.complete) {
      const long count = before.Int(StatusRecord::kRecordCount);
      // A count below 1 sets no limit. The loop below stops at record 1, so the opening is kept
      // even when all lines belong to the open check. With 12 lines, a count of 11 and the open
      // check on records 10 and 11, end goes from 12 to 11 and then to 9.
      if (count >= 1) end = std::min(end, count);
      const int check = before.Int(StatusRecord::kCheckNumber);
      while (end >= 2 && !BlankField(records[static_cast<size_t>(end - 1)], R::kCheckNumber) &&
             records[static_cast<size_t>(end - 1)].Int(R::kCheckNumber) == check) {
        --end;
      }
    } else if (end == 1 && !ComesBefore(tape.source.file_name, current)) {
      end = 0;  // perhaps left by a drawer opening that was stopped
    }
    out.held = std::max(0L, lines - std::max(end, 1L));
    records.resize(static_cast<size_t>(end));
    out.records = std::move(records);
    return out;
  }
  FinalRecords busy;
  busy.busy = true;
  return busy;
}

}  // namespace velp::sync
