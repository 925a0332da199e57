// velprcal end to end on a pseudo-terminal: the pages as a person pages them while a station
// holds the tape and stat.dat, the empty page of a site without stat.dat, and --help.
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"
#include "shared/records/status_record.h"
#include "shared/records/tape.h"
#include "tests/pty_harness.h"
#include "tests/recall_site.h"
#include "tests/test_util.h"

namespace velp::recall_test {
namespace {

const char kFirstPage[] = "- 37 36 35 34 33 32 - 31 - 30 29 28 27 26 25 - 24 23 22";

class RecallEndToEndTest : public ::testing::Test {
 protected:
  std::unique_ptr<PtySession> Start() {
    auto s = std::make_unique<PtySession>(
        std::vector<std::string>{std::string(VELP_BIN_DIR) + "/velprcal", kTapePath}, site.dir());
    EXPECT_TRUE(s->started()) << s->error();
    EXPECT_TRUE(s->WaitForText(kHeading)) << s->ScreenText();
    return s;
  }

  std::string Layout(const PtySession& s) {
    return ListLayout([&](int row) { return s.Row(row); });
  }

  RecallSite site;
};

TEST_F(RecallEndToEndTest, PagesTheTapeWhileAStationHoldsItAndEndsOnEsc) {
  std::vector<CheckLineRecord> lines = StandardTape();
  lines[36] = MakeTapeLine(
      {.amount = " 12.5", .description = "Line 37", .condiment = "COND", .check = 9, .table = 5});
  site.WriteTape(lines, 37);
  std::optional<RecordFile> station_tape = OpenTape(site.TapeFile());
  std::optional<RecordFile> station_status = RecordFile::Open(
      site.Path(kStatusFileName), StatusRecord::kSize, {.write = true, .durable = true});
  const std::string tape = testing::ReadFileBytes(site.TapeFile());
  const std::string status = testing::ReadFileBytes(site.Path(kStatusFileName));

  auto s = Start();
  ASSERT_TRUE(s->WaitForRowText(4, "Line 37")) << s->ScreenText();
  ASSERT_TRUE(s->WaitForQuiet());  // the whole page, not its first row
  EXPECT_EQ(Layout(*s), kFirstPage);
  EXPECT_EQ(s->Text(25, 2, 13), kFooter);
  EXPECT_EQ(s->Text(4, 47, 7), "  12.50");
  EXPECT_EQ(s->Text(4, 68, 4), " 5 C") << "table 5, a condiment";
  EXPECT_EQ(s->Text(5, 68, 4), "    ") << "a direct sale";

  s->SendPageDown();
  ASSERT_TRUE(s->WaitForRowText(3, "Line 21")) << s->ScreenText();
  ASSERT_TRUE(s->WaitForQuiet());  // the whole page, not its first row
  EXPECT_EQ(Layout(*s), "21 20 19 18 17 - 16 15 14 13 - 12 11 10 - 9 8 7 - 6");
  s->SendPageDown();
  ASSERT_TRUE(s->WaitForRowText(3, "Line 5 ")) << s->ScreenText();
  ASSERT_TRUE(s->WaitForQuiet());  // the whole page, not its first row
  EXPECT_EQ(Layout(*s), "5 4 - 3 2 1");
  s->SendPageUp();
  ASSERT_TRUE(s->WaitForRowText(23, "Line 6")) << s->ScreenText();
  ASSERT_TRUE(s->WaitForQuiet());  // the whole page, not its first row
  EXPECT_EQ(Layout(*s), "- 21 20 19 18 17 - 16 15 14 13 - 12 11 10 - 9 8 7 - 6");
  s->SendUp();
  ASSERT_TRUE(s->WaitForRowText(4, "Line 22")) << s->ScreenText();
  ASSERT_TRUE(s->WaitForQuiet());  // the whole page, not its first row
  s->SendDown();
  ASSERT_TRUE(s->WaitForRowText(4, "Line 21")) << s->ScreenText();
  ASSERT_TRUE(s->WaitForQuiet());  // the whole page, not its first row
  s->SendPageUp();
  ASSERT_TRUE(s->WaitForRowText(4, "Line 37")) << s->ScreenText();
  ASSERT_TRUE(s->WaitForQuiet());  // the whole page, not its first row
  EXPECT_EQ(Layout(*s), kFirstPage) << "the lines above 22";
  s->SendUp();
  ASSERT_TRUE(s->WaitForQuiet());
  EXPECT_EQ(Layout(*s), kFirstPage);

  s->SendEsc();
  EXPECT_EQ(s->WaitExit(), 0);
  EXPECT_EQ(s->Stderr(), "");
  EXPECT_EQ(testing::ReadFileBytes(site.TapeFile()), tape) << "recall wrote to the tape";
  EXPECT_EQ(testing::ReadFileBytes(site.Path(kStatusFileName)), status);
}

TEST_F(RecallEndToEndTest, WithoutStatDatShowsAnEmptyPageUntilEsc) {
  site.RemoveFile(kStatusFileName);
  auto s = Start();
  ASSERT_TRUE(s->WaitForRowText(25, "stat.dat: error 53 (file not found); Esc returns"))
      << s->ScreenText();
  EXPECT_EQ(s->Text(25, 1, 2), "  ");
  for (int i = 0; i < 3; ++i) {
    s->SendPageUp();
    s->SendText("x");
    s->SendEnter();
  }
  ASSERT_TRUE(s->WaitForQuiet());
  EXPECT_FALSE(s->exited()) << "only Esc ends";
  EXPECT_EQ(Layout(*s), "");
  s->SendEsc();
  EXPECT_EQ(s->WaitExit(), 1);
  EXPECT_EQ(s->Stderr(), "velprcal: stat.dat: error 53 (file not found)\n");
}

TEST(RecallCommandLineTest, HelpSaysHowItIsRun) {
  testing::RunResult r = testing::RunProgram(std::string(VELP_BIN_DIR) + "/velprcal", {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage: velprcal [TAPE_PATH]\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("Page Up"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace velp::recall_test

#endif  // VELP_HAVE_VTERM
