/*
 * Ties the shared key table templates to the station: StationConditions answers their access and
 * guard questions, and kStay is the value that keeps a loop reading.
 */
#include "pos/core/screen_mode.h"

#include "pos/core/access.h"

namespace velp::pos {

bool StationConditions::Allowed(Station& st, int level) { return AccessGranted(st, level); }

bool StationConditions::Holds(const Station& st, Guard guard) {
  switch (guard) {
    case Guard::kAny: return true;
    case Guard::kNoLines: return !st.entry.has_lines();
    case Guard::kEmpty: return st.entry.empty();
    case Guard::kNotWaitress: return st.config.waitress != WaitressMode::kYes;
  }
  return true;
}

Outcome DispatchStationKey(std::span<const StationRule> rules, Station& st,
                           const std::string& key) {
  return DispatchKey<StationConditions>(rules, st, key, Outcome::kStay);
}

Outcome RunSubScreen(Station& st, std::span<const StationRule> rules) {
  // Without this conversion a kLeave would reach the caller's loop and end that screen as well.
  return LeftSubScreen(
      RunRules<StationConditions>(rules, st, Outcome::kStay, [&] { return st.console.WaitKey(); }));
}

}  // namespace velp::pos
