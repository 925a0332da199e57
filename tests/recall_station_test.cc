// Shift+F8 on a real station: velparse velppos runs velprcal with its Tape Path on the same
// terminal, recall pages the day's tape, and Esc brings the station's screen back as it was.
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/pos_test_site.h"
#include "tests/pty_harness.h"
#include "tests/recall_site.h"
#include "tests/test_util.h"

namespace velp::recall_test {
namespace {

TEST(RecallFromStationTest, ShiftF8RecallsTheTapeAndEscReturnsToTheStation) {
  pos_test::TestSite site;
  AddRecallScreens(site.dir());
  WriteTapeAndStatus(site.dir(), StandardTape(), 37);
  const std::string tape = testing::ReadFileBytes(site.Path("tapes/a122326.TAP"));

  PtySession s({std::string(VELP_BIN_DIR) + "/velparse", "velppos"}, site.dir());
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("VELP TITLE SCREEN")) << s.ScreenText();
  s.SendText("x");
  ASSERT_TRUE(s.WaitForRowText(25, "Please enter Operator Number")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForQuiet());  // the whole page, not its first row
  s.SendText("3");
  s.SendEnter();
  ASSERT_TRUE(s.WaitForText("Enter your password:")) << s.ScreenText();
  s.SendText("abc");
  s.SendEnter();
  ASSERT_TRUE(s.WaitForText("PASSWORD ACCEPTED")) << s.ScreenText();
  s.SendText("k");
  ASSERT_TRUE(s.WaitForText("Press SHIFT+F1 for help")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForQuiet());
  const std::string station = s.ScreenText();

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    s.SendFunctionKey(8, /*shift=*/true);
    ASSERT_TRUE(s.WaitForText(kHeading)) << s.ScreenText();
    ASSERT_TRUE(s.WaitForRowText(4, "Line 37")) << s.ScreenText();
    ASSERT_TRUE(s.WaitForQuiet());  // the whole page, not its first row
    EXPECT_EQ(ListLayout([&](int row) { return s.Row(row); }),
              "- 37 36 35 34 33 32 - 31 - 30 29 28 27 26 25 - 24 23 22");
    s.SendPageDown();
    ASSERT_TRUE(s.WaitForRowText(3, "Line 21")) << s.ScreenText();
    ASSERT_TRUE(s.WaitForQuiet());  // the whole page, not its first row
    s.SendEsc();
    ASSERT_TRUE(s.WaitForText("VELP STATION")) << s.ScreenText();
    ASSERT_TRUE(s.WaitForQuiet());
    EXPECT_EQ(s.ScreenText(), station);
  }
  // The station has its tape back and ends as usual.
  s.SendFunctionKey(2, /*shift=*/true);
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(s.Stderr(), "");
  EXPECT_EQ(testing::ReadFileBytes(site.Path("tapes/a122326.TAP")), tape);
}

}  // namespace
}  // namespace velp::recall_test

#endif  // VELP_HAVE_VTERM
