// velpreport --journal: the records of each tape's journal as text, one a line, so an owner
// reads who voided what and when:
//
//      12 12-23-2026 20:01:15 BAR1     op  7 tab_payment     check    41 table 12  due 25.50
//         paid 30.00 tip 3.00 change 1.50 tender VISA              (one line on the page)
//
// The sequence number, the date and time, the station, the operator, the kind, the check and
// the table (blank when none), then the amounts, quantities and text the kind holds, each after
// its name (JournalKindRows). A journal that does not hold says why after its records.
#ifndef VELP_REPORT_JOURNAL_LISTING_H_
#define VELP_REPORT_JOURNAL_LISTING_H_

#include <string>
#include <vector>

#include "report/tape_set.h"
#include "shared/records/journal_record.h"

namespace velp::report {

// One record as its line, without a line end.
std::string JournalLine(const JournalRecord& record);

struct JournalListing {
  std::string text;                 // every journal's heading and records, lines ended "\n"
  std::vector<std::string> faults;  // the journals that do not hold, their first bad record
};

// The journals of `tapes` in their order; a tape without one says so. Throws Error for a
// journal that cannot be read.
JournalListing ListJournals(const std::vector<TapeSource>& tapes);

}  // namespace velp::report

#endif  // VELP_REPORT_JOURNAL_LISTING_H_
