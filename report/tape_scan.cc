/*
 * Feeds one tape to a FigureBuilder. The file is opened and checked first, then its records go in
 * one by one between BeginTape and EndTape, and the journal's records are handed over with
 * EndTape. A failure while opening or reading throws, while a short tape or a faulty journal only
 * adds a message to the caller's lists and the scan goes on.
 */
#include "report/tape_scan.h"

#include <algorithm>
#include <cstring>

#include "shared/base/errors.h"
#include "shared/io/file_shape.h"
#include "shared/io/record_reader.h"
#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"

namespace velp::report {
namespace {

// The file opened and checked; errors name the tape as the person gave it.
RecordFile OpenWholeTape(const TapeSource& tape) {
  try {
    RecordFile file = RecordFile::Open(tape.path, CheckLineRecord::kSize, {});
    RequireWholeRecords(file);
    // Zero bytes are a whole number of records too, so an empty file needs its own test.
    if (file.Count() < 1) throw Error(kErrPastEnd, tape.path);
    return file;
  } catch (const Error& e) {
    throw Error(e.number(), tape.shown, e.system_errno());
  } catch (const FileShapeError& e) {
    throw ReportError(tape.shown + ": " + e.what());
  }
}

}  // namespace

void ScanTape(const TapeSource& tape, std::optional<long> count, TapeJournals& journals,
              FigureBuilder& builder, std::vector<std::string>* notes,
              std::vector<std::string>* journal_faults) {
  const RecordFile file = OpenWholeTape(tape);
  long last = 0;  // to the end of the file
  if (count) {
    // A count of 0 or less becomes 1, because a last of 0 would read to the end of the file.
    last = std::max(1L, *count);
    if (last > file.Count()) {
      notes->push_back(tape.shown + ": stat.dat counts " + std::to_string(last) +
                       " records, the file holds " + std::to_string(file.Count()));
    }
  }
  static const CheckLineRecord kUnused = CheckLineRecord::Initial();
  builder.BeginTape(tape.file_name, tape.date);
  try {
    RecordReader reader(file, 1, last);
    for (std::span<const uint8_t> record = reader.Next(); !record.empty(); record = reader.Next()) {
      const long n = reader.record();
      // Record 1 is added even when it equals an unused one. With a count the test is off, so an
      // unused record inside the count is added like the others.
      if (!count && n > 1 && std::memcmp(record.data(), kUnused.bytes.data(), record.size()) == 0) {
        break;
      }
      builder.Add(record, n);
    }
  } catch (const Error& e) {
    throw Error(e.number(), tape.shown, e.system_errno());
  }
  const TapeJournal journal = journals.Read(tape);
  if (!journal.fault.empty()) journal_faults->push_back(journal.fault);
  if (!journal.records) {
    builder.EndTape(std::nullopt);
  } else {
    // The span views the vector inside journal, which is gone once this function returns. An empty
    // span (a journal without records) differs from nullopt (tenders unknown).
    builder.EndTape(std::span<const JournalRecord>(*journal.records));
  }
}

}  // namespace velp::report
