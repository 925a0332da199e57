// The harness itself: a program it stops at the end of a test is stopped from the bottom up,
// so a wrapper above it ends as it would by itself.
#ifdef VELP_HAVE_VTERM

#include "tests/pty_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velp {
namespace {

namespace fs = std::filesystem;

// faketime names its semaphore and shared memory after its own process id and removes them
// when its child ends. Killed itself, it left them behind, and a later faketime given the same
// process id failed at once ("faketime: sem_open: File exists"), before the station started:
// run directly, and below another program, as the power-cut runs put it below strace.
TEST(PtyHarness, AProgramStoppedUnderFaketimeLeavesNoSemaphoreBehind) {
  const std::string inner = "echo ready $PPID; sleep 30";
  struct Row {
    const char* name;
    std::vector<std::string> argv;
  } rows[] = {
      {"faketime run directly", {"faketime", "-f", "@2026-12-23 14:05:00", "sh", "-c", inner}},
      {"faketime below another program",
       {"sh", "-c", "faketime -f '@2026-12-23 14:05:00' sh -c '" + inner + "'; true"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string semaphore;
    std::string memory;
    {
      PtySession s(row.argv);
      ASSERT_TRUE(s.started()) << s.error();
      ASSERT_TRUE(s.WaitForText("ready ")) << s.Stderr();
      // The shell below faketime says faketime's process id.
      const std::string text = s.ScreenText();
      const size_t at = text.find("ready ") + 6;
      const std::string pid = text.substr(at, text.find_first_not_of("0123456789", at) - at);
      semaphore = "/dev/shm/sem.faketime_sem_" + pid;
      memory = "/dev/shm/faketime_shm_" + pid;
      ASSERT_TRUE(fs::exists(semaphore)) << "faketime keeps no semaphore of this name";
    }
    EXPECT_FALSE(fs::exists(semaphore));
    EXPECT_FALSE(fs::exists(memory));
  }
}

}  // namespace
}  // namespace velp

#endif  // VELP_HAVE_VTERM
