// What every program answers on its own command line before it touches a site: --version in
// the one line help2man reads, and --help on stdout, which the man pages are made from.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "shared/base/version.h"
#include "tests/test_util.h"

namespace velp {
namespace {

std::vector<std::string> Programs() {
  std::vector<std::string> names;
  std::stringstream list(VELP_PROGRAM_NAMES);
  for (std::string name; std::getline(list, name, ',');) names.push_back(name);
  return names;
}

TEST(PackageProgramsTest, EveryProgramAnswersVersionAndHelpOnStdout) {
  const std::vector<std::string> programs = Programs();
  ASSERT_GE(programs.size(), 9u);
  testing::TempDir dir("velp-version");
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    const std::string path = std::string(VELP_BIN_DIR) + "/" + program;
    const testing::RunResult version = testing::RunProgram(path, {"--version"}, dir.path());
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, program + " " + kVersion + "\n");
    EXPECT_EQ(version.err, "");
    const testing::RunResult help = testing::RunProgram(path, {"--help"}, dir.path());
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("usage: " + program), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
  }
}

}  // namespace
}  // namespace velp
