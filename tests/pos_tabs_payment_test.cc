// Enter on the tab screen: the PAYMENT window's keys and what closing the check writes: the
// register tape, the tab, stat.dat, the table file and the drawer, compared byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pos/tabs/tab_view.h"
#include "pos/tabscreen/tab_screen.h"
#include "shared/records/checkline_record.h"
#include "shared/records/status_record.h"
#include "shared/screen/windows.h"
#include "tests/pos_tabs_fixture.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

using R = CheckLineRecord;

// Runs the tab screen in-process on a scripted console, so no waiting is needed: Pay returns when
// the screen is left or the script runs out. left_ tells the two apart, and a script without a
// leaving key stops with the PAYMENT window still up, ready to be inspected. Tests then compare
// the screen, the files and the station's own state. A test may call Pay repeatedly; tab 2 is
// written afresh each time, while the station and its tape carry on.
class PosTabsPaymentTest : public PosTabScreenFixture {
 protected:
  // Tab 2 with `lines` shown (status "P"), Enter, then `keys` in the PAYMENT window.
  void Pay(const std::vector<CheckLineRecord>& lines, const std::vector<std::string>& keys) {
    ShowTab(lines, 'P');
    left_ = TabKeys(Join({{kEnterKey}, keys}));
  }
  StatusRecord StatFile() {
    // Only the first 15 bytes of the file are taken as the status record.
    StatusRecord s;
    const std::string bytes = site.ReadFile("stat.dat");
    std::copy(bytes.begin(), bytes.begin() + 15, s.bytes.begin());
    return s;
  }

  bool left_ = false;
};

// The Beer has class "Z", the class F8 gives a voided line, so the closing test also shows that
// voided lines reach the tape. An amount is price plus tax for the whole line, not for one unit: 3
// + .18 = 3.18 for two Pints.
const std::vector<CheckLineRecord> kLines = {
    MakeTabLine({.description = "Pint", .quantity = 2, .price = 3, .tax = .18f, .amount = 3.18f}),
    MakeTabLine({.description = "Beer", .line_class = "Z", .price = 3, .amount = 3}),
    MakeTabLine(
        {.description = "Burger", .line_class = "f", .price = 8.8f, .tax = .52f, .amount = 9.32f})};

TEST_F(PosTabsPaymentTest, QuickTendersAndTheAmountHandedOverShowTheChange) {
  // Running total 12.50: the amount handed over at row 21 and the change at row 22.
  struct Row {
    const char* name;
    std::string key;
    const char* handed_over;
    const char* change;
  } rows[] = {
      {"F3 is 20.00", F(3), "  20.00", "   7.50"},
      {"F9 has no amount: 0", F(9), "   0.00", " -12.50"},
      {"the Up arrow is no quick tender: nothing shows", ExtendedKey(scan::kUp), "       ",
       "       "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The script ends after the tender key, which leaves the figures on the screen: 20.00 - 12.50
    // = 7.50, and 0 - 12.50 = -12.50.
    Pay({MakeTabLine({.description = "Steak", .price = 12.5f, .amount = 12.5f})}, {row.key});
    EXPECT_EQ(Text(21, 69, 7), row.handed_over);
    EXPECT_EQ(Text(22, 69, 7), row.change);
  }
  Pay({MakeTabLine({.description = "Steak", .price = 12.5f, .amount = 12.5f})},
      Join({{"m"},
            Type("10"),
            {kEnterKey},
            {"T"},
            Type("2x"),
            {kEnterKey},
            {"M"},
            Type("ab"),
            {kEnterKey}}));
  // "2x" counts as its leading number, 2. This amount does not enter the change, which stays 0 -
  // 12.50 = -12.50.
  EXPECT_EQ(Text(20, 69, 7), "   2.00");
  EXPECT_EQ(Text(21, 69, 7), "   0.00") << "no number is 0";
  EXPECT_EQ(Text(22, 69, 7), " -12.50");
  EXPECT_FALSE(left_);
  // The header and the one Steak line, as ShowTab wrote them.
  EXPECT_EQ(Tab(2).size(), 2 * R::kSize) << "nothing is written before Enter";
}

TEST_F(PosTabsPaymentTest, AnAmountTypedAgainLeavesNothingOfAnOverflowBefore) {
  const std::vector<CheckLineRecord> steak = {
      MakeTabLine({.description = "Steak", .price = 12.5f, .amount = 12.5f})};
  Pay(steak, Join({{"M"}, Type("10"), {kEnterKey}}));
  // Columns 69 to 79 of both rows after a plain 10 are the reference. They reach beyond the
  // seven-column field, so remnants to its right would be noticed.
  const std::string alone = Text(21, 69, 11) + Text(22, 69, 11);
  EXPECT_EQ(alone.substr(0, 7), "  10.00");
  // 1234567 overflows "####.##"; what lies past the window, from column 77, stays.
  Pay(steak, Join({{"M"}, Type("1234567"), {"M"}, Type("10"), {kEnterKey}}));  // 7 end the field
  EXPECT_EQ(Text(21, 69, 11) + Text(22, 69, 11), alone);
}

TEST_F(PosTabsPaymentTest, TenderLettersHighlightTheNameReadFromTheScreen) {
  Pay(kLines, {"C"});
  // "C" selects M/C and not CASH, although both names contain the letter. The names stand at rows
  // 12 and 14 where kTabWindows drew them.
  EXPECT_EQ(Text(14, 53, 5), " M/C ");
  EXPECT_EQ(Attr(14, 53), MakeAttribute(15, 1));
  EXPECT_EQ(Attr(12, 53), MakeAttribute(7, 0)) << "the CASH text is put back as it was";
  EXPECT_EQ(Text(12, 53, 6), " CASH ");
}

TEST_F(PosTabsPaymentTest, EscLeavesEverythingAsItWas) {
  // Taken before Pay, so that the comparison spans the whole payment attempt.
  const std::string tape = Tape();
  Pay(kLines, {kEscKey});
  EXPECT_TRUE(left_);
  EXPECT_EQ(Tape(), tape);
  EXPECT_EQ(Status(2), 'P');
  // The next free record is still 5: the header and three lines.
  EXPECT_EQ(TabRecord(2, 1).Int(R::kProductPage), 5);
  EXPECT_EQ(Spool(TestSite::kDrawerSpool), "");
  EXPECT_EQ(st().entry.table(), 0);
}

TEST_F(PosTabsPaymentTest, ClosingCopiesEveryLineToTheTapeAndFreesTheTable) {
  Pay(kLines, {kEnterKey, "x", kEscKey});
  EXPECT_TRUE(left_);
  for (long r = 2; r <= 4; ++r) {
    SCOPED_TRACE(r);
    // Tape record r comes from kLines[r - 2], as record 1 is the tape's header.
    std::string expected = testing::RecordBytes(kLines[r - 2]);
    expected.replace(97, 2, std::string("\x01\0", 2));   // check number 1
    expected.replace(100, 2, std::string("\x02\0", 2));  // table 2
    EXPECT_EQ(TapeRecord(r), expected);
  }
  EXPECT_EQ(TapeCount(), 4);
  // The next check number must agree in three places: stat.dat, the station's memory and the
  // screen.
  EXPECT_EQ(StatFile().Int(StatusRecord::kCheckNumber), 2);
  EXPECT_EQ(st().tape.check_number(), 2);
  EXPECT_EQ(Text(2, 58, 4), "   2");
  EXPECT_EQ(TabRecord(2, 1).Int(R::kProductPage), 2) << "the tab is empty";
  EXPECT_EQ(TabRecord(2, 1).Int(R::kOperator), 3) << "its operator stays";
  EXPECT_EQ(Status(2), ' ');
  EXPECT_EQ(Spool(TestSite::kDrawerSpool), "\x07\x07\r\n");
  EXPECT_EQ(st().entry.table(), 0);
}

TEST_F(PosTabsPaymentTest, AnEmptyTabFreesTheTableAndKeepsTheCheckNumber) {
  Pay({}, {kEnterKey, kEscKey});
  EXPECT_TRUE(left_);
  // Without lines nothing is added to the tape, which keeps its header alone, and check number 1
  // is not used up. The table is freed and the drawer written to all the same.
  EXPECT_EQ(TapeCount(), 1);
  EXPECT_EQ(StatFile().Int(StatusRecord::kCheckNumber), 1);
  EXPECT_EQ(Status(2), ' ');
  EXPECT_EQ(Spool(TestSite::kDrawerSpool), "\x07\x07\r\n");
}

}  // namespace
}  // namespace velp::pos_test
