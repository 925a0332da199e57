// The station's screens as modes: every screen that reads keys (the main screen, help, and the
// sub-screens to come: tab screen, payment, utility menu) has a table of StationRules and runs
// its own loop. A sub-screen's loop returns to whoever started it; see outcome.h for what each
// outcome does.
//
// A new sub-screen: a table of StationRules in dispatch order, a function that draws the screen
// and returns RunSubScreen(st, table); its rules return kNextPass to stay, kLeave to go back to
// the caller, or one of the main screen's ends.
#ifndef VELP_POS_CORE_SCREEN_MODE_H_
#define VELP_POS_CORE_SCREEN_MODE_H_

#include <span>
#include <string>

#include "pos/core/outcome.h"
#include "pos/core/station.h"
#include "shared/screen/key_table.h"

namespace velp::pos {

using StationRule = KeyRule<Station, Outcome>;

// The conditions of a station's key rules: the access check of the current operator (which
// reads PASSWORD.DAT afresh) and the entry guards.
struct StationConditions {
  static bool Allowed(Station& st, int level);
  static bool Holds(const Station& st, EntryGuard guard);
};

// Dispatches one key through `rules`; kNextPass when no rule acts.
Outcome DispatchStationKey(std::span<const StationRule> rules, Station& st, const std::string& key);

// The name of the first rule of `rules` that `key` matches, empty when none does.
std::string_view MatchingRuleName(std::span<const StationRule> rules, const Station& st,
                                  const std::string& key);

// The loop of a sub-screen: reads a key (waiting) and dispatches it through `rules` until a
// rule returns something other than kNextPass. kLeave comes back as kNextPass (the caller reads
// its next key); every other outcome is handed on.
Outcome RunSubScreen(Station& st, std::span<const StationRule> rules);

}  // namespace velp::pos

#endif  // VELP_POS_CORE_SCREEN_MODE_H_
