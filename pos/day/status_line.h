// The register status line (Shift+F3): date, time, tape and price level on row 25 until Esc.
#ifndef VELP_POS_DAY_STATUS_LINE_H_
#define VELP_POS_DAY_STATUS_LINE_H_

#include <string>

#include "pos/core/outcome.h"
#include "pos/core/station.h"
#include "shared/base/clock.h"

namespace velp::pos {

// "Date - mm-dd-yyyy  Time - hh:mm:ss  Tape - <tape name>  Price n     Hit ESC", the price
// level shown as 1 to 5.
std::string StatusLineText(const LocalTime& now, const std::string& tape_name, int price_level);

// Shows the line, reads keys until Esc, blanks the line. Returns kStay (no redraw).
Outcome RegisterStatusLine(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_DAY_STATUS_LINE_H_
