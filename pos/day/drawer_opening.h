// Opening the drawer for the day (utility menu option 1): the "open" window shows the current
// and the new tape name, time, date, operator and starting cash; "A" changes the starting
// cash, "Y" starts the new tape, Esc leaves with nothing changed.
#ifndef VELP_POS_DAY_DRAWER_OPENING_H_
#define VELP_POS_DAY_DRAWER_OPENING_H_

#include <string>

#include "pos/core/outcome.h"
#include "pos/core/station.h"
#include "shared/base/clock.h"

namespace velp::pos {

// How an opening ended: a new tape, or left with nothing changed (kDone), or refused before
// anything changed because no free tape name is left for the date, or another station made
// the new tape first (kRefused: row 25 of the main screen says kNoTapeName once the menu has
// closed).
enum class Opening { kDone, kRefused };

// The window and its keys. The utility menu closes after it.
Opening DrawerOpening(Station& st);

// The time as the window shows it: the hour on a 12-hour dial (0 stays 0) with a leading "0"
// below 10, else a blank before it, then ":" and the minute ("07:45", " 10:15").
std::string OpeningWindowTime(const LocalTime& now);

// Accepting: the new tape is made and its opening record written before stat.dat names it,
// so a failure on the way leaves stat.dat naming the old tape, which is unchanged.
void StartNewTape(Station& st, const std::string& name, float starting_cash);

inline constexpr char kNoTapeName[] = "No tape name left for this date - tape not opened";

}  // namespace velp::pos

#endif  // VELP_POS_DAY_DRAWER_OPENING_H_
