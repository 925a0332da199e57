// The station end to end: `velparse velppos` on a pseudo-terminal in a test site, keys typed
// as a person types them, the screen read back, the drawer spool compared byte for byte.
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "shared/io/recordfile.h"
#include "tests/pos_station_session.h"
#include "tests/pos_test_site.h"
#include "tests/pty_harness.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

class PosEndToEndTest : public StationSessionTest {};

TEST_F(PosEndToEndTest, SignOnShowsTheMainScreen) {
  auto s = StartSignedOn();
  ASSERT_TRUE(WaitForMainScreen(*s)) << s->ScreenText();
  EXPECT_EQ(s->Text(1, 1, 12), "VELP STATION");
  EXPECT_EQ(s->Text(2, 7, 26), std::string(14, ' ') + "THE TEST BAR");
  EXPECT_EQ(s->Text(2, 58, 4), "   1");
  EXPECT_EQ(s->Text(2, 71, 2), " 3");
  EXPECT_EQ(s->Text(11, 32, 6), "a Beer");
  EXPECT_EQ(s->Text(13, 32, 16), "  -- SPECIALS --");
  EXPECT_EQ(s->Cell(13, 34).fg, 6) << "a text row is cyan";
  Leave(*s);
}

TEST_F(PosEndToEndTest, RefusedPasswordMakesTheLastOperatorCurrent) {
  auto s = StartSignedOn();
  s->SendFunctionKey(5);  // operator change
  ASSERT_TRUE(s->WaitForRowText(25, "Please enter Operator Number"));
  SignOn(*s, "5", "pass5678");
  s->SendFunctionKey(5);
  ASSERT_TRUE(s->WaitForRowText(25, "Please enter Operator Number"));
  s->SendText("7");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("CAROL")) << s->ScreenText();
  s->SendText("wrong");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("PASSWORD REFUSED")) << s->ScreenText();
  s->SendText("k");
  ASSERT_TRUE(s->WaitUntil([&] {
    return s->Text(2, 71, 2) == " 5" &&
           s->ScreenText().find("PASSWORD REFUSED") == std::string::npos;
  })) << s->ScreenText();
  EXPECT_TRUE(WaitForMainScreen(*s));
  EXPECT_EQ(s->Row(25).find("Please enter Operator Number"), std::string::npos);
  // 3 comes back by number alone: no password is asked.
  s->SendFunctionKey(5);
  ASSERT_TRUE(s->WaitForRowText(25, "Please enter Operator Number"));
  s->SendText("3");
  s->SendEnter();
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(2, 71, 2) == " 3"; })) << s->ScreenText();
  EXPECT_EQ(s->ScreenText().find("Enter your password:"), std::string::npos);
  Leave(*s);
}

TEST_F(PosEndToEndTest, NumbersThatNameNoOperatorAreAskedAgain) {
  auto s = Start();
  ASSERT_TRUE(s->WaitForRowText(25, "Please enter Operator Number"));
  for (const char* typed : {"4", "9", "-5"}) {
    SCOPED_TRACE(typed);
    s->SendText(typed);
    if (std::string(typed).size() < 2) s->SendEnter();
    // The field is asked again: the prompt stays and the number field is cleared by the next
    // request (the typed text is overwritten as the new number is typed).
    ASSERT_TRUE(s->WaitForQuiet());
    EXPECT_NE(s->Row(25).find("Please enter Operator Number"), std::string::npos)
        << s->ScreenText();
    EXPECT_EQ(s->ScreenText().find("Enter your password:"), std::string::npos);
  }
  SignOn(*s, "3", "abc");
  EXPECT_TRUE(WaitForMainScreen(*s));
  Leave(*s);
}

TEST_F(PosEndToEndTest, StrayExtendedKeysTypeNothingIntoTheOperatorNumberOrPassword) {
  auto s = Start();
  ASSERT_TRUE(s->WaitForRowText(25, "Please enter Operator Number"));
  s->SendFunctionKey(9);
  s->SendFunctionKey(10);
  s->SendHome();
  s->SendFunctionKey(2, true);
  s->SendText("3");
  ASSERT_TRUE(s->WaitForQuiet());
  EXPECT_EQ(s->Text(2, 71, 3), "3  ") << "no scan code shown as a letter";
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("Enter your password:")) << s->ScreenText();
  s->SendText("a");
  s->SendFunctionKey(1);
  s->SendUp();
  s->SendText("bc");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("PASSWORD ACCEPTED")) << s->ScreenText();
  s->SendText("k");
  ASSERT_TRUE(WaitForMainScreen(*s)) << s->ScreenText();
  Leave(*s);
}

TEST_F(PosEndToEndTest, SignOffAsksForAnOperatorAgain) {
  auto s = StartSignedOn();
  ASSERT_TRUE(WaitForMainScreen(*s));
  s->SendFunctionKey(5, true);
  ASSERT_TRUE(s->WaitForRowText(25, "Please enter Operator Number - "));
  s->SendText("3");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForRowText(25, "Please enter Operator Number")) << s->ScreenText();
  // 3 is signed off: the password is asked again.
  SignOn(*s, "3", "abc");
  Leave(*s);
}

TEST_F(PosEndToEndTest, EndTogglesThePanelAndHelpReturnsOnEsc) {
  auto s = StartSignedOn();
  ASSERT_TRUE(WaitForMainScreen(*s));
  s->SendEnd();
  ASSERT_TRUE(s->WaitForText("ALTKEY KEYS")) << s->ScreenText();
  s->SendEnd();
  ASSERT_TRUE(s->WaitForText("POSBAR KEYS")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForRowText(12, "DISPLAY ONE"));
  EXPECT_EQ(s->Text(12, 14, 11), "DISPLAY ONE");
  EXPECT_EQ(s->Text(13, 14, 11), "DISPLAY TWO");
  EXPECT_EQ(s->Text(14, 14, 13), "DISPLAY THREE");
  EXPECT_EQ(s->Text(15, 14, 12), "DISPLAY FOUR");
  s->SendFunctionKey(1, true);
  ASSERT_TRUE(s->WaitForText("HELP SCREEN ONE")) << s->ScreenText();
  s->SendText("a");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForQuiet());
  EXPECT_NE(s->ScreenText().find("HELP SCREEN ONE"), std::string::npos);
  s->SendEsc();
  ASSERT_TRUE(s->WaitForText("VELP STATION")) << s->ScreenText();
  EXPECT_EQ(s->Text(12, 14, 11), "DISPLAY ONE");
  Leave(*s);
}

TEST_F(PosEndToEndTest, FloorPlanTablePromptAndBanner) {
  auto s = StartSignedOn();
  ASSERT_TRUE(WaitForMainScreen(*s));
  s->SendHome();
  ASSERT_TRUE(s->WaitForText("FLOOR PLAN")) << s->ScreenText();
  ASSERT_TRUE(s->WaitForRowText(25, "Active Operators - 3"));
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(8, 10, 2) == " 3"; }));
  PtyCell open = s->Cell(5, 21);
  EXPECT_EQ(open.text, "2");
  EXPECT_TRUE(open.blink);
  EXPECT_TRUE(open.fg == 11 || (open.fg == 3 && open.bold)) << open.fg;  // yellow
  PtyCell printed = s->Cell(8, 11);
  EXPECT_EQ(printed.text, "3");
  EXPECT_TRUE(printed.blink);
  EXPECT_EQ(printed.fg, 1);  // red
  EXPECT_EQ(s->Text(8, 20, 2), "  ") << "an X table is not drawn";

  struct Bad {
    const char* name;
    std::string typed;
    bool enter;
  };
  const Bad bad[] = {{"Enter alone", "", true},
                     {"zero", "0", true},
                     {"a fraction", "1.5", false},
                     {"an X table", "4", true}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    s->SendText(b.typed);
    if (b.enter) s->SendEnter();
    ASSERT_TRUE(s->WaitForRowText(25, "Bad Choice - Try Again")) << s->ScreenText();
    ASSERT_TRUE(s->WaitForQuiet());
    // Refused: the floor plan stays and no banner is shown.
    EXPECT_EQ(s->Text(1, 1, 10), "FLOOR PLAN");
    EXPECT_EQ(s->ScreenText().find("Adding to Tab"), std::string::npos);
  }
  s->SendText("2");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForRowText(2, "Adding to Tab  2")) << s->ScreenText();
  EXPECT_EQ(s->Text(2, 7, 33), "   Adding to Tab  2              ");
  EXPECT_EQ(s->Cell(2, 10).fg, 9) << "light red";
  EXPECT_TRUE(s->WaitForText("VELP STATION"));
  EXPECT_EQ(s->Row(25).find("Bad Choice"), std::string::npos);
  Leave(*s);
}

TEST_F(PosEndToEndTest, TabNumberEntryAndEsc) {
  auto s = StartSignedOn();
  ASSERT_TRUE(WaitForMainScreen(*s));
  s->SendFunctionKey(10);
  ASSERT_TRUE(s->WaitForRowText(25, "Enter Tab Number")) << s->ScreenText();
  EXPECT_EQ(s->Cell(25, 3).fg, 1) << "red";
  EXPECT_EQ(s->Text(1, 1, 12), "VELP STATION") << "no floor plan";
  s->SendEsc();
  ASSERT_TRUE(s->WaitUntil([&] {
    return s->Row(25).find("Enter Tab Number") == std::string::npos;
  })) << s->ScreenText();
  EXPECT_EQ(s->ScreenText().find("Adding to Tab"), std::string::npos);
  s->SendFunctionKey(10);
  ASSERT_TRUE(s->WaitForRowText(25, "Enter Tab Number"));
  s->SendText("6");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForRowText(2, "Adding to Tab  6")) << s->ScreenText();
  Leave(*s);
}

TEST_F(PosEndToEndTest, EnterWithoutLinesOpensTheDrawer) {
  auto s = StartSignedOn();
  ASSERT_TRUE(WaitForMainScreen(*s));
  s->SendEnter();
  ASSERT_TRUE(s->WaitUntil([&] { return site.ReadFile(TestSite::kDrawerSpool).size() >= 4; }))
      << s->ScreenText();
  EXPECT_EQ(site.ReadFile(TestSite::kDrawerSpool), std::string("\x07\x07\r\n"));
  EXPECT_EQ(s->Text(2, 71, 2), " 3");
  Leave(*s);
}

// stat.dat held by another station: the station shows "Tab in use" and tries again, as long as
// the file stays held, and goes on once it is let go.
TEST_F(PosEndToEndTest, HeldStatusFileWaitsUntilReleased) {
  auto held =
      std::make_unique<RecordFile>(RecordFile::Open(site.Path("stat.dat"), 15, {.write = true}));
  auto s = Start();
  ASSERT_TRUE(s->WaitForRowText(25, "Tab in use..... Please Wait")) << s->ScreenText();
  EXPECT_EQ(s->Cell(25, 3).fg, 1) << "red";
  testing::CloseWatch tries(site.Path("stat.dat"));
  ASSERT_TRUE(tries.WaitForCloses(2)) << "the station tried the held file twice more";
  ASSERT_FALSE(s->exited());
  held.reset();
  ASSERT_TRUE(s->WaitForRowText(25, "Please enter Operator Number")) << s->ScreenText();
  EXPECT_EQ(s->Row(25).find("Tab in use"), std::string::npos);
  SignOn(*s, "3", "abc");
  Leave(*s);
}

TEST_F(PosEndToEndTest, MissingIndexEndsWithTheGeneralErrorMessage) {
  site.RemoveFile("Index.dat");
  // stderr goes to the terminal as on a station, and is copied to the session's stderr file.
  // The Linux console has no alternate screen, so the line is left where the station ended:
  // on row 25, where its message stood.
  PtySession s(
      {"/bin/bash", "-o", "pipefail", "-c",
       "{ \"$0\" velppos 2>&1 1>&3 3>&- | tee /dev/tty >&2; } 3>&1",
       std::string(VELP_BIN_DIR) + "/velparse"},
      PtyOptions{
          .working_dir = site.dir(), .env = {"VELP_SUPPORT_PHONE=555-0100"}, .term = "linux"});
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("VELP TITLE SCREEN")) << s.ScreenText();
  s.SendText("x");
  const std::string message = "General Error #  53 -  Contact Tech Support: 555-0100.";
  EXPECT_NE(s.WaitExit(), 0);
  s.Pump();
  // Printed from row 25; the file it names takes it onto a second row, and its line end
  // scrolls it up.
  EXPECT_NE((s.Row(23) + s.Row(24) + s.Row(25)).find(message), std::string::npos) << s.ScreenText();
  EXPECT_NE(s.Stderr().find("velppos: " + message), std::string::npos) << s.Stderr();
}

}  // namespace
}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM
