// The shifted keys of the business day: the Z-out (Shift+F10) with its printout, the register
// status line (Shift+F3), the drawer lock (Shift+F9), the network tables switch (Shift+F6) and
// the exit (Shift+F2).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pos/day/network_switch.h"
#include "pos/day/status_line.h"
#include "pos/day/z_out.h"
#include "pos/mainscreen/main_keys.h"
#include "pos/operators/signon.h"
#include "shared/io/recordfile.h"
#include "shared/records/table_record.h"
#include "tests/pos_day_fixture.h"

namespace velp::pos_test {
namespace {

using pos::Outcome;

class DayKeysTest : public DayFixture {
 protected:
  // Lines 2.. of the test tape with these amounts (decimal text), and stat.dat counting
  // `count` records. An amount after "Z:" is written on a cancelled line.
  void WriteLines(const std::vector<std::string>& amounts, int count) {
    st().tape.Close();
    InitialiseTape("tapes/a122326.TAP");
    RecordFile tape =
        RecordFile::Open("tapes/a122326.TAP", CheckLineRecord::kSize, {.write = true});
    for (size_t i = 0; i < amounts.size(); ++i) {
      CheckLineRecord r = CheckLineRecord::Initial();
      const bool cancelled = amounts[i].starts_with("Z:");
      if (cancelled) r.SetText(CheckLineRecord::kLineClass, "Z");
      r.SetText(CheckLineRecord::kAmount, cancelled ? amounts[i].substr(2) : amounts[i]);
      tape.Write(static_cast<long>(i) + 2, r.span());
    }
    tape.Close();
    // Start-up refuses a count past the tape; the Z-out is handed `count` itself.
    testing::WriteFileBytes(
        site.Path("stat.dat"),
        StatOf("a122326.TAP",
               std::min<long>(count, std::max<long>(kTapeRecords, amounts.size() + 1)), 4));
    StartSignedOn(3);
  }
  Outcome Key(const std::string& key, const std::vector<std::string>& then = {}) {
    return Press(Join({{key}, then}), [&] { return pos::Dispatch(st(), st().console.WaitKey()); });
  }
};

TEST_F(DayKeysTest, ZOutTotalsRecordsTwoToTheCount) {
  struct Row {
    std::vector<std::string> amounts;
    int count;
    double total;
  } rows[] = {
      {{}, 1, 0},                           // the opening record alone
      {{" 12.5", " 3", "-12.5"}, 4, 3},     // an overring lowers it
      {{" 12.5", " 3", "-12.5"}, 3, 15.5},  // the count decides, not the lines present
      {{" 7", "junk", " .25"}, 4, 7.25},    // no number is 0
      {{" 7"}, 30000, 7},                   // records past the end add nothing
      {{" 7", "Z: 3.71", " 1"}, 4, 8},      // a cancelled line counts no more
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.count);
    WriteLines(row.amounts, row.count);
    EXPECT_DOUBLE_EQ(pos::ZOutTotal(st(), row.count), row.total);
  }
}

TEST_F(DayKeysTest, ZOutSumsInDoublePrecisionSoCentsDoNotDrift) {
  // 20000 lines of one cent: a single-precision running sum ends cents away from 200.00.
  WriteLines(std::vector<std::string>(20000, " .01"), 20001);
  EXPECT_EQ(Key(ShiftF(10), {"x"}), Outcome::kRedraw);
  EXPECT_EQ(site.ReadFile("CHECK.SPL"), "");
  EXPECT_NEAR(pos::ZOutTotal(st(), 20001), 200.0, 1e-9);
  EXPECT_THROW(pos::ZOutReport(st()), ScriptEnded);  // the total is read back at its wait
  EXPECT_EQ(Text(8, 66, 9), "   200.00");
}

TEST_F(DayKeysTest, ZOutShowsTheTotalAndPrintsOnP) {
  WriteLines({" 40", "-12.5", " 100.25"}, 4);
  Keys({ShiftF(10)});
  EXPECT_THROW(pos::Dispatch(st(), st().console.WaitKey()), ScriptEnded);
  EXPECT_EQ(Text(8, 66, 9), "   127.75");
  EXPECT_EQ(Text(25, 3, 57), "Type P to print Z-out information. Any other key to exit.");
  EXPECT_EQ(StatBytes(), StatOf("a122326.TAP", 4, 4)) << "the Z-out changes no file";

  StartSignedOn(3);
  clock.Set({.year = 2026, .month = 12, .day = 24, .hour = 1, .minute = 5, .second = 9});
  for (const char* print : {"p", "P"}) {
    EXPECT_EQ(Key(ShiftF(10), {print}), Outcome::kRedraw);
  }
  const std::string printout =
      "Z-out at BAR1\r\n"
      " \r\n"
      "Date     -      12-24-26\r\n"
      "Time     -      01:05:09\r\n"
      "Operator -             3\r\n"
      "Cash     -        127.75\r\n"
      "Tape     -   A122326.TAP\r\n"
      "Drawer   -      none\r\n"  // a tape without a journal: its tenders are not known
      "Journal  -      none\r\n"
      " \r\n \r\n \r\n \r\n \r\n \r\n";
  EXPECT_EQ(site.ReadFile("CHECK.SPL"), printout + printout);
  EXPECT_EQ(Key(ShiftF(10), {kEscKey}), Outcome::kRedraw);
  EXPECT_EQ(site.ReadFile("CHECK.SPL"), printout + printout) << "Esc prints nothing";
}

TEST_F(DayKeysTest, StatusLineShowsTheFourDigitYearAndTheLevelFromOne) {
  clock.Set({.year = 2026, .month = 3, .day = 5, .hour = 21, .minute = 7, .second = 3});
  EXPECT_EQ(pos::StatusLineText(clock.Now(), "a122326.TAP", 0),
            "Date - 03-05-2026  Time - 21:07:03  Tape - a122326.TAP  Price 1     Hit ESC");
  EXPECT_EQ(pos::StatusLineText(clock.Now(), "a122326.TAP", 4).substr(54, 9), "  Price 5");
  // Keys other than Esc leave the line; Esc blanks it and the screen is not redrawn.
  st().loop.price_level = 2;
  Keys({ShiftF(3), "x", kEnterKey});
  EXPECT_THROW(pos::Dispatch(st(), st().console.WaitKey()), ScriptEnded);
  EXPECT_EQ(Text(25, 3, 75),
            "Date - 03-05-2026  Time - 21:07:03  Tape - a122326.TAP  Price 3     Hit ESC");
  StartSignedOn(3);
  const std::string row2 = Text(2, 1, 80);
  EXPECT_EQ(Key(ShiftF(3), {kEscKey}), Outcome::kStay);
  EXPECT_EQ(Text(25, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Text(2, 1, 80), row2);
}

TEST_F(DayKeysTest, DrawerLockTakesTheOperatorOffTheListSoThePasswordIsAskedAgain) {
  for (int n : {3, 7}) st().signed_on.list.Add(n);
  st().signed_on.current = 7;
  EXPECT_EQ(Key(ShiftF(9), {kEscKey}), Outcome::kRedraw);
  EXPECT_FALSE(st().signed_on.list.Contains(7));
  EXPECT_TRUE(st().signed_on.list.Contains(3)) << "the others stay signed on";
  // Carol's number alone no longer brings her back: her password is asked.
  Keys(Join({Type("zzz"), {kEnterKey, "k"}}));
  EXPECT_EQ(pos::SignOnNumber(st(), 7), pos::SignOnResult::kSignedOn);
  EXPECT_EQ(backend().keys_left(), 0u);
}

TEST_F(DayKeysTest, DrawerLockSignsTheOperatorOffOnlyWithAnEmptyEntry) {
  st().entry.SelectTable(2, "");
  EXPECT_EQ(Key(ShiftF(9)), Outcome::kStay);
  EXPECT_EQ(st().signed_on.current, 3);
  st().entry.Deselect();
  Keys({ShiftF(9), "x", kEnterKey});
  EXPECT_THROW(pos::Dispatch(st(), st().console.WaitKey()), ScriptEnded);
  EXPECT_EQ(Text(11, 6, 18), "CASH DRAWER LOCKED");
  EXPECT_EQ(Attr(11, 6), 0x84) << "flashing red";
  StartSignedOn(3);
  EXPECT_EQ(Key(ShiftF(9), {kEscKey}), Outcome::kRedraw);
  EXPECT_EQ(st().signed_on.current, 0);
  EXPECT_EQ(Text(11, 5, 24), std::string(24, ' '));
  // The redraw asks for an operator.
  Keys({kEscKey});
  pos::MainScreenRedraw(st());
  EXPECT_THROW(pos::EntryReset(st()), ScriptEnded);
  EXPECT_NE(Text(25, 1, 80).find("Please enter Operator Number"), std::string::npos);
}

TEST_F(DayKeysTest, NetworkSwitchFollowsTheSetupAndTheEntry) {
  EXPECT_EQ(Key(ShiftF(6)), Outcome::kStay);
  EXPECT_EQ(st().files.table_file, kTableFileName) << "Network Tables N changes nothing";
  EXPECT_EQ(st().files.tab_directory, "c:\\PROD\\");
  st().config.setup.network_tables = "Y";
  st().entry.AddLine({1, "Beer", 3.5f});
  EXPECT_EQ(Key(ShiftF(6)), Outcome::kStay);
  EXPECT_EQ(st().files.table_file, pos::kNetworkTableFile);
  EXPECT_EQ(st().files.tab_directory, pos::kNetworkTabDirectory);
  // The start-up from stat.dat (after the site command) sets them back.
  EXPECT_EQ(pos::StartFromStatus(st()), Outcome::kRedraw);
  EXPECT_EQ(st().files.table_file, kTableFileName);
  EXPECT_EQ(st().files.tab_directory, "c:\\PROD\\");
}

TEST_F(DayKeysTest, ExitEndsOnlyWithAnEmptyEntry) {
  st().entry.AddLine({1, "Beer", 3.5f});
  EXPECT_EQ(Key(ShiftF(2)), Outcome::kStay);
  EXPECT_TRUE(st().tape.is_open());
  st().entry.ClearLines();
  st().entry.SelectTable(2, "");  // a selected table does not hold it back
  EXPECT_EQ(Key(ShiftF(2)), Outcome::kEnd);
  EXPECT_FALSE(st().tape.is_open());
}

}  // namespace
}  // namespace velp::pos_test
