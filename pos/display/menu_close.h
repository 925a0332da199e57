// How the utility menu and every function started from it end: the screen saved when the menu
// opened comes back, the check number is written again and the key loop reads the next key.
#ifndef VELP_POS_DISPLAY_MENU_CLOSE_H_
#define VELP_POS_DISPLAY_MENU_CLOSE_H_

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

// Restores screen buffer 1, writes the check number at row 2, column 58 ("####"). Returns
// kLeave.
Outcome CloseUtilityMenu(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_DISPLAY_MENU_CLOSE_H_
