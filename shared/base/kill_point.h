// A test hook for the kill tests: with VELP_TEST_KILL_AT=N in the environment, the Nth call of
// KillPoint in the process kills it with SIGKILL, so a test can stop a program at each step
// that changes a file and check what the next reader finds. Without the variable (or with a
// value that is no positive number) it does nothing.
//
// The hook is compiled only into test builds (CMake option VELP_TEST_HOOKS, which `make build`
// and `make build-asan` turn on); elsewhere KillPoint is empty and the variable is never read.
#ifndef VELP_SHARED_BASE_KILL_POINT_H_
#define VELP_SHARED_BASE_KILL_POINT_H_

namespace velp {

#if VELP_TEST_HOOKS
void KillPoint();
#else
inline void KillPoint() {}
#endif

}  // namespace velp

#endif  // VELP_SHARED_BASE_KILL_POINT_H_
