// The site object and the error rule: the environment is read once into a Site, the installed
// site decides every translation and device open, stat.dat and the time come through it (a
// program under faketime sees the chosen moment), and every error is shown one way.
#include "shared/io/site.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "shared/base/clock.h"
#include "shared/base/errors.h"
#include "shared/base/setup_block.h"
#include "shared/io/device.h"
#include "shared/io/dospath.h"
#include "shared/records/business_day.h"
#include "tests/test_util.h"

namespace velp {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

TEST(ErrorRule, OneFormForEveryNumber) {
  EXPECT_EQ(ErrorText(kErrFileNotFound), "error 53 (file not found)");
  EXPECT_EQ(ErrorText(kErrIllegalFunctionCall), "error 5 (illegal function call)");
  const Error known(kErrFileHeld, "tab12.chk");
  EXPECT_STREQ(known.what(), "tab12.chk: error 70 (file held by another station)");
  EXPECT_EQ(known.Description(), "error 70 (file held by another station)");
  EXPECT_EQ(FailureReport("velptsrt", known),
            "velptsrt: tab12.chk: error 70 (file held by another station)");
  EXPECT_EQ(FailureReport("velppos", std::runtime_error("no terminal")), "velppos: no terminal");
}

TEST(ErrorRule, AnErrnoTheTableDoesNotNameIsKeptInTheMessage) {
  try {
    ThrowErrno(EOPNOTSUPP, "/dev/lp0");
    FAIL() << "nothing thrown";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kErrDeviceIo);
    EXPECT_EQ(e.system_errno(), EOPNOTSUPP);
    EXPECT_EQ(std::string(e.what()), "/dev/lp0: error 57 (device I/O error; system error " +
                                         std::to_string(EOPNOTSUPP) + ": " +
                                         std::strerror(EOPNOTSUPP) + ")");
  }
  // A value the table names needs no more than its number.
  try {
    ThrowErrno(ENOENT, "stat.dat");
    FAIL() << "nothing thrown";
  } catch (const Error& e) {
    EXPECT_EQ(e.system_errno(), 0);
    EXPECT_STREQ(e.what(), "stat.dat: error 53 (file not found)");
  }
}

// A directory of its own that is the current directory, with the drive and phone variables
// cleared so the test alone sets them.
class SiteTest : public ::testing::Test {
 protected:
  testing::TempDir tmp_{"velp-site"};
  const std::string dir_ = tmp_.path();
  testing::ScopedCwd cwd_{dir_};
  testing::ScopedEnv drive_c_{"VELP_DRIVE_C"};
  testing::ScopedEnv drive_g_{"VELP_DRIVE_G"};
  testing::ScopedEnv lpt1_{"VELP_DEVICE_LPT1"};
  testing::ScopedEnv phone_{"VELP_SUPPORT_PHONE"};
  testing::ScopedEnv setup_{kSetupBlockVariable};
  SystemClock clock_;
};

TEST_F(SiteTest, TheEnvironmentIsReadOnceWhenTheSiteIsMade) {
  fs::create_directories(dir_ + "/net/prod");
  setenv("VELP_DRIVE_G", (dir_ + "/net").c_str(), 1);
  setenv("VELP_DEVICE_LPT1", (dir_ + "/lpt1.txt").c_str(), 1);
  setenv("VELP_SUPPORT_PHONE", "555-0100", 1);
  SetupBlock handed;
  handed.station_name = "BAR 2";
  setenv(kSetupBlockVariable, EncodeSetupBlock(handed).c_str(), 1);
  const Site site = Site::FromEnvironment(clock_);
  EXPECT_EQ(site.support_phone, "555-0100");
  EXPECT_EQ(site.directory, "");  // the directory the program runs in
  EXPECT_EQ(site.clock, &clock_);
  EXPECT_EQ(site.station_name, "BAR 2");  // whose stopped payments it completes
  unsetenv(kSetupBlockVariable);
  EXPECT_EQ(Site::FromEnvironment(clock_).station_name, "") << "a program run by hand";

  // Changing the environment later changes nothing the site decides.
  setenv("VELP_DRIVE_G", (dir_ + "/elsewhere").c_str(), 1);
  setenv("VELP_DEVICE_LPT1", (dir_ + "/other.txt").c_str(), 1);
  const ScopedSite installed(site);
  EXPECT_EQ(TranslatePath("g:\\PROD\\tab1.chk"), dir_ + "/net/prod/tab1.chk");
  Device lpt1 = Device::Open("LPT1");
  lpt1.Write("x");
  lpt1.Close();
  EXPECT_EQ(ReadFileBytes(dir_ + "/lpt1.txt"), "x");
  EXPECT_FALSE(fs::exists(dir_ + "/other.txt"));
}

TEST_F(SiteTest, AnInstalledSiteHoldsUntilItsScopeEnds) {
  fs::create_directories(dir_ + "/a");
  fs::create_directories(dir_ + "/b");
  Site a;
  a.drives.Set('g', dir_ + "/a");
  Site b;
  b.drives.Set('G', dir_ + "/b");
  EXPECT_EQ(ErrorOf([] { TranslatePath("G:\\x.dat"); }), kErrPathNotFound);  // none installed
  {
    const ScopedSite outer(a);
    EXPECT_EQ(TranslatePath("G:\\x.dat"), dir_ + "/a/x.dat");
    {
      const ScopedSite inner(b);
      EXPECT_EQ(TranslatePath("G:\\x.dat"), dir_ + "/b/x.dat");
    }
    EXPECT_EQ(TranslatePath("G:\\x.dat"), dir_ + "/a/x.dat");
  }
  EXPECT_EQ(ErrorOf([] { TranslatePath("G:\\x.dat"); }), kErrPathNotFound);
}

TEST_F(SiteTest, ATestSetsTheTimeThroughTheSite) {
  FixedClock clock({.year = 1996, .month = 3, .day = 15, .hour = 3, .minute = 30});
  Site site;
  site.clock = &clock;
  EXPECT_EQ(NewTapeName("c031496.TAP", site.Now(), ".TAP"), "d031496.TAP");
  clock.Set({.year = 1996, .month = 3, .day = 15, .hour = 5, .minute = 0});
  EXPECT_EQ(NewTapeName("c031496.TAP", site.Now(), ".TAP"), "a031596.TAP");
}

// The child below is this test program started again, under faketime, doing what a program's
// main does: it makes its site from the environment with the system clock, and prints the
// tape a drawer opening would name after the tape in VELP_SITE_CHILD and the time stamp.
constexpr char kChildVariable[] = "VELP_SITE_CHILD";

class SiteClockChild : public ::testing::Test {
 public:
  void TestBody() override {
    const SystemClock clock;
    const Site site = Site::FromEnvironment(clock);
    const LocalTime now = site.Now();
    const std::optional<std::string> tape = NewTapeName(getenv(kChildVariable), now, ".TAP");
    const TimeStamp stamp = MakeTimeStamp(now, "Y");
    std::cout << "tape " << tape.value_or("none") << " stamp " << stamp.stamp << stamp.am_pm
              << std::endl;
    std::exit(0);
  }
};

[[maybe_unused]] const bool kChildRegistered = [] {
  if (getenv(kChildVariable) == nullptr) return false;
  ::testing::RegisterTest("SiteClockChild", "Run", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> ::testing::Test* { return new SiteClockChild; });
  return true;
}();

std::string SelfPath() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  path[n] = '\0';
  return path;
}

TEST(SiteClock, AProgramUnderFaketimeSeesTheChosenMoment) {
  struct Row {
    const char* moment;
    const char* current;
    const char* want;
  } rows[] = {
      {"1996-03-15 03:30:00", "c031496.TAP", "tape d031496.TAP stamp 0330a\n"},
      {"1996-03-15 05:00:00", "c031496.TAP", "tape a031596.TAP stamp 0500a\n"},
      {"1999-12-31 23:59:00", "a123199.TAP", "tape b123199.TAP stamp 2359p\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.moment);
    testing::RunOptions options;
    // faketime's library is preloaded; a sanitized build must let it come first.
    options.env = {std::string(kChildVariable) + "=" + row.current, "TZ=UTC",
                   "ASAN_OPTIONS=verify_asan_link_order=0"};
    const testing::RunResult r = testing::RunProgram(
        "faketime",
        {"-f", std::string("@") + row.moment, SelfPath(), "--gtest_filter=SiteClockChild.Run"},
        options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(row.want), std::string::npos) << r.out << r.err;
  }
}

TEST(SiteFromEnvironment, EveryProgramRefusesADeviceTimeoutItCannotUse) {
  testing::TempDir tmp("velp-site-programs");
  struct Row {
    const char* program;
    std::vector<std::string> args;  // as a person would start it
  } rows[] = {
      {"velppos", {}},
      {"velparse", {"velppos"}},
      {"velpconv", {"file.chk"}},
      {"velptsrt", {"file.chk"}},
      {"velptbcr", {}},
      {"velpoper", {}},
      {"velprcal", {"C:\\TAPES\\"}},
      {"velptprt", {}},
  };
  for (const Row& row : rows) {
    const std::string program = row.program;
    const std::vector<std::string>& args = row.args;
    SCOPED_TRACE(program);
    testing::RunOptions options;
    options.cwd = tmp.path();
    // The station starts only with the setup values velparse hands over.
    options.env = {"VELP_DEVICE_TIMEOUT=1e13",
                   std::string(kSetupBlockVariable) + "=" + EncodeSetupBlock(SetupBlock{})};
    const testing::RunResult r =
        testing::RunProgram(std::string(VELP_BIN_DIR) + "/" + program, args, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, program +
                         ": VELP_DEVICE_TIMEOUT: \"1e13\" is not a number of seconds from 0.01 "
                         "to 3600\n");
  }
}

}  // namespace
}  // namespace velp
