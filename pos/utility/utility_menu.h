// The utility menu (F9 with an empty entry): the back office of the station. A digit starts one
// of its functions: 1 open drawer and new tape, 2 check memo, 3 cash out, 4 operator
// maintenance, 5 check program, 6 price level, 8 site command, 9 overring; 7 and other keys do
// nothing, Shift+F1 shows help3.scr, Esc closes the menu.
#ifndef VELP_POS_UTILITY_UTILITY_MENU_H_
#define VELP_POS_UTILITY_UTILITY_MENU_H_

#include <span>
#include <string_view>

#include "pos/core/outcome.h"
#include "pos/core/screen_mode.h"
#include "pos/core/station.h"
#include "shared/screen/key_table.h"

namespace velp::pos {

// The menu's state: the station, and what row 25 says once the menu has closed (an option
// refused for a reason the operator must see, such as no tape name left).
struct UtilityMenuView {
  Station& st;
  std::string_view closing_note = {};
  // The price level when the menu opened: the screen it comes back to shows that one.
  int opened_at_level = st.loop.price_level;
};

using UtilityMenuRule = KeyRule<UtilityMenuView, Outcome>;

// Saves the screen in buffer 1, shows the menu and runs its loop. A function refused by the
// access check ends in the main screen redraw, the site command in the start-up from stat.dat;
// every other way out (Esc, or a function that ends with kLeave) closes the menu: buffer 1
// comes back, the check number is written again at row 2, column 58 ("####") and a price
// level changed meanwhile at its place, then the closing note, and the main screen reads its
// next key.
Outcome UtilityMenu(Station& st);

// The menu's key rules, in dispatch order.
std::span<const UtilityMenuRule> UtilityMenuRules();

}  // namespace velp::pos

#endif  // VELP_POS_UTILITY_UTILITY_MENU_H_
