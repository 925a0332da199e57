// Reading one tape into the figures. The tape is opened read-only, so it takes no lock and a
// station may go on ringing onto it; it is read start to end in large blocks. Its counted
// records end at stat.dat's tape record count when it is the current tape, and otherwise
// before its first unused record (the record a new tape is filled with); nothing past the end
// is counted.
#ifndef VELP_REPORT_TAPE_SCAN_H_
#define VELP_REPORT_TAPE_SCAN_H_

#include <optional>
#include <string>
#include <vector>

#include "report/figures.h"
#include "report/tape_set.h"

namespace velp::report {

// Adds `tape` to `builder`: record 1 (the opening) and its lines. `count` is stat.dat's record
// count when `tape` is the current tape. A current tape that holds fewer records than its
// count is read as far as it goes, with a note. Throws Error naming tape.shown (53 missing,
// 62 no record 1, 75 unreadable or no regular file), ReportError for a file that is not a
// whole number of records.
void ScanTape(const TapeSource& tape, std::optional<long> count, FigureBuilder& builder,
              std::vector<std::string>* notes);

}  // namespace velp::report

#endif  // VELP_REPORT_TAPE_SCAN_H_
