// Reading one tape and its journal into the figures. The tape is opened read-only, so it takes
// no lock and a station may go on ringing onto it; it is read start to end in large blocks.
// Its counted records end at stat.dat's tape record count when it is the current tape, and
// otherwise before its first unused record (the record a new tape is filled with); nothing
// past the end is counted. The journal beside it is read after it, so a payment a station
// finishes meanwhile has its lines read before its tender record.
#ifndef VELP_REPORT_TAPE_SCAN_H_
#define VELP_REPORT_TAPE_SCAN_H_

#include <optional>
#include <string>
#include <vector>

#include "report/figures.h"
#include "report/tape_journal.h"
#include "report/tape_set.h"

namespace velp::report {

// Adds `tape` to `builder`: record 1 (the opening) and its lines, then its journal's records
// (found and read through `journals`). `count` is stat.dat's record count when `tape` is the
// current tape. A current tape that holds fewer records than its count is read as far as it goes,
// with a note; a journal that does not hold adds its fault to `journal_faults`. Throws Error naming
// tape.shown (53 missing, 62 no record 1, 75 unreadable or no regular file), ReportError for a
// file that is not a whole number of records.
void ScanTape(const TapeSource& tape, std::optional<long> count, TapeJournals& journals,
              FigureBuilder& builder, std::vector<std::string>* notes,
              std::vector<std::string>* journal_faults);

}  // namespace velp::report

#endif  // VELP_REPORT_TAPE_SCAN_H_
