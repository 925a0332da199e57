// What every program answers on its own command line before it touches a site: --version in
// the one line help2man reads, and --help on stdout, which the man pages are made from; the
// man pages made of them and the package's description, as the build leaves them.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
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

// The man page of `program` as the build made it, rendered as man shows it with each
// paragraph on one line.
std::string ManPage(const std::string& program) {
  const std::string page = std::string(VELP_BIN_DIR) + "/../man/" + program + ".1.gz";
  testing::RunOptions options;
  options.env = {"MANWIDTH=1000", "MAN_KEEP_FORMATTING=", "LC_ALL=C.UTF-8"};
  const testing::RunResult shown = testing::RunProgram("man", {"-l", page}, options);
  EXPECT_EQ(shown.status, 0) << page << ": " << shown.err;
  return shown.out;
}

// The lines of a man page's section, from its heading to the next one.
std::string Section(const std::string& page, const std::string& heading) {
  const size_t at = page.find("\n" + heading + "\n");
  if (at == std::string::npos) return "";
  const size_t from = at + heading.size() + 2;
  size_t end = from;
  // The next heading starts a line with a capital letter, not indented.
  while ((end = page.find('\n', end)) != std::string::npos && end + 1 < page.size() &&
         !(page[end + 1] >= 'A' && page[end + 1] <= 'Z')) {
    ++end;
  }
  return page.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The words of a text, lower case, without their punctuation.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + " ") {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '/') {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      while (!word.empty() && word.back() == '.') word.pop_back();
      if (!word.empty()) words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// Each man page describes its program once (help2man puts the --help text under the page's
// own description: the two must not say the same again), and its SEE ALSO names every other
// program of the suite.
TEST(PackageProgramsTest, EachManPageSaysItsPieceOnceAndNamesTheWholeSuite) {
  const std::vector<std::string> programs = Programs();
  constexpr size_t kRun = 6;  // words in a row that no description says twice
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    const std::string page = ManPage(program);
    const std::vector<std::string> words = Words(Section(page, "DESCRIPTION"));
    ASSERT_GT(words.size(), kRun);
    std::map<std::vector<std::string>, size_t> seen;
    for (size_t i = 0; i + kRun <= words.size(); ++i) {
      const std::vector<std::string> run(words.begin() + static_cast<long>(i),
                                         words.begin() + static_cast<long>(i + kRun));
      const auto [it, fresh] = seen.emplace(run, i);
      std::string said;
      for (const std::string& w : run) said += w + " ";
      EXPECT_TRUE(fresh || i < it->second + kRun) << "said twice: " << said;
    }
    const std::string see_also = Section(page, "SEE ALSO");
    for (const std::string& other : programs) {
      if (other == program) continue;
      EXPECT_NE(see_also.find(other + "(1)"), std::string::npos) << "SEE ALSO lacks " << other;
    }
  }
}

// The package's description, as CPack hands it to the .deb, names every program it holds.
TEST(PackageProgramsTest, ThePackageDescriptionNamesEveryProgram) {
  const std::string config =
      testing::ReadFileBytes(std::string(VELP_BIN_DIR) + "/../CPackConfig.cmake");
  const size_t at = config.find("set(CPACK_DEBIAN_PACKAGE_DESCRIPTION \"");
  ASSERT_NE(at, std::string::npos);
  const std::string description = config.substr(at, config.find("\")", at) - at);
  for (const std::string& program : Programs()) {
    EXPECT_NE(description.find(program), std::string::npos) << program;
  }
}

}  // namespace
}  // namespace velp
