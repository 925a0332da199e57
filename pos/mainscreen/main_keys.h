// The main screen's keys: the main key map, a table of StationRules in the order the tests are
// made; the first match wins. The function keys F1-F10 have a table of their own by position
// in the function key list. An action returns an outcome, or nothing to have the rules below
// it go on (the blank and Left arrow keys change the page, then fall through to the ITEM
// window).
#ifndef VELP_POS_MAINSCREEN_MAIN_KEYS_H_
#define VELP_POS_MAINSCREEN_MAIN_KEYS_H_

#include <span>
#include <string>

#include "pos/core/outcome.h"
#include "pos/core/screen_mode.h"
#include "pos/core/station.h"

namespace velp::pos {

// The main key map, in dispatch order.
std::span<const StationRule> MainScreenRules();

// Dispatches one key through the main key map.
Outcome Dispatch(Station& st, const std::string& key);

// The main screen's next key: a pending modifier first opens the modifier pages (which always
// come back to the main screen), then one key is read, waiting.
std::string ReadMainKey(Station& st);

// The main screen's loop: keys read and dispatched until a rule hands back something other
// than kStay, which the station's loop carries out.
Outcome RunMainScreen(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_MAINSCREEN_MAIN_KEYS_H_
