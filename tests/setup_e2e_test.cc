// velparse as a person starts a station: on a pseudo-terminal, in a site directory with a
// title screen and a Setup.Var; the reports are read off the screen, a key is pressed, and a
// small script standing in for the station records the SetupBlock it was handed.
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "setup/parser.h"
#include "shared/base/setup_block.h"
#include "shared/screen/screen.h"
#include "tests/pty_harness.h"
#include "tests/support/screen_image.h"
#include "tests/test_util.h"

namespace velp {
namespace {

namespace fs = std::filesystem;

constexpr char kTapeReport[] =
    "VELPARSE0007 Possible Error in Tape Suffix Please Check Setup Variables.";

// Setup.Var with 28 value lines (or fewer); line 7 is the Tape Suffix.
std::string SetupVar(const std::string& tape_suffix, int value_lines = 28) {
  const char* values[28] = {
      "0.06", "150",    "The Bar", "1 Main St", "Springfield", "",     "",
      "n",    "Thanks", "y",       "Bar 1",     "LPT1",        "COM1", "LPT2",
      "LPT3", "40",     "",        "7",         "c:\\tapes\\", "n",    "",
      "one",  "two",    "three",   "four",      "-1",          ".25",  "100",
  };
  std::string text = "' Site setup\r\n";
  for (int i = 0; i < value_lines; ++i) {
    const std::string value = i == 6 ? tape_suffix : values[i];
    text += "Value " + std::to_string(i + 1) + " *" + value + "*\r\n";
  }
  return text;
}

using testing::ReadFileBytes;
using testing::WriteFileBytes;

class SetupE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(site_);
    fs::create_directory(bin_);
    // The program started in velparse's place: it records the block it was handed.
    testing::WriteExecutable(bin_ + "/probe",
                             "#!/bin/sh\nprintf '%s' \"$VELP_SETUP_BLOCK\" > '" + out_ + "'\n");
    // An executable file that the system cannot run (no interpreter line).
    testing::WriteExecutable(bin_ + "/broken", "printf started > '" + out_ + "'\n");
  }

  // A title screen with a '#' in every cell, so what the reports leave of it shows.
  void WriteTitle() {
    Screen title;
    for (int row = 1; row <= Screen::kRows; ++row) {
      for (int col = 1; col <= Screen::kCols; ++col) title.PutCell(row, col, '#', 0x1E);
    }
    title.Locate(12, 30);
    title.Write(" VELP STATION START ");
    WriteFileBytes(site_ + "/VELPTITL.SCR", EncodeScreenImage(title));
  }
  void WriteSetupVar(const std::string& text) { WriteFileBytes(site_ + "/Setup.Var", text); }

  // velparse with `args`, in the site directory, with the probe's directory first on PATH.
  std::unique_ptr<PtySession> Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::string(VELP_BIN_DIR) + "/velparse"};
    argv.insert(argv.end(), args.begin(), args.end());
    const char* path = std::getenv("PATH");
    return std::make_unique<PtySession>(
        argv, site_,
        std::vector<std::string>{"PATH=" + bin_ + ":" + (path ? path : "/usr/bin:/bin")});
  }

  testing::TempDir root_{"velp-setup-e2e"};
  const std::string site_ = root_.path() + "/site";
  const std::string bin_ = root_.path() + "/bin";
  const std::string out_ = root_.path() + "/out";
};

TEST_F(SetupE2eTest, ReportsDoubtfulValueThenHandsOverAfterAKey) {
  WriteTitle();
  WriteSetupVar(SetupVar("TAP"));
  std::unique_ptr<PtySession> session = Start({"probe"});
  PtySession& s = *session;
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText(kTapeReport)) << s.ScreenText();

  // Reports start at row 1, column 1, one per line, over the title screen.
  const std::string line1 = kTapeReport;
  const std::string line2 = "VELPARSE999: Value found was - TAP";
  EXPECT_EQ(s.Row(1), line1 + std::string(80 - line1.size(), '#'));
  EXPECT_EQ(s.Row(2), line2 + std::string(80 - line2.size(), '#'));
  EXPECT_EQ(s.Row(3), std::string(80, '#'));
  EXPECT_EQ(s.Text(12, 30, 20), " VELP STATION START ");
  // Nothing is started before the key.
  EXPECT_FALSE(fs::exists(out_));

  s.SendText("x");
  ASSERT_EQ(s.WaitExit(), 0) << s.Stderr();
  const std::optional<SetupBlock> handed = DecodeSetupBlock(ReadFileBytes(out_));
  ASSERT_TRUE(handed.has_value()) << ReadFileBytes(out_);
  EXPECT_EQ(handed->tax_rate, 0.06f);
  EXPECT_EQ(handed->starting_drawer_amount, 150.0f);
  EXPECT_EQ(handed->bar_name, std::string(16, ' ') + "THE BAR");
  EXPECT_EQ(handed->tape_suffix, "TAP");
  EXPECT_EQ(handed->waitress_mode, "N");
  EXPECT_EQ(handed->drawer_device, "COM1");
  EXPECT_EQ(handed->kitchen_printer, "LPT3");
  EXPECT_EQ(handed->number_of_tables, 40.0f);
  EXPECT_EQ(handed->tape_path, "C:\\TAPES\\");
  EXPECT_EQ(handed->display_line4, "FOUR");
  EXPECT_EQ(handed->special_price_limit, 100.0f);
  // And every other value exactly as the parser reads it.
  setup::StringLines lines(SetupVar("TAP"));
  EXPECT_EQ(*handed, setup::ParseSetupLines(lines).block);
}

TEST_F(SetupE2eTest, AnExtendedKeyEndsTheWaitToo) {
  WriteTitle();
  WriteSetupVar(SetupVar(".tap"));
  std::unique_ptr<PtySession> session = Start({"  Probe"});
  PtySession& s = *session;  // leading blanks dropped, any case
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("VELP STATION START")) << s.ScreenText();
  EXPECT_EQ(s.Row(1), std::string(80, '#'));  // nothing to report
  s.SendFunctionKey(5);
  ASSERT_EQ(s.WaitExit(), 0) << s.Stderr();
  const std::optional<SetupBlock> handed = DecodeSetupBlock(ReadFileBytes(out_));
  ASSERT_TRUE(handed.has_value());
  EXPECT_EQ(handed->tape_suffix, ".TAP");
}

TEST_F(SetupE2eTest, AProgramNamedWithItsExeIsStarted) {
  WriteTitle();
  WriteSetupVar(SetupVar(".TAP"));
  std::unique_ptr<PtySession> session = Start({"probe.exe"});
  PtySession& s = *session;
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("VELP STATION START")) << s.ScreenText();
  s.SendText(" ");
  ASSERT_EQ(s.WaitExit(), 0) << s.Stderr();
  EXPECT_TRUE(DecodeSetupBlock(ReadFileBytes(out_)).has_value());
}

TEST_F(SetupE2eTest, StopsWithoutStartingAnything) {
  struct Row {
    const char* name;
    bool title;
    std::string setup_var;  // "fifo": a pipe nobody writes, which would block an open
    std::vector<std::string> args;
    bool press_key;
    std::string message;
  } rows[] = {
      {"27 value lines",
       true,
       SetupVar(".TAP", 27),
       {"probe"},
       false,
       "velparse: Setup.Var: ended after 27 value lines\n"},
      {"27 value lines after a doubtful value",
       true,
       SetupVar("TAP", 27),
       {"probe"},
       false,
       std::string(kTapeReport) + "\nVELPARSE999: Value found was - TAP\n"
                                  "velparse: Setup.Var: ended after 27 value lines\n"},
      {"Setup.Var a FIFO",
       true,
       "fifo",
       {"probe"},
       false,
       "velparse: Setup.Var (not a regular file): error 75 (path/file access error)\n"},
      {"value line without an asterisk",
       true,
       SetupVar(".TAP") + "",
       {"probe"},
       false,
       "velparse: Setup.Var:9: value line without '*'\n"},
      {"no Setup.Var",
       true,
       "",
       {"probe"},
       false,
       "velparse: Setup.Var: error 53 (file not found)\n"},
      {"no title screen",
       false,
       "fifo",
       {"probe"},
       false,
       "velparse: VELPTITL.SCR: error 53 (file not found)\n"},
      {"program not found",
       true,
       SetupVar(".TAP"),
       {"nosuch"},
       true,
       "velparse: NOSUCH.EXE: program not found\n"},
      {"program that cannot be run",
       true,
       SetupVar(".TAP"),
       {"broken"},
       true,
       "velparse: BROKEN.EXE: cannot be started (Exec format error)\n"},
  };
  // The fourth row's file: line 9 (value line 8, Waitress Mode) loses its asterisks.
  {
    std::string& text = rows[3].setup_var;
    const size_t at = text.find("Value 8 *n*");
    text.replace(at, 11, "Value 8 n");
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(site_ + "/VELPTITL.SCR");
    fs::remove(site_ + "/Setup.Var");
    if (row.title) WriteTitle();
    if (row.setup_var == "fifo") {
      ASSERT_EQ(mkfifo((site_ + "/Setup.Var").c_str(), 0644), 0);
    } else if (!row.setup_var.empty()) {
      WriteSetupVar(row.setup_var);
    }
    std::unique_ptr<PtySession> session = Start(row.args);
    PtySession& s = *session;
    ASSERT_TRUE(s.started()) << s.error();
    if (row.press_key) {
      ASSERT_TRUE(s.WaitForText("VELP STATION START")) << s.ScreenText();
      s.SendText(" ");
    }
    const int status = s.WaitExit();
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1) << "velparse did not end";
    EXPECT_FALSE(fs::exists(out_));
    EXPECT_EQ(s.Stderr(), row.message);
  }
}

TEST_F(SetupE2eTest, NoArgumentGivesUsage) {
  WriteTitle();
  WriteSetupVar(SetupVar(".TAP"));
  std::unique_ptr<PtySession> session = Start({});
  PtySession& s = *session;
  ASSERT_TRUE(s.started()) << s.error();
  EXPECT_EQ(s.WaitExit(), 2);
  EXPECT_NE(s.Stderr().find("usage: velparse"), std::string::npos) << s.Stderr();
  EXPECT_FALSE(fs::exists(out_));
}

}  // namespace
}  // namespace velp

#endif  // VELP_HAVE_VTERM
