// The harness itself: a program it stops at the end of a test is stopped from the bottom up,
// so a wrapper above it ends as it would by itself.
#ifdef VELP_HAVE_VTERM

#include "tests/pty_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace velp {
namespace {

namespace fs = std::filesystem;

// faketime names its semaphore and shared memory after its own process id and removes them
// when its child ends. Killed itself, it left them behind, and a later faketime given the same
// process id failed at once ("faketime: sem_open: File exists"), before the station started.
TEST(PtyHarness, AProgramStoppedUnderFaketimeLeavesNoSemaphoreBehind) {
  std::string semaphore;
  std::string memory;
  {
    PtySession s({"faketime", "-f", "@2026-12-23 14:05:00", "sh", "-c", "echo ready; sleep 30"});
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.WaitForText("ready")) << s.Stderr();
    semaphore = "/dev/shm/sem.faketime_sem_" + std::to_string(s.pid());
    memory = "/dev/shm/faketime_shm_" + std::to_string(s.pid());
    ASSERT_TRUE(fs::exists(semaphore)) << "faketime keeps no semaphore of this name";
  }
  EXPECT_FALSE(fs::exists(semaphore));
  EXPECT_FALSE(fs::exists(memory));
}

}  // namespace
}  // namespace velp

#endif  // VELP_HAVE_VTERM
