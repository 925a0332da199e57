#include "pos/core/screen_mode.h"

#include "pos/core/access.h"

namespace velp::pos {

bool StationConditions::Allowed(Station& st, int level) { return AccessAllowed(st, level); }

bool StationConditions::Holds(const Station& st, EntryGuard guard) {
  switch (guard) {
    case EntryGuard::kAny: return true;
    case EntryGuard::kNoLines: return !st.entry.has_lines();
    case EntryGuard::kEmpty: return st.entry.empty();
  }
  return true;
}

Outcome DispatchStationKey(std::span<const StationRule> rules, Station& st,
                           const std::string& key) {
  return DispatchKey<StationConditions>(rules, st, key, Outcome::kNextPass);
}

std::string_view MatchingRuleName(std::span<const StationRule> rules, const Station& st,
                                  const std::string& key) {
  const StationRule* rule = MatchingRule(rules, st, key);
  return rule ? rule->name : std::string_view();
}

Outcome RunSubScreen(Station& st, std::span<const StationRule> rules) {
  Outcome outcome = RunMode(Outcome::kNextPass, [&] {
    std::string key = st.console.WaitKey();
    return DispatchStationKey(rules, st, key);
  });
  return outcome == Outcome::kLeave ? Outcome::kNextPass : outcome;
}

}  // namespace velp::pos
