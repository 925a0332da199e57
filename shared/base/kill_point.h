// A test hook for the kill tests: with VELP_TEST_KILL_AT=N in the environment, the Nth call of
// KillPoint in the process kills it with SIGKILL, so a test can stop a program at each step
// that changes a file and check what the next reader finds. Without the variable (or with a
// value that is no positive number) it does nothing.
#ifndef VELP_SHARED_BASE_KILL_POINT_H_
#define VELP_SHARED_BASE_KILL_POINT_H_

namespace velp {

void KillPoint();

}  // namespace velp

#endif  // VELP_SHARED_BASE_KILL_POINT_H_
