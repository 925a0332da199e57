// The cash sale tender window that ends a sale rung without a table: the total due, the check
// number advanced before any amount, a tender below the total asked again, the change, and
// Esc back to the main screen.
#include <gtest/gtest.h>

#include <string>

#include "pos/day/cash_tender.h"
#include "pos/mainscreen/main_keys.h"
#include "tests/pos_day_fixture.h"

namespace velp::pos_test {
namespace {

using pos::Outcome;

class CashTenderTest : public DayFixture {
 protected:
  // A direct sale of 12.50 with one line, ended with Enter; the script ends at the wait.
  void SaleOf1250(const std::vector<std::string>& keys) {
    st().entry.AddLine({1, "Burger", 12.5f});
    st().entry.running_total = 12.5f;
    Keys(Join({{kEnterKey}, keys}));
    EXPECT_THROW(pos::Dispatch(st(), st().console.WaitKey()), ScriptEnded);
  }
};

TEST_F(CashTenderTest, TooLittleIsAskedAgainAndTheChangeIsShown) {
  struct Row {
    const char* tendered;
    const char* change;
  } rows[] = {{"20", "     7.50"}, {"12.5", "     0.00"}, {"10\r20", "     7.50"}};
  int check = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tendered);
    StartSignedOn(3);
    SaleOf1250(Join({Type(row.tendered), {kEnterKey}}));
    ++check;
    EXPECT_EQ(Text(8, 58, 6), " 12.50");
    EXPECT_EQ(Text(15, 58, 9), row.change);
    EXPECT_EQ(Attr(15, 58), 0x0c);
    EXPECT_EQ(Text(2, 58, 4), "   " + std::to_string(check));
    EXPECT_EQ(StatBytes(), StatOf("a122326.TAP", 1, check));
    EXPECT_EQ(st().tape.check_number(), check);
    EXPECT_EQ(site.ReadFile(TestSite::kDrawerSpool).size(), 4u * (check - 1))
        << "Enter opens the drawer before the window";
  }
}

// Lines of 0.10, 0.10 and 1.07 add up in single precision to a hair above 1.27: the exact
// amount due is still enough, and no change is due.
TEST_F(CashTenderTest, TheExactAmountDueIsTakenWhateverTheSumsRoundingLeaves) {
  st().entry.running_total = 0.1f;
  st().entry.running_total += 0.1f;
  st().entry.running_total += 1.07f;
  ASSERT_GT(st().entry.running_total, 1.27f);
  EXPECT_EQ(
      Press(Join({Type("1.27"), {kEnterKey, kEscKey}}), [&] { return pos::CloseDirectSale(st()); }),
      Outcome::kRedraw);
  EXPECT_EQ(Text(8, 58, 6), "  1.27");
  EXPECT_EQ(Text(12, 58, 7), "1.27   ") << "the entry is taken, not cleared";
  EXPECT_EQ(Text(15, 58, 9), "     0.00");
}

TEST_F(CashTenderTest, TenBelowTheTotalClearsTheEntryAndTheTriangleFlashesAgain) {
  SaleOf1250(Join({Type("10"), {kEnterKey}}));
  EXPECT_EQ(Text(12, 58, 7), std::string(7, ' '));
  EXPECT_EQ(Text(12, 56, 1), "\x10");
  EXPECT_EQ(Attr(12, 56), 0x87) << "flashing light grey";
}

TEST_F(CashTenderTest, EscRedrawsAtOnceAndKeepsTheNumberAdvanced) {
  st().entry.running_total = 12.5f;
  EXPECT_EQ(Press(Join({Type("5"), {kEscKey}}), [&] { return pos::CloseDirectSale(st()); }),
            Outcome::kRedraw);
  EXPECT_EQ(StatBytes(), StatOf("a122326.TAP", 1, 2));
  // After the change only Esc goes on; other keys are read and ignored.
  EXPECT_EQ(Press(Join({Type("20"), {kEnterKey, "x", kEnterKey, kEscKey}}),
                  [&] { return pos::CloseDirectSale(st()); }),
            Outcome::kRedraw);
  EXPECT_EQ(StatBytes(), StatOf("a122326.TAP", 1, 3));
}

}  // namespace
}  // namespace velp::pos_test
