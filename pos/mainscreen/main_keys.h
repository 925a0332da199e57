// The main screen's key loop. One pass reads one key and dispatches it through the main key
// map, a table of StationRules in the order the tests are made; the first match wins. The
// function keys F1-F10 have a table of their own by position in the function key list. An
// action returns an outcome, or nothing to have the tests below it go on (the blank and Left
// arrow keys change the page, then fall through to the ITEM window).
#ifndef VELP_POS_MAINSCREEN_MAIN_KEYS_H_
#define VELP_POS_MAINSCREEN_MAIN_KEYS_H_

#include <string>
#include <string_view>

#include "pos/core/outcome.h"
#include "pos/core/screen_mode.h"
#include "pos/core/station.h"

namespace velp::pos {

// The name of the first rule of the main key map that `key` matches in the present state.
std::string_view MatchingRule(const Station& st, const std::string& key);

// Dispatches one key through the main key map.
Outcome Dispatch(Station& st, const std::string& key);

// One pass: a pending modifier opens the modifier pages, then one key is read (blocking) and
// dispatched.
Outcome KeyLoopPass(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_MAINSCREEN_MAIN_KEYS_H_
