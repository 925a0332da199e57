// The status of a table in the table file in use: " " free, "a" an order sent, "P" its checks
// printed (either case counts alike). Each access opens the file, reads or writes one record
// and closes it again, every operation under the handler in force.
#ifndef VELP_POS_TABS_TABLE_STATUS_H_
#define VELP_POS_TABS_TABLE_STATUS_H_

#include "pos/core/station.h"

namespace velp::pos {

// Record `table` of the table file read, its status set to `status` and written back (on
// disk before this returns), the file closed. A table the file holds no record for is left
// alone: nothing is written.
void SetTableStatus(Station& st, int table, char status);

// Whether `table` is one of the Number of Tables and the table file holds its record.
bool TableHeld(Station& st, int table);

// The next-open-tab search over the tables the file holds (no more than the Number of
// Tables): from `from`, steps to the next table (after the last back to 1) at most that many
// times and stops at the first whose status is "A" or "P". Returns the table reached: the
// open one, or after a full round the table it started from (the last table when it started
// from 0).
int NextOpenTab(Station& st, int from);

}  // namespace velp::pos

#endif  // VELP_POS_TABS_TABLE_STATUS_H_
