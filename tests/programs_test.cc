// Finding programs by DOS name and starting them: small shell scripts in a temporary
// directory stand in for the suite's programs.
#include "shared/io/programs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/test_util.h"

namespace velp {
namespace {

namespace fs = std::filesystem;

using testing::ReadFileBytes;

// A directory of its own with a bin folder first on PATH.
class ProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(bin_); }

  // Writes a shell script `name` into `where` with `mode` and returns its path.
  std::string Script(const std::string& where, const std::string& name, const std::string& body,
                     mode_t mode = 0755) {
    const std::string path = where + "/" + name;
    testing::WriteExecutable(path, "#!/bin/sh\n" + body + "\n", mode);
    return path;
  }

  testing::TempDir tmp_{"velp-programs"};
  const std::string dir_ = tmp_.path();
  const std::string bin_ = dir_ + "/bin";
  testing::ScopedEnv path_{"PATH", bin_ + ":" + std::string(getenv("PATH") ? getenv("PATH") : "")};
};

TEST_F(ProgramsTest, FindsByDosNameIgnoringCase) {
  const std::string probe = Script(bin_, "probe", "exit 0");
  const std::string mixed = Script(bin_, "MixedCase", "exit 0");
  struct Row {
    const char* name;
    const char* dos_name;
    std::optional<std::string> found;
  } rows[] = {
      {"upper case with .EXE", "PROBE.EXE", probe},
      {"lower-case .exe", "probe.exe", probe},
      {"no extension", "PROBE", probe},
      {"mixed case on disk", "MIXEDCASE.EXE", mixed},
      {"other extension kept", "PROBE.COM", std::nullopt},
      {"unknown", "NOSUCHPROGRAM.EXE", std::nullopt},
      {"empty", "", std::nullopt},
      {"only .EXE", ".EXE", std::nullopt},
      {"path separator", "BIN/PROBE.EXE", std::nullopt},
      {"dos path separator", "..\\BIN\\PROBE.EXE", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FindProgram(row.dos_name), row.found);
  }
}

TEST_F(ProgramsTest, SkipsWhatCannotBeRun) {
  // Earlier PATH entries hold a non-executable file and a directory of the same name; the
  // executable script further on is the one found.
  const std::string first = dir_ + "/first";
  const std::string second = dir_ + "/second";
  fs::create_directory(first);
  fs::create_directory(second);
  Script(first, "tool", "exit 0", 0644);
  fs::create_directory(second + "/TOOL");
  const std::string tool = Script(bin_, "Tool", "exit 0");
  setenv("PATH", (first + ":" + second + ":" + bin_).c_str(), 1);
  EXPECT_EQ(FindProgram("TOOL.EXE"), tool);
}

TEST_F(ProgramsTest, OwnDirectoryComesBeforePath) {
  // The test binary lives beside the programs, so a suite program is found there even when a
  // program of the same name comes first on PATH.
  Script(bin_, "velparse", "exit 0");
  const std::optional<std::string> found = FindProgram("VELPARSE.EXE");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(fs::canonical(*found), fs::canonical(std::string(VELP_BIN_DIR) + "/velparse"));
}

TEST_F(ProgramsTest, SiteProgramsComeFromTheCurrentDirectoryFirst) {
  const std::string site = dir_ + "/site";
  fs::create_directory(site);
  Script(bin_, "check", "exit 0");
  Script(site, "CHECK", "exit 0");
  Script(bin_, "doit", "exit 0");
  std::optional<std::string> check, doit;
  {
    testing::ScopedCwd cwd(site);
    check = FindSiteProgram("CHECK.EXE");
    doit = FindSiteProgram("DOIT");
  }
  ASSERT_TRUE(check.has_value());
  EXPECT_EQ(fs::canonical(*check), fs::canonical(site + "/CHECK"));
  EXPECT_EQ(doit, bin_ + "/doit");
}

TEST_F(ProgramsTest, RunChildPassesArgumentsLiterallyAndReturnsStatus) {
  const std::string out = dir_ + "/out";
  const std::string args_probe = Script(
      bin_, "args", "for a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + out + "'; exit 3");
  const int status =
      RunChild(args_probe, {"C:\\TAPES\\", "a b", "$(touch " + dir_ + "/pwned)", ";", ""});
  EXPECT_EQ(status, 3);
  EXPECT_EQ(ReadFileBytes(out), "[C:\\TAPES\\][a b][$(touch " + dir_ + "/pwned)][;][]");
  EXPECT_FALSE(fs::exists(dir_ + "/pwned"));
}

TEST_F(ProgramsTest, RunChildStatusCases) {
  struct Row {
    const char* name;
    std::string path;
    int status;
  } rows[] = {
      {"ends with 0", Script(bin_, "ok", "exit 0"), 0},
      {"ends with 42", Script(bin_, "fail", "exit 42"), 42},
      {"killed by a signal", Script(bin_, "killed", "kill -9 $$"), 128 + 9},
      {"missing", dir_ + "/missing", -1},
      {"not executable", Script(bin_, "plain", "exit 0", 0644), -1},
      {"a directory", bin_, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RunChild(row.path, {}), row.status);
  }
}

TEST_F(ProgramsTest, ExecProgramHandsOverTheBlock) {
  const std::string out = dir_ + "/out";
  const std::string probe = Script(
      bin_, "probe",
      "printf '%s' \"$VELP_SETUP_BLOCK\" > '" + out + "'; printf '%s' \"$1\" >> '" + out + ".arg'");
  SetupBlock block;
  block.tax_rate = 0.06f;
  block.bar_name = "   ;=%'\xE9";
  block.tape_path = "C:\\TAPES\\";
  // A block this process was handed itself must not reach the program in its place.
  setenv(kSetupBlockVariable, "stale", 1);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ExecProgram(probe, {"one arg"}, block);
    _exit(127);
  }
  unsetenv(kSetupBlockVariable);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(DecodeSetupBlock(ReadFileBytes(out)), block);
  EXPECT_EQ(ReadFileBytes(out + ".arg"), "one arg");
}

TEST_F(ProgramsTest, ExecProgramReturnsErrnoWhenItCannotStart) {
  EXPECT_EQ(ExecProgram(dir_ + "/missing", {}, SetupBlock{}), ENOENT);
  EXPECT_EQ(ExecProgram(Script(bin_, "plain", "exit 0", 0644), {}, SetupBlock{}), EACCES);
}

}  // namespace
}  // namespace velp
