// The key loop: the only loop of the station. One pass reads one key and dispatches it through
// the key map, a table of (test, action) in the order the tests are made; the first match
// wins. An action returns an outcome, or nothing to have the tests below it go on (the blank
// and Left arrow keys change the page, then fall through to the ITEM window).
#ifndef VELP_POS_CORE_KEY_LOOP_H_
#define VELP_POS_CORE_KEY_LOOP_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

struct KeyRule {
  const char* name;
  bool (*matches)(const Station& st, const std::string& key);
  std::optional<Outcome> (*action)(Station& st, const std::string& key);
};

// The key map of the main screen, in dispatch order.
const std::vector<KeyRule>& KeyMap();

// The name of the first rule that `key` matches in the present state.
std::string_view MatchingRule(const Station& st, const std::string& key);

// Dispatches one key.
Outcome Dispatch(Station& st, const std::string& key);

// F1-F10 by position 1-10 in the function key list.
Outcome FunctionKeyAction(Station& st, int position);

// One pass: a pending modifier opens the modifier pages, then one key is read (blocking) and
// dispatched.
Outcome KeyLoopPass(Station& st);

// Start-up, then the loop acting on each outcome until the program ends. Returns the exit
// status: 0 after Shift+F2; 1 when an error ended the program (the message is left on row 25,
// the terminal given back and the message printed on stderr).
int RunStation(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_CORE_KEY_LOOP_H_
