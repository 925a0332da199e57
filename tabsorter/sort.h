// The tab sorter: consolidates one tab file in place. Lines that agree in description, patron,
// sent marker, line code and condiment marker are merged into the first of them, with
// quantity, price, tax and amount summed, as long as every sum fits its 8 characters whole;
// food, cancelled and modifier lines, and items with modifier lines under them, are never
// merged, so what a guest pays and what the kitchen and bar were sent stay as they were.
#ifndef VELP_TABSORTER_SORT_H_
#define VELP_TABSORTER_SORT_H_

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "shared/records/checkline_record.h"

namespace velp::tabsorter {

inline constexpr char kProgramName[] = "velptsrt";

// The consolidated tab: `header` followed by `lines` (records 2 to the header's next free
// record number - 1). Returns the header, with its next free record number set, followed by
// the consolidated lines in the order of their first occurrence. A line whose price, tax or
// amount would no longer fit 8 characters added to a line before it stays a line of its own.
// Error 6 when a quantity sum does not fit a 2-byte integer.
std::vector<CheckLineRecord> Consolidate(const CheckLineRecord& header,
                                         const std::vector<CheckLineRecord>& lines);

// Reads the tab file `dos_path` (which must exist: 53 or 76 otherwise, nothing is created),
// consolidates it and writes the result from record 1 on through the tab's redo file, so a
// kill at any point leaves the tab as it was or as sorted (shared/records/tab_redo.h).
// The records the merged lines no longer fill, up to the old end, become the unused record of
// a new tape; records past the old end are left as they were. A file whose length is not a whole
// number of records is refused (FileShapeError) with nothing written. The file stays open and
// locked from the read to the last write, so no station adds a line in between. A tab another
// station holds is tried again every fifth of a second for `held_wait` (a station holds a tab
// only for a step, or while its tab screen shows it), then refused with Error 70. Error 62, with
// nothing written, for a file without record 1 or a header whose next free record number lies
// past the end of the file.
inline constexpr std::chrono::milliseconds kHeldWait{5000};
void SortTabFile(std::string_view dos_path, std::chrono::milliseconds held_wait = kHeldWait);

// Sorts the tab file named by `arg`. Returns the exit status: 0, or 1 after one line on `err`
// naming the program, the file and the error.
int RunSort(std::string arg, std::ostream& err, std::chrono::milliseconds held_wait = kHeldWait);

}  // namespace velp::tabsorter

#endif  // VELP_TABSORTER_SORT_H_
