// The station's screens as modes: every screen that reads keys (the main screen, help, the tab
// screen, payment, the utility menu, the modifier pages) has a table of rules and runs its own
// loop through RunRules. A sub-screen's loop returns to whoever started it; see outcome.h for
// what each outcome does.
//
// A new sub-screen: a table of StationRules in dispatch order, a function that draws the screen
// and returns RunSubScreen(st, rules); its rules return kStay to stay, kLeave to go back to the
// caller, or one of the main screen's ends. A screen with a state of its own (the tab screen,
// payment) keeps it in a struct, with a KeyRule table of that state and its own conditions.
#ifndef VELP_POS_CORE_SCREEN_MODE_H_
#define VELP_POS_CORE_SCREEN_MODE_H_

#include <span>
#include <string>

#include "pos/core/outcome.h"
#include "pos/core/station.h"
#include "shared/screen/key_table.h"

namespace velp::pos {

using StationRule = KeyRule<Station, Outcome>;
using Result = std::optional<Outcome>;

// The conditions of a station's key rules: the access check of the current operator (which
// reads PASSWORD.DAT afresh; a refusal beeps), the entry guards and the waiting-staff station.
struct StationConditions {
  static bool Allowed(Station& st, int level);
  static bool Holds(const Station& st, Guard guard);
};

// Dispatches one key through `rules`; kStay when no rule acts.
Outcome DispatchStationKey(std::span<const StationRule> rules, Station& st, const std::string& key);

// The loop of a sub-screen: reads a key (waiting) and dispatches it through `rules` until a
// rule returns something other than kStay. kLeave comes back as kStay (the caller reads its
// next key); every other outcome is handed on.
Outcome RunSubScreen(Station& st, std::span<const StationRule> rules);

// What a sub-screen's loop hands its caller: kLeave becomes kStay, the rest goes on.
inline Outcome LeftSubScreen(Outcome outcome) {
  return outcome == Outcome::kLeave ? Outcome::kStay : outcome;
}

}  // namespace velp::pos

#endif  // VELP_POS_CORE_SCREEN_MODE_H_
