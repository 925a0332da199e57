/*
 * Counts calls against a limit read from the environment once, on the first call, and raises
 * SIGKILL when they match.
 */
#include "shared/base/kill_point.h"

#if VELP_TEST_HOOKS

#include <csignal>
#include <cstdlib>

namespace velp {

void KillPoint() {
  static const long kill_at = [] {
    const char* v = std::getenv("VELP_TEST_KILL_AT");
    return v != nullptr ? std::strtol(v, nullptr, 10) : 0L;
  }();
  static long steps = 0;
  if (kill_at > 0 && ++steps == kill_at) std::raise(SIGKILL);
}

}  // namespace velp

#endif  // VELP_TEST_HOOKS
