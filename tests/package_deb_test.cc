// The built package tried as a site would: extracted into a temporary root (never installed on
// this machine), a site made there with its own velpsite, and its own station started on that
// site up to the sign-on of the new manager. `make test-package` runs these with
// VELP_PACKAGE_DEB naming the package; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_util.h"

#ifdef VELP_HAVE_VTERM
#include "tests/pty_harness.h"
#endif

namespace velp {
namespace {

namespace fs = std::filesystem;

class PackageDebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* deb = std::getenv("VELP_PACKAGE_DEB");
    if (deb == nullptr || *deb == '\0') GTEST_SKIP() << "VELP_PACKAGE_DEB names no package";
    const testing::RunResult x = testing::RunProgram("dpkg-deb", {"-x", deb, root_});
    ASSERT_EQ(x.status, 0) << x.err;
  }

  static std::vector<std::string> Programs() {
    std::vector<std::string> names;
    std::stringstream list(VELP_PROGRAM_NAMES);
    for (std::string name; std::getline(list, name, ',');) names.push_back(name);
    return names;
  }

  testing::TempDir tmp_{"velp-package"};
  const std::string root_ = tmp_.path() + "/root";
  const std::string bin_ = root_ + "/usr/bin";
  const std::string site_ = tmp_.path() + "/bar";
};

TEST_F(PackageDebTest, HoldsEveryProgramWithItsManPageAndNoTestHook) {
  for (const std::string& program : Programs()) {
    SCOPED_TRACE(program);
    ASSERT_TRUE(fs::is_regular_file(bin_ + "/" + program));
    EXPECT_TRUE(fs::is_regular_file(root_ + "/usr/share/man/man1/" + program + ".1.gz"));
    const std::string bytes = testing::ReadFileBytes(bin_ + "/" + program);
    EXPECT_EQ(bytes.find("VELP_TEST_KILL_AT"), std::string::npos) << "the kill hook is in";
  }
  for (const char* doc :
       {"manual.md", "site-tools.md", "station-setup.md", "packaging.md", "chain.md", "copyright",
        "changelog.gz", "examples/velp-station@.service", "examples/velpsync@.service",
        "examples/velpsync@.timer", "examples/sync.env"}) {
    EXPECT_TRUE(fs::is_regular_file(root_ + "/usr/share/doc/velp/" + doc)) << doc;
  }
}

// The package depends on the database libraries, and only the programs that talk to a database
// link them: libpq velpsync and velpreport (which reads the database with --db), libsqlite3
// those and velpsite (which copies velp.db in a backup). A station machine's programs need
// neither.
TEST_F(PackageDebTest, OnlyTheDatabaseProgramsLinkTheDatabaseLibraries) {
  const testing::RunResult depends =
      testing::RunProgram("dpkg-deb", {"-f", std::getenv("VELP_PACKAGE_DEB"), "Depends"});
  ASSERT_EQ(depends.status, 0) << depends.err;
  EXPECT_NE(depends.out.find("libpq5"), std::string::npos) << depends.out;
  EXPECT_NE(depends.out.find("libsqlite3-0"), std::string::npos) << depends.out;
  for (const std::string& program : Programs()) {
    SCOPED_TRACE(program);
    const testing::RunResult needed = testing::RunProgram("readelf", {"-d", bin_ + "/" + program});
    ASSERT_EQ(needed.status, 0) << needed.err;
    const bool server = program == "velpsync" || program == "velpreport";
    const bool sqlite = server || program == "velpsite";
    EXPECT_EQ(needed.out.find("[libpq.so.") != std::string::npos, server) << needed.out;
    EXPECT_EQ(needed.out.find("[libsqlite3.so.") != std::string::npos, sqlite) << needed.out;
  }
}

#ifdef VELP_HAVE_VTERM
TEST_F(PackageDebTest, MakesASiteWhereTheNewManagerSignsOn) {
  testing::RunOptions options;
  options.input = "Pkg1234\n";
  const testing::RunResult made =
      testing::RunProgram(bin_ + "/velpsite", {"new", site_, "--name", "Package Bar"}, options);
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string stat = testing::ReadFileBytes(site_ + "/stat.dat");

  // velparse finds the station beside itself, in the extracted tree.
  PtySession s({bin_ + "/velparse", "velppos"},
               PtyOptions{.working_dir = site_, .env = {"VELP_DRIVE_C=" + site_}});
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("Press any key")) << s.ScreenText();
  s.SendText("x");
  ASSERT_TRUE(s.WaitForRowText(25, "Please enter Operator Number")) << s.ScreenText();
  EXPECT_NE(s.Row(2).find("PACKAGE BAR"), std::string::npos) << s.ScreenText();
  s.SendText("1");
  s.SendEnter();
  ASSERT_TRUE(s.WaitForText("Operator   Manager")) << s.ScreenText();
  s.SendText("Pkg1234");
  s.SendEnter();
  ASSERT_TRUE(s.WaitForText("Password accepted - press any key")) << s.ScreenText();
  s.SendText("x");
  ASSERT_TRUE(s.WaitForText("HOME")) << s.ScreenText();
  EXPECT_EQ(s.Text(2, 66, 7), "Oper  1") << s.ScreenText();
  s.SendFunctionKey(2, true);  // Shift+F2 leaves the station, nothing rung
  EXPECT_EQ(s.WaitExit(), 0) << s.ScreenText() << s.Stderr();
  EXPECT_EQ(testing::ReadFileBytes(site_ + "/stat.dat"), stat);
}
#endif  // VELP_HAVE_VTERM

}  // namespace
}  // namespace velp
