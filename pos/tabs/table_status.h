// The status of a table in the table file in use: " " free, "a" an order sent, "P" its checks
// printed (either case counts alike). Each access opens the file, reads or writes one record
// and closes it again, every operation under the handler in force.
#ifndef VELP_POS_TABS_TABLE_STATUS_H_
#define VELP_POS_TABS_TABLE_STATUS_H_

#include "pos/core/station.h"

namespace velp::pos {

// Record `table` of the table file read, its status set to `status` and written back (on
// disk before this returns), the file closed.
void SetTableStatus(Station& st, int table, char status);

// The next-open-tab search: from `from`, steps to the next table (after the Number of Tables
// back to 1) at most Number of Tables times and stops at the first whose status is "A" or "P".
// Returns the table reached: the open one, or after a full round the table it started from
// (the last table when it started from 0).
int NextOpenTab(Station& st, int from);

}  // namespace velp::pos

#endif  // VELP_POS_TABS_TABLE_STATUS_H_
