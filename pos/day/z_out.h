// The Z-out (Shift+F10): the total of the amounts of every line on the current register tape,
// shown in the totals panel and, on "P", printed on the Check Printer. No file is changed.
#ifndef VELP_POS_DAY_Z_OUT_H_
#define VELP_POS_DAY_Z_OUT_H_

#include <string>

#include "pos/core/outcome.h"
#include "pos/core/station.h"
#include "shared/base/clock.h"

namespace velp::pos {

// The amounts (field 10) of records 2 to `count` of the open register tape, summed in double
// precision; the opening record 1 and cancelled lines (IsCancelled) are never counted, and a
// count beyond the records the tape holds adds nothing for the records missing.
double ZOutTotal(Station& st, long count);

// The printout's lines, each ended by CR LF: the station, the date (two-digit year), time,
// operator, cash and tape (upper case), then six blank lines of paper feed.
std::string ZOutPrintout(const std::string& station_name, const LocalTime& now, int operator_number,
                         double total, const std::string& tape_name);

// Shows the total at row 8, column 66, asks on row 25, prints on "P" or "p". Returns kRedraw.
Outcome ZOutReport(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_DAY_Z_OUT_H_
