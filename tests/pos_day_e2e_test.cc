// The business day end to end: `velparse velppos` under faketime on a pseudo-terminal in the
// test site, the utility menu and the day's shifted keys typed as a person types them, the
// screen read back and the tape, stat.dat and the printer spool compared byte for byte.
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "shared/base/setup_block.h"
#include "shared/base/sha256.h"
#include "shared/records/tape.h"
#include "tests/pos_station_session.h"
#include "tests/pos_test_site.h"
#include "tests/pty_harness.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

using namespace std::string_literals;

std::string Stat(const std::string& name, int count, int check) {
  std::string s = name;
  for (int v : {count, check}) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
  }
  return s;
}

class PosDayEndToEndTest : public ::testing::Test {
 protected:
  // Makes `tape` the current tape of the site (an empty new tape, stat.dat naming it).
  void CurrentTape(const std::string& tape) {
    InitialiseTape(site.Path("tapes/" + tape));
    testing::WriteFileBytes(site.Path("stat.dat"), Stat(tape, 1, 5));
  }

  // Starts the station with the clock at `when` (local time, running on) and signs 3 on.
  std::unique_ptr<PtySession> StartAt(const std::string& when) {
    return StartSignedOnStation(
        site,
        {.env = {"TZ=UTC", "VELP_DEVICE_TIMEOUT=2", "VELP_SUPPORT_PHONE=555-0100"},
         .faketime = "@" + when},
        "Press SHIFT+F1 for help");
  }

  // F9, 1: the drawer-opening window, up once it shows the new tape's name.
  void OpenWindow(PtySession& s, const std::string& new_tape) {
    s.SendFunctionKey(9);
    s.SendText("1");
    ASSERT_TRUE(s.WaitUntil([&] { return s.Text(15, 63, 11) == new_tape; })) << s.ScreenText();
  }

  void Exit(PtySession& s) {
    s.SendFunctionKey(2, true);
    EXPECT_EQ(s.WaitExit(), 0);
  }

  TestSite site;
};

TEST_F(PosDayEndToEndTest, TapesAreNamedByTheBusinessDate) {
  struct Row {
    const char* when;
    const char* current;
    const char* next;
    const char* time_shown;
  } rows[] = {
      {"2026-12-24 13:05:00", "a122326.TAP", "a122426.TAP", "01:05"},   // a date of its own
      {"2026-12-23 22:15:00", "a122326.TAP", "b122326.TAP", " 10:15"},  // the same date
      {"1996-03-15 03:30:00", "c031496.TAP", "d031496.TAP", "03:30"},   // before five
      {"1996-03-15 05:00:00", "c031496.TAP", "a031596.TAP", "05:00"},   // five takes the day
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.when);
    CurrentTape(row.current);
    auto s = StartAt(row.when);
    OpenWindow(*s, row.next);
    EXPECT_EQ(s->Text(14, 63, 11), row.current);
    EXPECT_EQ(s->Text(17, 47, 6).substr(0, std::string(row.time_shown).size()), row.time_shown);
    s->SendText("y");
    ASSERT_TRUE(s->WaitUntil([&] { return site.ReadFile("stat.dat") == Stat(row.next, 1, 1); }))
        << s->ScreenText();
    EXPECT_EQ(site.ReadFile(std::string("tapes/") + row.next).size(), 54000u);
    Exit(*s);
  }
}

TEST_F(PosDayEndToEndTest, ADayOpeningSaleCashOutOverringAndZOut) {
  auto s = StartAt("2026-12-23 19:45:00");
  // Open the drawer with a starting cash of 12.5.
  OpenWindow(*s, "b122326.TAP");
  s->SendText("a12.5");
  s->SendEnter();
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(18, 67, 7) == "  12.50"; })) << s->ScreenText();
  s->SendText("y");
  ASSERT_TRUE(s->WaitUntil([&] { return site.ReadFile("stat.dat") == Stat("b122326.TAP", 1, 1); }));
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(2, 58, 4) == "   1"; })) << s->ScreenText();
  EXPECT_EQ(site.ReadFile("tapes/b122326.TAP").substr(32, 8), " 12.5   ");

  // A cash sale of 12.50 (a special price), ended with Enter: 10 is too little, 20 gives 7.50.
  s->SendFunctionKey(7);
  s->SendText("12.5");
  s->SendEnter();
  ASSERT_TRUE(s->WaitUntil([&] { return site.ReadFile("stat.dat") == Stat("b122326.TAP", 2, 1); }));
  s->SendEnter();
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(8, 58, 6) == " 12.50"; })) << s->ScreenText();
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(2, 58, 4) == "   2"; })) << s->ScreenText();
  EXPECT_EQ(site.ReadFile("stat.dat"), Stat("b122326.TAP", 2, 2));
  s->SendText("10");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForQuiet());
  EXPECT_EQ(s->Text(12, 58, 7), std::string(7, ' ')) << "too little is asked again";
  s->SendText("20");
  s->SendEnter();
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(15, 58, 9) == "     7.50"; })) << s->ScreenText();
  s->SendEsc();
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(15, 58, 9) != "     7.50"; })) << s->ScreenText();

  // Cash out 20 with a reason longer than 20 characters; "Y" does nothing, "y" writes.
  s->SendFunctionKey(9);
  s->SendText("320");
  s->SendEnter();
  s->SendText("Float for the bar till today");
  s->SendEnter();
  s->SendText("Y");
  ASSERT_TRUE(s->WaitForQuiet());
  EXPECT_EQ(site.ReadFile("stat.dat"), Stat("b122326.TAP", 2, 2));
  s->SendText("y");
  ASSERT_TRUE(s->WaitUntil([&] { return site.ReadFile("stat.dat") == Stat("b122326.TAP", 3, 2); }));
  const std::string cash_out = site.ReadFile("tapes/b122326.TAP").substr(2 * 108, 108);
  EXPECT_EQ(cash_out.substr(7, 1), "C");
  EXPECT_EQ(cash_out.substr(32, 48), " 20     Float for the bar tiCash Out Drawer     ");
  EXPECT_EQ(cash_out.substr(95, 5), "  \x02\x00 "s) << "blank line code and patron, check 2";
  EXPECT_EQ(site.ReadFile(TestSite::kDrawerSpool), "\x07\x07\r\n\x07\x07\r\n");

  // The Z-out before and after an overring of 12.5.
  s->SendFunctionKey(10, true);
  ASSERT_TRUE(s->WaitForRowText(25, "Type P to print Z-out information.")) << s->ScreenText();
  EXPECT_EQ(s->Text(8, 66, 9), "    32.50");
  s->SendText("x");
  ASSERT_TRUE(s->WaitUntil([&] { return s->Row(25).find("Type P") == std::string::npos; }));
  s->SendFunctionKey(9);
  s->SendText("912.5");
  s->SendEnter();
  s->SendText("rang twice");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForQuiet());  // the confirmation takes only keys typed once it shows
  s->SendText("y");
  ASSERT_TRUE(s->WaitUntil([&] { return site.ReadFile("stat.dat") == Stat("b122326.TAP", 4, 2); }));
  s->SendFunctionKey(10, true);
  ASSERT_TRUE(s->WaitForRowText(25, "Type P to print Z-out information.")) << s->ScreenText();
  EXPECT_EQ(s->Text(8, 66, 9), "    20.00");
  s->SendText("p");
  ASSERT_TRUE(s->WaitUntil([&] { return site.ReadFile("CHECK.SPL").size() >= 13 * 2; }));
  ASSERT_TRUE(s->WaitForQuiet());
  const std::string spool = site.ReadFile("CHECK.SPL");
  EXPECT_EQ(spool.substr(0, 44), "Z-out at BAR1\r\n \r\nDate     -      12-23-26\r\n");
  EXPECT_EQ(spool.substr(44, 20), "Time     -      19:4");
  // After its own lines: the drawer's cash (12.50 opening + 12.50 cash sale - 20 cash out -
  // 12.50 overring) and the journal's last record, the Z-out's own, with its chain value.
  const std::string journal = site.ReadFile("tapes/b122326.JNL");
  ASSERT_EQ(journal.size() % 256, 0u);
  const std::string last = journal.substr(journal.size() - 256);
  const uint32_t sequence = static_cast<uint8_t>(last[0]) | static_cast<uint8_t>(last[1]) << 8;
  const std::string anchor =
      std::to_string(sequence) + ":" +
      HexText(std::span(reinterpret_cast<const uint8_t*>(last.data()) + 224, 32)).substr(0, 16);
  EXPECT_EQ(spool.substr(spool.find("Operator")),
            "Operator -             3\r\nCash     -         20.00\r\n"
            "Tape     -   B122326.TAP\r\nDrawer   -         -7.50\r\nJournal  -      " +
                anchor + "\r\n \r\n \r\n \r\n \r\n \r\n \r\n");
  Exit(*s);
  const testing::RunResult listing = testing::RunProgram(
      std::string(VELP_BIN_DIR) + "/velpreport", {"--journal", "tapes/b122326.TAP"}, site.dir());
  // Every event of the day, as the owner reads it: who, what, the check and the figures.
  std::vector<std::string> events;
  for (size_t at = listing.out.find('\n'); at != std::string::npos;) {
    const size_t end = listing.out.find('\n', at + 1);
    if (end == std::string::npos) break;
    const std::string line = listing.out.substr(at + 1, end - at - 1);
    events.push_back(line.substr(line.find("BAR1")));
    at = end;
  }
  const std::vector<std::string> expected = {
      "BAR1     op  3 tape_opened                          cash 12.50 tape b122326.TAP",
      "BAR1     op  3 special         check     1          price 12.50 special 12.50 qty 1 "
      "item Special Price",
      "BAR1     op  3 cash_sale       check     1          due 12.50 tender CASH",
      "BAR1     op  3 drawer          check     1          reason sale",
      "BAR1     op  3 cash_change     check     1          due 12.50 given 20.00 change 7.50",
      "BAR1     op  3 cash_out        check     2          amount 20.00 reason Float for the "
      "bar till today",
      "BAR1     op  3 drawer          check     2          reason cash_out",
      "BAR1     op  3 z_out           check     2          total 32.50",
      "BAR1     op  3 overring        check     2          amount -12.50 reason rang twice",
      "BAR1     op  3 drawer          check     2          reason overring",
      "BAR1     op  3 z_out           check     2          total 20.00",
  };
  EXPECT_EQ(events, expected) << listing.out << listing.err;
  const testing::RunResult verified =
      testing::RunProgram(std::string(VELP_BIN_DIR) + "/velpreport",
                          {"--verify", "--anchor", anchor, "tapes/b122326.TAP"}, site.dir());
  EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
}

TEST_F(PosDayEndToEndTest, KeysTypedPastTheCashOutReasonNeitherConfirmNorRing) {
  auto s = StartAt("2026-12-23 19:45:00");
  s->SendFunctionKey(9);
  s->SendText("3");
  ASSERT_TRUE(s->WaitForQuiet());
  // In one write: the amount, a reason that fills its 30 characters, then "yes" and "a" (an
  // item key) typed on past the field.
  s->SendBytes("20\r" + std::string("Float for the bar till tonight") + "yesa");
  ASSERT_TRUE(s->WaitForQuiet());
  EXPECT_EQ(site.ReadFile("stat.dat"), Stat("a122326.TAP", 1, 1)) << "nothing recorded";
  EXPECT_EQ(site.ReadFile(TestSite::kDrawerSpool), "");
  s->SendText("y");
  ASSERT_TRUE(s->WaitUntil([&] { return site.ReadFile("stat.dat") == Stat("a122326.TAP", 2, 1); }))
      << s->ScreenText();
  EXPECT_EQ(site.ReadFile("tapes/a122326.TAP").substr(108 + 32, 28),
            " 20     Float for the bar ti");
  ASSERT_TRUE(s->WaitForQuiet());
  EXPECT_EQ(site.ReadFile("stat.dat"), Stat("a122326.TAP", 2, 1)) << "no item rung";
  Exit(*s);
}

TEST_F(PosDayEndToEndTest, ACancelledLineCountsNeitherInTheSaleNorInTheZOut) {
  auto s = StartAt("2026-12-23 19:45:00");
  // Two beers of 3.50, the second cancelled with F8: the customer pays for one.
  s->SendText("aa");
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(8, 66, 8) == "    7.00"; })) << s->ScreenText();
  s->SendFunctionKey(8);
  ASSERT_TRUE(s->WaitForText("CANCELLED ITEM")) << s->ScreenText();
  s->SendEnter();
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(8, 58, 6) == "  3.50"; })) << s->ScreenText();
  s->SendEsc();
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(8, 58, 6) != "  3.50"; })) << s->ScreenText();
  EXPECT_EQ(site.ReadFile("tapes/a122326.TAP").substr(2 * 108 + 7, 1), "Z");

  s->SendFunctionKey(10, true);
  ASSERT_TRUE(s->WaitForRowText(25, "Type P to print Z-out information.")) << s->ScreenText();
  EXPECT_EQ(s->Text(8, 66, 9), "     3.50");
  s->SendText("x");
  ASSERT_TRUE(s->WaitUntil([&] { return s->Row(25).find("Type P") == std::string::npos; }));
  Exit(*s);
}

TEST_F(PosDayEndToEndTest, StatusLinePriceLevelLockAndAccess) {
  auto s = StartAt("2026-12-23 19:45:00");
  // Price level "3" is level 2, shown as 3 on the status line with the four-digit year.
  s->SendFunctionKey(9);
  s->SendText("6");
  ASSERT_TRUE(s->WaitForQuiet());  // the price level is asked once the window shows
  s->SendText("3");
  ASSERT_TRUE(s->WaitForQuiet());
  s->SendFunctionKey(3, true);
  ASSERT_TRUE(s->WaitForRowText(25, "Hit ESC")) << s->ScreenText();
  EXPECT_NE(s->Row(25).find("Date - 12-23-2026  Time - 19:4"), std::string::npos) << s->Row(25);
  EXPECT_NE(s->Row(25).find("Tape - a122326.TAP  Price 3     Hit ESC"), std::string::npos);
  s->SendText("x");
  ASSERT_TRUE(s->WaitForQuiet());
  EXPECT_NE(s->Row(25).find("Hit ESC"), std::string::npos) << "only Esc clears the line";
  s->SendEsc();
  ASSERT_TRUE(s->WaitUntil([&] { return s->Row(25).find("Hit ESC") == std::string::npos; }));

  // Shift+F6 with Network Tables "N" and Shift+F9 locking the drawer.
  s->SendFunctionKey(6, true);
  s->SendFunctionKey(9, true);
  ASSERT_TRUE(s->WaitForText("CASH DRAWER LOCKED")) << s->ScreenText();
  s->SendEsc();
  ASSERT_TRUE(s->WaitForRowText(25, "Please enter Operator Number")) << s->ScreenText();

  // Carol (level 2) gets the cash out but not the drawer opening.
  s->SendText("7");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("Enter your password:")) << s->ScreenText();
  s->SendText("zzz");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("PASSWORD ")) << s->ScreenText();
  s->SendText("k");
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(2, 71, 2) == " 7"; })) << s->ScreenText();
  s->SendFunctionKey(9);
  s->SendText("1");
  ASSERT_TRUE(s->WaitForQuiet());
  EXPECT_NE(s->Text(15, 63, 11), "b122326.TAP") << "no drawer-opening window";
  s->SendFunctionKey(9);
  s->SendText("35");
  s->SendEnter();
  s->SendText("tips");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForQuiet());
  s->SendText("y");
  ASSERT_TRUE(s->WaitUntil([&] { return site.ReadFile("stat.dat") == Stat("a122326.TAP", 2, 1); }))
      << s->ScreenText();
  Exit(*s);
}

TEST_F(PosDayEndToEndTest, AfterTheDrawerLockTheOperatorSignsOnWithThePassword) {
  auto s = StartAt("2026-12-23 19:45:00");
  s->SendFunctionKey(9, true);
  ASSERT_TRUE(s->WaitForText("CASH DRAWER LOCKED")) << s->ScreenText();
  s->SendEsc();
  ASSERT_TRUE(s->WaitForRowText(25, "Please enter Operator Number")) << s->ScreenText();
  SignOn(*s, "3", "abc");  // waits for the password window
  Exit(*s);
}

TEST_F(PosDayEndToEndTest, OperatorMaintenanceRunsAndHandsTheTerminalBack) {
  auto s = StartAt("2026-12-23 19:45:00");
  s->SendFunctionKey(9);
  s->SendText("4");
  ASSERT_TRUE(s->WaitForText("OPERATOR MAINTENANCE")) << s->ScreenText();
  s->SendEsc();  // ends velpoper; the menu closes on the main screen as it was
  ASSERT_TRUE(s->WaitUntil([&] {
    return s->ScreenText().find("OPERATOR MAINTENANCE") == std::string::npos &&
           s->ScreenText().find("Loading Operator Routines") == std::string::npos &&
           s->Text(2, 58, 4) == "   1";
  })) << s->ScreenText();
  EXPECT_NE(s->ScreenText().find("Press SHIFT+F1 for help"), std::string::npos);
  Exit(*s);
}

TEST_F(PosDayEndToEndTest, DoitRunsWithTheFilesClosedAndTheStationStartsAgainFromStatDat) {
  // The site command moves the check number on; the station must read it afresh.
  testing::WriteExecutable(site.Path("DOIT"),
                           "#!/bin/sh\nprintf 'a122326.TAP\\001\\000\\052\\000' > stat.dat\n");
  auto s = StartAt("2026-12-23 19:45:00");
  s->SendFunctionKey(9);
  s->SendText("8");
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(2, 58, 4) == "  42"; })) << s->ScreenText();
  EXPECT_EQ(site.ReadFile("stat.dat"), Stat("a122326.TAP", 1, 42));
  EXPECT_EQ(s->Text(2, 71, 2), " 3") << "the operator stays signed on";
  Exit(*s);
}

TEST_F(PosDayEndToEndTest, AFullDiskDuringTheOpeningEndsWithTheGeneralErrorAndStatDatUnchanged) {
  // The Tape Path is a small file system of the station's own (a private mount namespace):
  // room for the current tape, not for a second one.
  if (std::system("unshare -rm true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "user namespaces are not available here";
  }
  std::filesystem::create_directory(site.Path("full"));
  SetupBlock block = site.setup();
  block.tape_path = "C:\\FULL\\";
  site.WriteSetup(block);
  const std::string stat = site.ReadFile("stat.dat");
  PtySession s({"unshare", "-rm", "sh", "-c",
                "mount -t tmpfs -o size=100k tmpfs full && cp tapes/a122326.TAP full/ && "
                "exec \"$0\" velppos",
                std::string(VELP_BIN_DIR) + "/velparse"},
               PtyOptions{.working_dir = site.dir(), .env = {"VELP_SUPPORT_PHONE=555-0100"}});
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("VELP TITLE SCREEN")) << s.ScreenText();
  s.SendText("x");
  ASSERT_TRUE(s.WaitForRowText(25, "Please enter Operator Number")) << s.ScreenText();
  s.SendText("3");
  s.SendEnter();
  ASSERT_TRUE(s.WaitForText("Enter your password:")) << s.ScreenText();
  s.SendText("abc");
  s.SendEnter();
  ASSERT_TRUE(s.WaitForText("PASSWORD ")) << s.ScreenText();
  s.SendText("k");
  ASSERT_TRUE(s.WaitForText("Press SHIFT+F1 for help")) << s.ScreenText();
  s.SendFunctionKey(9);
  s.SendText("1");
  ASSERT_TRUE(s.WaitUntil([&] { return s.Text(14, 63, 11) == "a122326.TAP"; })) << s.ScreenText();
  s.SendText("y");
  EXPECT_NE(s.WaitExit(), 0);
  s.Pump();
  // The message is printed again once the terminal is given back, with the file that failed.
  EXPECT_NE(s.Stderr().find("velppos: General Error #  61 -  Contact Tech Support: 555-0100. "
                            "(full/"),
            std::string::npos)
      << s.Stderr();
  EXPECT_EQ(site.ReadFile("stat.dat"), stat);
}

}  // namespace
}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM
