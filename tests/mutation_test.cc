// Mutation runs: every reader of a whole file is fed damaged copies of a good file (bytes
// changed, the file cut short or lengthened) and must end with status 0 or 1, never with a
// signal, a sanitizer report or a hang, and must leave the file alone when it refuses it.
// VELP_MUTATIONS sets how many copies each reader gets (default 100), VELP_MUTATION_SEED the
// seed (default 1), so a longer run is one environment away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "setup/parser.h"
#include "shared/records/checkline_record.h"
#include "shared/screen/screen.h"
#include "tests/support/screen_image.h"
#include "tests/test_util.h"

namespace velp {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::RunResult;
using testing::WriteFileBytes;

long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

// Damaged copies of `good`, the same for a given seed.
class Mutator {
 public:
  explicit Mutator(std::string good)
      : good_(std::move(good)), rng_(static_cast<unsigned>(EnvNumber("VELP_MUTATION_SEED", 1))) {}

  std::string Next() {
    std::string s = good_;
    const int kind = Pick(4);
    if (kind == 0 && !s.empty()) {  // cut short
      s.resize(static_cast<size_t>(Pick(static_cast<int>(s.size()))));
    } else if (kind == 1) {  // lengthened by a few bytes or a few records
      s += std::string(static_cast<size_t>(Pick(300)), static_cast<char>(Pick(256)));
    } else {  // bytes changed, here and there
      const int changes = 1 + Pick(8);
      for (int i = 0; i < changes && !s.empty(); ++i) {
        s[static_cast<size_t>(Pick(static_cast<int>(s.size())))] = static_cast<char>(Pick(256));
      }
    }
    return s;
  }

 private:
  int Pick(int below) {
    return below <= 0 ? 0 : std::uniform_int_distribution<int>(0, below - 1)(rng_);
  }

  std::string good_;
  std::mt19937 rng_;
};

long Mutations() { return EnvNumber("VELP_MUTATIONS", 100); }

class MutationTest : public ::testing::Test {
 protected:
  // Runs a program of the suite in the test's directory on damaged copies of `good` written
  // to `file`; each must end with 0 or 1, and a refusal (1) leaves `file` as it was.
  void Feed(const std::string& program, const std::vector<std::string>& args,
            const std::string& file, const std::string& good, bool refusal_keeps_file = true) {
    Mutator mutator(good);
    const long n = Mutations();
    for (long i = 0; i < n; ++i) {
      const std::string damaged = mutator.Next();
      SCOPED_TRACE(program + " run " + std::to_string(i) + " on " + std::to_string(damaged.size()) +
                   " bytes");
      WriteFileBytes(dir_ + "/" + file, damaged);
      testing::RunOptions options;
      options.cwd = dir_;
      options.timeout = std::chrono::milliseconds(10000);
      RunResult r = RunProgram(std::string(VELP_BIN_DIR) + "/" + program, args, options);
      ASSERT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status << "\n" << r.err;
      if (r.status == 1 && refusal_keeps_file) {
        ASSERT_EQ(ReadFileBytes(dir_ + "/" + file), damaged) << r.err;
      }
    }
  }

  static std::string Tab() {
    std::string bytes;
    CheckLineRecord header = CheckLineRecord::EmptyTabHeader();
    header.SetInt(CheckLineRecord::kProductPage, 6);
    bytes += testing::RecordBytes(header);
    for (const char* desc : {"BEER", "WINE", "BEER", "COLA"}) {
      CheckLineRecord line = CheckLineRecord::EmptyTabHeader();
      line.SetText(CheckLineRecord::kLineClass, "b");
      line.SetText(CheckLineRecord::kDescription, desc);
      line.SetInt(CheckLineRecord::kQuantity, 1);
      line.SetText(CheckLineRecord::kPrice, " 3.5");
      line.SetText(CheckLineRecord::kAmount, " 3.5");
      line.SetText(CheckLineRecord::kPatron, "1");
      bytes += testing::RecordBytes(line);
    }
    return bytes;
  }

  static std::string Image() {
    Screen screen;
    screen.Locate(5, 10);
    screen.Write("1         12");
    return EncodeScreenImage(screen);
  }

  testing::TempDir tmp_{"velp-mutation"};
  const std::string dir_ = tmp_.path();
};

TEST_F(MutationTest, TabSorter) {
  fs::create_directory(dir_ + "/PROD");
  // A damaged tab may be sorted (status 0), so only refusals are checked for no write.
  Feed("velptsrt", {"c:\\PROD\\tab9.chk"}, "PROD/tab9.chk", Tab());
}

TEST_F(MutationTest, TapeExport) { Feed("velpconv", {"tab9.chk"}, "tab9.chk", Tab()); }

TEST_F(MutationTest, SiteToolsReaders) {
  Feed("velpsite", {"scr-dump", "in.scr", "out.txt"}, "in.scr", Image());
  Feed("velpsite", {"tables", "Layout.scr", "Tables.dat"}, "Layout.scr", Image());
  std::string operators;
  for (int n = 0; n < 3; ++n)
    operators += std::string("secret1 \x01\x00", 10) + std::string(38, 'N');
  Feed("velpsite", {"operators-list", "PASSWORD.DAT"}, "PASSWORD.DAT", operators);
  Feed("velpsite", {"operators-build", "ops.csv", "built.dat"}, "ops.csv",
       "number,level,name,password\n1,1,\"Manager, Day\",Sesame1\n2,3,Bar,pw2\n");
}

TEST_F(MutationTest, SetupParser) {
  // In this process: the parser must end every damaged file with values or a failure.
  std::string good = "' Site setup\r\n";
  for (int i = 1; i <= setup::kValueLines; ++i) {
    good += "Value " + std::to_string(i) + " *" + (i == 16 ? "40" : "x" + std::to_string(i)) +
            "* remark\r\n";
  }
  Mutator mutator(good);
  for (long i = 0; i < Mutations() * 10; ++i) {
    setup::StringLines lines(mutator.Next());
    const setup::ParseResult r = setup::ParseSetupLines(lines);
    EXPECT_EQ(r.report_lines.size() % 2, 0u);
  }
}

}  // namespace
}  // namespace velp
