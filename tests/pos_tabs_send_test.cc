// Enter with a table selected: the kitchen ticket and the order printer lines, compared byte for
// byte with the spools, the sent markers and the table's status.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shared/records/checkline_record.h"
#include "shared/records/tab_file.h"
#include "tests/pos_tabs_fixture.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

using R = CheckLineRecord;

const std::string kHeader = std::string(" \r\nBAR1\r\n12-24-2026\r\n14:05:09\r\nTABLE     1\r\n") +
                            "Operator  3\r\nALICE" + std::string(25, ' ') + "\r\n \r\n";

std::string Food(const std::string& quantity, const std::string& name) {
  return quantity + testing::RecordBytes(MakeTabLine({.description = name})).substr(60, 20) +
         "\r\n\x1b"
         "5";
}
std::string Blank(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "\r\n";
  return out;
}

class PosTabsSendTest : public PosTabsFixture {};

TEST_F(PosTabsSendTest, FoodLinesPrintOnOneKitchenTicketOnce) {
  // Chips, Ketchup (a condiment under it), a Pint, two Chips; Enter sends.
  Ring(Join({SelectTable(1), {"c", "h", "a", "2", "c", kEnterKey}}));
  const std::string ticket = kHeader + Food(" 1 ", "Chips") +
                             Food(
                                 "   \x1b"
                                 "4",
                                 "Ketchup") +
                             Food(" 2 ", "Chips") + Blank(5) + Blank(10);
  EXPECT_EQ(Spool("KITCHEN.SPL"), ticket);
  EXPECT_EQ(Spool("ORDER.SPL"), "") << "waitress mode N prints no other line";
  EXPECT_EQ(TabRecord(1, 2).Text(R::kSent), "P     ");
  EXPECT_EQ(TabRecord(1, 3).Text(R::kSent), "P     ");
  EXPECT_EQ(TabRecord(1, 4).Text(R::kSent), "      ") << "the Pint stays unsent";
  EXPECT_EQ(TabRecord(1, 5).Text(R::kSent), "P     ");
  EXPECT_EQ(Status(1), 'a');
  EXPECT_EQ(st().entry.table(), 0);
  EXPECT_EQ(Text(2, 7, 26), std::string(14, ' ') + "THE TEST BAR") << "the main screen redrawn";

  // A second send prints nothing; one more food line prints alone on a ticket of its own.
  More(Join({SelectTable(1), {kEnterKey}}));
  EXPECT_EQ(Spool("KITCHEN.SPL"), ticket);
  More(Join({SelectTable(1), {"c", kEnterKey}}));
  EXPECT_EQ(Spool("KITCHEN.SPL"), ticket + kHeader + Food(" 1 ", "Chips") + Blank(7) + Blank(10));
}

TEST_F(PosTabsSendTest, TheBlankLinesFillEightRowsThenTen) {
  struct Case {
    int food_lines;
    int blanks;
  };
  for (const Case& c : {Case{8, 10}, Case{9, 10}, Case{16, 10}, Case{1, 17}}) {
    SCOPED_TRACE(c.food_lines);
    testing::WriteFileBytes(site.Path("KITCHEN.SPL"), "");
    std::vector<CheckLineRecord> lines(
        c.food_lines, MakeTabLine({.description = "Soup", .line_class = "F", .quantity = 2}));
    WriteTab(1, lines);
    Begin(site.setup());
    Ring(Join({SelectTable(1), {kEnterKey}}));
    std::string expected = kHeader;
    for (int i = 0; i < c.food_lines; ++i) expected += Food(" 2 ", "Soup");
    EXPECT_EQ(Spool("KITCHEN.SPL"), expected + Blank(c.blanks));
  }
}

TEST_F(PosTabsSendTest, WaitressModePrintsOtherLinesOnTheOrderPrinter) {
  SetupBlock block = site.setup();
  block.waitress_mode = "Y";
  WriteTab(1, {MakeTabLine({.description = "Pint", .quantity = 2, .price = 3, .amount = 3.18f}),
               MakeTabLine({.description = "Water", .line_class = "m", .quantity = 0}),
               MakeTabLine({.description = "Chips", .line_class = "f", .amount = 2.28f})});
  Begin(block);
  Ring(Join({SelectTable(1), {kEnterKey}}));
  const std::string pint =
      testing::RecordBytes(MakeTabLine({.description = "Pint"})).substr(60, 20);
  const std::string water =
      testing::RecordBytes(MakeTabLine({.description = "Water"})).substr(60, 20);
  EXPECT_EQ(Spool("ORDER.SPL"), "14:05:09  2  " + pint +
                                    "  1 \r\n\x1b"
                                    "5" +
                                    "\x1b"
                                    "414:05:09  0  " +
                                    water +
                                    "  1 \r\n\x1b"
                                    "5");
  EXPECT_EQ(Spool("KITCHEN.SPL"), kHeader + Food(" 1 ", "Chips") + Blank(7) + Blank(10));
  for (long r = 2; r <= 4; ++r) EXPECT_EQ(TabRecord(1, r).Text(R::kSent), "P     ") << r;
}

TEST_F(PosTabsSendTest, ATabWithoutLinesFreesTheTable) {
  SetStatus(1, 'a');
  Ring(Join({SelectTable(1), {kEnterKey}}));
  EXPECT_EQ(Status(1), ' ');
  EXPECT_EQ(st().entry.table(), 0);
  EXPECT_EQ(Spool("KITCHEN.SPL"), "");
}

TEST_F(PosTabsSendTest, ADamagedTabIsReportedAndLeftAsItWas) {
  WriteTab(1, {MakeTabLine({.description = "Chips", .line_class = "f"})});
  std::string bytes = site.ReadFile("PROD/tab1.chk");
  bytes[8] = 40;  // next free record 40 in a tab of two records
  testing::WriteFileBytes(TabPath(1), bytes);
  Ring(Join({SelectTable(1), {kEnterKey}}));
  EXPECT_EQ(site.ReadFile("PROD/tab1.chk"), bytes);
  EXPECT_EQ(Status(1), ' ');
  EXPECT_EQ(Spool("KITCHEN.SPL"), "");
  EXPECT_NE(Shown(25, 1, 79).find("Damaged tab header in c:\\PROD\\tab1.chk"), std::string::npos)
      << Shown(25, 1, 79);
}

TEST_F(PosTabsSendTest, ATabHeldByAnotherStationIsWaitedFor) {
  // Another station has the tab open (the tab screen, payment or an append) until this one
  // has waited once; then the send goes on.
  WriteTab(1, {MakeTabLine({.description = "Chips", .line_class = "f"})});
  std::optional<RecordFile> other = OpenTabFile(TabPath(1));
  std::vector<std::string> rows;
  st().handlers.set_pause([&] {
    rows.push_back(backend().presented().RowText(25));
    other.reset();
  });
  Ring(Join({SelectTable(1), {kEnterKey}}));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].substr(2, 27), "Tab in use..... Please Wait");
  EXPECT_EQ(Spool("KITCHEN.SPL"), kHeader + Food(" 1 ", "Chips") + Blank(7) + Blank(10));
  EXPECT_EQ(TabRecord(1, 2).Text(R::kSent), "P     ");
}

}  // namespace
}  // namespace velp::pos_test
