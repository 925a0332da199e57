// velptprt end to end: the real program on a pseudo-terminal in a copy of the demo site, keys
// typed as a person types them, the screen read back; beside a station that holds the tape.
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shared/io/recordfile.h"
#include "shared/io/site.h"
#include "shared/records/checkline_record.h"
#include "shared/records/tape.h"
#include "tests/pty_harness.h"
#include "tests/tapeviewer_tapes.h"
#include "tests/test_util.h"

namespace velp::tapeviewer {
namespace {

namespace fs = std::filesystem;
using tapeviewer_test::TapeLine;
using tapeviewer_test::WriteTape;

const fs::path kBuiltSite = fs::path(VELP_BIN_DIR) / ".." / "demo-site";
const std::string kViewer = std::string(VELP_BIN_DIR) + "/velptprt";
constexpr char kPromptText[] = "Enter Register Tape : ";

class TapeViewerEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::is_directory(kBuiltSite)) << kBuiltSite << " is not built";
    fs::copy(kBuiltSite, dir_, fs::copy_options::recursive);
  }

  std::unique_ptr<PtySession> StartViewer() {
    auto s = std::make_unique<PtySession>(std::vector<std::string>{kViewer}, dir_.string());
    EXPECT_TRUE(s->started()) << s->error();
    EXPECT_TRUE(s->WaitForRowText(25, kPromptText)) << s->ScreenText();
    return s;
  }

  // Types a tape name and Enter at the prompt, and waits for the page of record `top`.
  static bool Open(PtySession& s, const std::string& name, const std::string& top = "   1") {
    s.SendText(name);
    s.SendEnter();
    return s.WaitUntil([&] { return s.Text(5, 2, 4) == top; });
  }

  static bool WaitForTop(PtySession& s, const std::string& top) {
    return s.WaitUntil([&] { return s.Text(5, 2, 4) == top; });
  }

  testing::TempDir tmp_{"velp-tapeviewer-e2e"};
  const fs::path dir_ = tmp_.path();
};

TEST_F(TapeViewerEndToEndTest, TheDemoScreenHeadsEveryColumn) {
  CheckLineRecord line = TapeLine(2);
  line.SetText(CheckLineRecord::kReferenceNumber, "4711");
  line.SetText(CheckLineRecord::kReferenceFlag, "R");
  line.SetText(CheckLineRecord::kReferenceCodes, "0102CC");
  testing::WriteRecords((dir_ / "tapes/day.TAP").string(),
                        std::vector<CheckLineRecord>{CheckLineRecord::Initial(), line});
  auto s = StartViewer();
  ASSERT_TRUE(Open(*s, "tapes/day")) << s->ScreenText();
  // Each heading stands over its field: numbers end where their heading ends.
  struct Column {
    const char* heading;
    int heading_col;
    int field_col;
    const char* field;
  };
  const Column columns[] = {
      {"Rec#", 2, 2, "   2"},       {"Time", 8, 8, "1405"},    {"Op", 14, 14, " 2 "},
      {"Qty", 38, 38, "  1"},       {"C", 42, 42, "b"},        {"F", 44, 44, "R"},
      {"Price", 48, 46, "   4.50"}, {"Tax", 57, 54, "  0.27"}, {"Amount", 62, 61, "   4.77"},
      {"RC", 69, 69, "CC"},         {"Tb", 72, 72, " 2"},      {"Ref", 76, 75, "4711"},
  };
  for (const Column& c : columns) {
    SCOPED_TRACE(c.heading);
    const std::string heading = c.heading;
    EXPECT_EQ(s->Text(3, c.heading_col, static_cast<int>(heading.size())), heading);
    EXPECT_EQ(s->Text(7, c.field_col, static_cast<int>(std::string(c.field).size())), c.field);
  }
  EXPECT_EQ(s->Text(4, 8, 5), "hhmma");
  EXPECT_EQ(s->Text(4, 17, 11), "Description");
  EXPECT_EQ(s->Text(8, 17, 6), "ITEM 2");
  EXPECT_EQ(s->Text(5, 17, 4), "INIT");
  // Row 24 tells the keys; the record rows end above it.
  EXPECT_NE(s->Row(24).find("PgDn"), std::string::npos);
  EXPECT_NE(s->Row(24).find("Esc"), std::string::npos);
  // The prompt and the name typed are gone once the tape is open.
  EXPECT_EQ(s->Row(25), std::string(80, ' '));
  s->SendEsc();
  EXPECT_EQ(s->WaitExit(), 0);
}

TEST_F(TapeViewerEndToEndTest, PagesThroughTheDayAndEndsOnEsc) {
  WriteTape((dir_ / "tapes/a122326.TAP").string(), 500);
  auto s = StartViewer();
  EXPECT_EQ(s->Cell(25, 1).bg, 7);  // black on light grey
  EXPECT_EQ(s->Cell(25, 1).fg, 0);
  // ".TAP" typed is appended again: no such tape.
  s->SendText("tapes/a122326.TAP");
  s->SendEnter();
  ASSERT_TRUE(
      s->WaitForRowText(25, "Register Tape - tapes/a122326.TAP.TAP Does Not Exist... Hit Any Key"))
      << s->ScreenText();
  s->SendText("k");
  ASSERT_TRUE(s->WaitUntil([&] { return s->Row(25).rfind(kPromptText, 0) == 0; }));
  ASSERT_TRUE(Open(*s, "tapes/a122326")) << s->ScreenText();
  EXPECT_EQ(s->Text(8, 17, 6), "ITEM 2");
  EXPECT_EQ(s->Text(22, 17, 7), "ITEM 9 ");
  s->SendPageDown();
  ASSERT_TRUE(WaitForTop(*s, "  10")) << s->ScreenText();
  EXPECT_EQ(s->Text(6, 17, 8), "ITEM 10 ");
  for (int i = 0; i < 60; ++i) s->SendPageDown();
  ASSERT_TRUE(WaitForTop(*s, " 496")) << s->ScreenText();
  ASSERT_TRUE(s->WaitForQuiet());
  EXPECT_EQ(s->Text(5, 2, 4), " 496");
  EXPECT_EQ(s->Text(13, 2, 4), " 500");
  EXPECT_EQ(s->Text(21, 2, 4), " 504");
  EXPECT_EQ(s->Text(21, 61, 7), "   0.00");
  s->SendPageUp();
  ASSERT_TRUE(WaitForTop(*s, " 487")) << s->ScreenText();
  s->SendText("x");
  s->SendFunctionKey(1);
  s->SendEsc();
  EXPECT_EQ(s->WaitExit(), 0);
  EXPECT_EQ(s->Stderr(), "");
}

TEST_F(TapeViewerEndToEndTest, RunsBesideAStationThatHoldsTheTape) {
  auto station = std::make_unique<PtySession>(
      std::vector<std::string>{std::string(VELP_BIN_DIR) + "/velparse", "velppos"},
      PtyOptions{.working_dir = dir_.string(), .env = {"VELP_DEVICE_TIMEOUT=2"}});
  ASSERT_TRUE(station->started()) << station->error();
  ASSERT_TRUE(station->WaitForQuiet(std::chrono::milliseconds(300)));
  station->SendText("x");  // past the title screen: the station has its tape open
  ASSERT_TRUE(station->WaitForRowText(25, "Please enter Operator Number")) << station->ScreenText();

  auto s = StartViewer();
  ASSERT_TRUE(Open(*s, "tapes/a122326")) << s->ScreenText();
  EXPECT_EQ(s->Text(5, 17, 4), "INIT");
  s->SendPageDown();
  ASSERT_TRUE(WaitForTop(*s, "  10")) << s->ScreenText();
  s->SendEsc();
  EXPECT_EQ(s->WaitExit(), 0);
  EXPECT_EQ(s->Stderr(), "");

  // The station goes on as before: its sign-on still answers.
  station->SendText("1");
  station->SendEnter();
  EXPECT_TRUE(station->WaitForText("OPERATOR SIGN-ON")) << station->ScreenText();
  station->SendEsc();
}

TEST_F(TapeViewerEndToEndTest, ShowsWhatAStationRingsMeanwhile) {
  auto station = std::make_unique<PtySession>(
      std::vector<std::string>{std::string(VELP_BIN_DIR) + "/velparse", "velppos"},
      PtyOptions{.working_dir = dir_.string(),
                 .env = {"VELP_DRIVE_C=" + dir_.string(), "VELP_DEVICE_TIMEOUT=2"}});
  ASSERT_TRUE(station->started()) << station->error();
  ASSERT_TRUE(station->WaitForText("Press any key to start the station")) << station->ScreenText();
  station->SendText("x");
  ASSERT_TRUE(station->WaitForRowText(25, "Please enter Operator Number")) << station->ScreenText();
  station->SendText("1");
  station->SendEnter();
  ASSERT_TRUE(station->WaitForText("MARIA MANAGER")) << station->ScreenText();
  station->SendText("boss1");
  station->SendEnter();
  ASSERT_TRUE(station->WaitForText("Password accepted - press any key")) << station->ScreenText();
  station->SendText("x");
  ASSERT_TRUE(station->WaitForText("THE DEMO BAR - HOME")) << station->ScreenText();

  auto s = StartViewer();
  ASSERT_TRUE(Open(*s, "tapes/a122326")) << s->ScreenText();
  EXPECT_EQ(s->Text(8, 17, 4), "INIT");
  // Two pints on a cash sale go to the tape at once, while the viewer shows it.
  station->SendText("2b");
  ASSERT_TRUE(station->WaitUntil([&] { return station->Text(8, 6, 14) == "  2 Pint Lager"; }))
      << station->ScreenText();
  s->SendPageUp();  // reloads the first page
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(8, 17, 10) == "Pint Lager"; })) << s->ScreenText();
  EXPECT_EQ(s->Text(7, 14, 3), " 1 ");      // operator 1
  EXPECT_EQ(s->Text(7, 38, 5), "  2 B");    // quantity 2, a direct sale's class in upper case
  EXPECT_EQ(s->Text(7, 61, 7), "   9.54");  // 9.00 and 0.54 tax
  EXPECT_EQ(s->Text(7, 72, 2), "  ");       // no table
  s->SendEsc();
  EXPECT_EQ(s->WaitExit(), 0);
  EXPECT_EQ(s->Stderr(), "");
}

TEST_F(TapeViewerEndToEndTest, LinesRungMeanwhileShowOnTheNextPageKey) {
  testing::ScopedCwd cwd(dir_);
  RecordFile tape = OpenTape("tapes\\a122326.TAP");  // held as a station holds it
  auto s = StartViewer();
  ASSERT_TRUE(Open(*s, "tapes/a122326")) << s->ScreenText();
  EXPECT_EQ(s->Text(8, 17, 4), "INIT");
  CheckLineRecord line = TapeLine(2);
  line.SetText(CheckLineRecord::kDescription, "RUNG WHILE VIEWING");
  const Site site;  // drive C and stat.dat in the site directory, made current above
  EXPECT_EQ(AppendToTape(tape, line, 1), 2);
  s->SendPageUp();  // reloads the first page
  EXPECT_TRUE(s->WaitUntil([&] { return s->Text(8, 17, 18) == "RUNG WHILE VIEWING"; }))
      << s->ScreenText();
  s->SendEsc();
  EXPECT_EQ(s->WaitExit(), 0);
  tape.Close();
}

TEST_F(TapeViewerEndToEndTest, ATapeGoneWhileShownEndsWithTheGeneralError) {
  WriteTape((dir_ / "tapes/day.TAP").string(), 30);
  auto s = StartViewer();
  ASSERT_TRUE(Open(*s, "tapes/day")) << s->ScreenText();
  fs::remove(dir_ / "tapes/day.TAP");
  s->SendPageDown();
  EXPECT_EQ(s->WaitExit(), 1);
  EXPECT_EQ(s->Stderr(), "velptprt: tapes/day.TAP: error 53 (file not found)\n");
}

TEST_F(TapeViewerEndToEndTest, MissingScreenImageAndCommandLine) {
  fs::remove(dir_ / "VELPTPRT.SCR");
  {
    PtySession s({kViewer}, dir_.string());
    ASSERT_TRUE(s.started()) << s.error();
    EXPECT_EQ(s.WaitExit(), 1);
    EXPECT_EQ(s.Stderr(), "velptprt: VELPTPRT.SCR: error 53 (file not found)\n");
  }
  const testing::RunResult help = testing::RunProgram(kViewer, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: velptprt\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("PgDn"), std::string::npos);
  const testing::RunResult extra = testing::RunProgram(kViewer, {"tapes/a122326"});
  EXPECT_EQ(extra.status, 2);
  EXPECT_NE(extra.err.find("usage: velptprt"), std::string::npos);
}

}  // namespace
}  // namespace velp::tapeviewer

#endif  // VELP_HAVE_VTERM
