// Item entry end to end: `velparse velppos` under faketime (14:05) on a pseudo-terminal in the
// entry test site, keys typed as a person types them, the screen read back and the tape and
// tab files compared byte for byte.
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/pos_entry_site.h"
#include "tests/pos_station_session.h"
#include "tests/pos_test_site.h"
#include "tests/pty_harness.h"

namespace velp::pos_test {
namespace {

// Runs the real station program on a pseudo-terminal and follows two sales, one direct and one on
// a table, from the keys to the bytes on disk. The program runs beside the test, so each step
// waits for its result on the screen before the test reads a file or types on. Both tests void
// their sale with Esc and then expect the station to exit with status 0.
const std::string kTapeFile = std::string("tapes/") + TestSite::kTapeName;

class PosEntryEndToEndTest : public ::testing::Test {
 protected:
  PosEntryEndToEndTest() { WriteEntryProducts(site); }

  // Starts the station at 14:05 and signs operator 3 on.
  std::unique_ptr<PtySession> StartSignedOn() {
    // The leading @ makes the faked clock start at 14:05:00 and run on, so a stamp of 1405 is
    // right only for lines rung within the first minute. TZ=UTC keeps the host's time zone out of
    // it.
    return StartSignedOnStation(
        site, {.env = {"TZ=UTC", "VELP_DEVICE_TIMEOUT=2"}, .faketime = "@2026-12-23 14:05:00"},
        "HOME PAGE");
  }

  // Polls until the text stands at that place and returns false if it never does. Only as many
  // columns as the text has are compared.
  bool ShowsAt(PtySession& s, int row, int col, const std::string& text) {
    return s.WaitUntil([&] { return s.Text(row, col, static_cast<int>(text.size())) == text; });
  }

  std::string TapeRecord(long n) { return RecordAt(site.ReadFile(kTapeFile), n); }
  std::string Tab1() { return site.ReadFile("PROD/tab1.chk"); }

  TestSite site;
};

TEST_F(PosEntryEndToEndTest, ADirectSaleRingsCorrectsAndShoots) {
  auto s = StartSignedOn();
  s->SendText("3a");
  ASSERT_TRUE(ShowsAt(*s, 8, 6, "  3 Pint")) << s->ScreenText();
  EXPECT_TRUE(ShowsAt(*s, 8, 66, "    4.77")) << s->ScreenText();
  EXPECT_EQ(TapeRecord(2), ProductLineBytes({.line_class = "B",
                                             .key_index = 1,
                                             .quantity = 3,
                                             .price = " 4.5",
                                             .tax = " .27",
                                             .amount = " 4.77",
                                             .description = "Pint",
                                             .reference_number = "101",
                                             .reference_flag = "R",
                                             .reference_codes = "010100"}));

  // Beer at 3.00 plus 1.50 for the shot is 4.50, with tax .27 it is 4.77, and the pints before it
  // bring the total to 9.54.
  s->SendText("b`");
  ASSERT_TRUE(ShowsAt(*s, 8, 10, "Beer               S")) << s->ScreenText();
  EXPECT_TRUE(ShowsAt(*s, 8, 66, "    9.54")) << s->ScreenText();
  EXPECT_EQ(TapeRecord(3).substr(16, 24), " 4.5     .27     4.77   ");
  EXPECT_EQ(TapeRecord(3).substr(89, 8), "SHOT  06");

  s->SendFunctionKey(8);
  ASSERT_TRUE(ShowsAt(*s, 8, 10, "CANCELLED ITEM")) << s->ScreenText();
  EXPECT_TRUE(ShowsAt(*s, 8, 66, "    4.77")) << s->ScreenText();
  EXPECT_EQ(TapeRecord(3).substr(7, 1), "Z");

  s->SendEsc();
  // Esc is also the first byte of longer key sequences on a terminal, so the next key is held back
  // until the screen shows that the void was carried out.
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(8, 10, 14) != "CANCELLED ITEM"; }));
  s->SendText("g");
  ASSERT_TRUE(ShowsAt(*s, 8, 10, "Water")) << s->ScreenText();
  EXPECT_EQ(TapeRecord(2).substr(60, 5), "Water") << "Esc moved the tape back";
  s->SendEsc();
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(8, 10, 5) != "Water"; }));
  s->SendFunctionKey(2, true);
  EXPECT_EQ(s->WaitExit(), 0);
}

TEST_F(PosEntryEndToEndTest, AFoodItemWithAModifierOnATable) {
  auto s = StartSignedOn();
  s->SendFunctionKey(10);
  ASSERT_TRUE(s->WaitForRowText(25, "Enter Tab Number")) << s->ScreenText();
  s->SendText("1");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("Adding to Tab  1")) << s->ScreenText();
  // This rings the burger and opens its modifier page. The wait matters because the same a key
  // means Pint on the home page and Cheese on this one.
  s->SendText("d");
  ASSERT_TRUE(s->WaitForText("FOOD MODS")) << s->ScreenText();
  s->SendText("a");
  ASSERT_TRUE(ShowsAt(*s, 8, 10, "Cheese")) << s->ScreenText();
  s->SendText("+");
  ASSERT_TRUE(s->WaitForText("HOME PAGE")) << s->ScreenText();
  const std::string tab = Tab1();
  // Header, burger and cheese, 108 bytes each. The header's numbers are two bytes, low byte first.
  // The cheese adds its .50 to the burger's own record, 5.00 to 5.50.
  ASSERT_EQ(tab.size(), 3 * 108u);
  EXPECT_EQ(tab.substr(8, 2), std::string("\x04\x00", 2)) << "next free record 4";
  EXPECT_EQ(tab.substr(5, 2), std::string("\x03\x00", 2)) << "operator 3";
  EXPECT_EQ(RecordAt(tab, 2).substr(16, 24), " 5.5     .33     5.83   ");
  EXPECT_EQ(RecordAt(tab, 3).substr(60, 6), "Cheese");
  EXPECT_EQ(RecordAt(tab, 3).substr(85, 4), "COND");
  EXPECT_EQ(RecordAt(tab, 3).substr(0, 5), "1405p");

  s->SendEsc();
  ASSERT_TRUE(s->WaitUntil([&] {
    return s->ScreenText().find("Adding to Tab") == std::string::npos;
  })) << s->ScreenText();
  EXPECT_EQ(Tab1().substr(8, 2), std::string("\x02\x00", 2)) << "Esc voided the tab's lines";
  s->SendFunctionKey(2, true);
  EXPECT_EQ(s->WaitExit(), 0);
}

}  // namespace
}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM
