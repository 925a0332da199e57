// The utility menu (F9 with an empty entry): the back office of the station. A digit starts one
// of its functions: 1 open drawer and new tape, 2 check memo, 3 cash out, 4 operator
// maintenance, 5 check program, 6 price level, 8 site command, 9 overring; 7 and other keys do
// nothing, Shift+F1 shows help3.scr, Esc closes the menu.
#ifndef VELP_POS_UTILITY_UTILITY_MENU_H_
#define VELP_POS_UTILITY_UTILITY_MENU_H_

#include <span>

#include "pos/core/outcome.h"
#include "pos/core/screen_mode.h"
#include "pos/core/station.h"

namespace velp::pos {

// Saves the screen in buffer 1, shows the menu and runs its loop. A function refused by the
// access check ends in the main screen redraw, the site command in the start-up from stat.dat;
// the others end with the menu's closing sequence.
Outcome UtilityMenu(Station& st);

// The menu's key rules, in dispatch order.
std::span<const StationRule> UtilityMenuRules();

}  // namespace velp::pos

#endif  // VELP_POS_UTILITY_UTILITY_MENU_H_
