// Corrections of a direct sale: special prices and coupons, cancelling the last line, voiding
// the entry and changing the quantity and total of a single line; the tape and stat.dat are
// compared byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/screen/screen.h"
#include "tests/pos_entry_fixture.h"
#include "tests/support/line_record.h"

namespace velp::pos_test {
namespace {

class PosEntryCorrectionsTest : public PosEntryFixture {};

TEST_F(PosEntryCorrectionsTest, SpecialPriceUpToTheLimit) {
  SetupBlock block = site.setup();
  block.special_price_limit = 25;
  Restart(block);
  Ring({F(7), "3", "0"});
  EXPECT_EQ(Shown(8, 52, 5), "Price");
  EXPECT_EQ(backend().presented().at(8, 52).attr, MakeAttribute(20, 0));
  EXPECT_EQ(Shown(8, 66, 8), "30      ");
  EXPECT_EQ(Shown(19, 12, 17), "  Special Price  ");
  EXPECT_EQ(backend().presented().at(19, 12).attr, MakeAttribute(15, 4));

  Restart(block);
  Ring({F(7), "3", "0", kEnterKey});
  EXPECT_EQ(Shown(8, 66, 8), std::string(8, ' ')) << "30 is over the limit: typed again";
  EXPECT_EQ(TapeCount(), 1);

  Restart(block);
  Ring({F(7), "3", "0", kEnterKey, "2", "5", kEnterKey});
  EXPECT_EQ(TapeRecord(2), SpecialLineBytes("S", " 25", std::nullopt));
  EXPECT_EQ(Shown(8, 6, 39), "  1 Special Price" + std::string(14, ' ') + "  25.00 ");
  EXPECT_EQ(Shown(4, 67, 7), "  25.00");
  EXPECT_EQ(Shown(5, 67, 7), "   0.00");
  EXPECT_EQ(Shown(6, 67, 7), "   0.00");
  EXPECT_EQ(Shown(8, 66, 8), "   25.00");
  EXPECT_EQ(Shown(8, 52, 5), "TOTAL");
  EXPECT_EQ(Shown(19, 12, 17), "  Special Price  ") << "the panel's label is back";
  EXPECT_EQ(backend().presented().at(19, 12).attr, MakeAttribute(7, 0));
}

TEST_F(PosEntryCorrectionsTest, CouponHasNoLimitAndSurvivesALimitOfZero) {
  SetupBlock block = site.setup();
  block.special_price_limit = 0;
  Restart(block);
  Ring({F(7), "5", kEnterKey});
  EXPECT_EQ(TapeCount(), 1) << "a limit of 0 switches F7 off";
  More({"a", ShiftF(7), "3", "0", kEnterKey});
  EXPECT_EQ(TapeRecord(3), SpecialLineBytes("U", "-30", std::nullopt, "010100"))
      << "field 21 is what the tape buffer last held";
  EXPECT_EQ(Shown(8, 66, 8), "  -28.41");
  EXPECT_EQ(Shown(19, 12, 17), "  Special Price  ")
      << "the label of the panel shown, not the coupon's, once the coupon is written";
}

TEST_F(PosEntryCorrectionsTest, AmountEntryStartsAgain) {
  struct Row {
    const char* name;
    std::vector<std::string> typed;
    const char* amount;
  };
  const Row rows[] = {
      {"a second point", Type("1.2.5"), " 5"},
      {"a seventh character", Type("12345679"), " 9"},
      {"a value of 0", Type("0.0\r3"), " 3"},
      {"other keys are ignored", {"1", "x", F(1), "2"}, " 12"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart(site.setup());
    Ring(Join({{F(7)}, row.typed, {kEnterKey}}));
    EXPECT_EQ(TapeRecord(TapeCount()).substr(16, 8),
              testing::MakeLine({.price = row.amount}).Text(CheckLineRecord::kPrice));
  }
}

TEST_F(PosEntryCorrectionsTest, EscAtTheAmountGivesUpOnlyTheSpecialPrice) {
  Ring({"a", F(7), "1", kEscKey});
  EXPECT_EQ(TapeCount(), 2);
  EXPECT_EQ(st().entry.line_count(), 1) << "the sale goes on";
  EXPECT_EQ(Shown(8, 52, 5), "TOTAL");
  EXPECT_EQ(Shown(8, 66, 8), "    1.59");
  EXPECT_EQ(Shown(8, 10, 4), "Pint");
  More({"g", F(7), "2", kEnterKey});
  EXPECT_EQ(TapeCount(), 4);
  EXPECT_EQ(Shown(8, 66, 8), "    4.59");
}

// The count is written after each line without a sync of its own; a count a power cut lost is
// found again from the tape when the station opens it, and a voided sale stays voided.
TEST_F(PosEntryCorrectionsTest, ALostCountIsFoundAgainFromTheTape) {
  Ring({"a", "b", kEnterKey, kEscKey, "c", "a", kEscKey, "b"});
  ASSERT_EQ(TapeCount(), 4);
  std::string stat = site.ReadFile("stat.dat");
  stat[11] = 2;  // the count as it stood two lines back
  testing::WriteFileBytes(site.Path("stat.dat"), stat);
  Restart(site.setup());
  Ring({});
  EXPECT_EQ(TapeCount(), 4);
  EXPECT_EQ(TapeRecord(4).substr(60, 4), "Beer");
  EXPECT_EQ(TapeRecord(5), testing::RecordBytes(CheckLineRecord::Initial())) << "still voided";
}

TEST_F(PosEntryCorrectionsTest, ChangeQuantityAndTotal) {
  Ring({"a", ShiftF(4)});
  EXPECT_EQ(Shown(25, 3, 21), "Enter New Quantity - ");
  Restart(site.setup());
  Ring(Join({{"a", ShiftF(4)}, Type("x\r2\r9.99\r")}));
  ProductLine changed = Rung('a');
  changed.quantity = 2;
  changed.amount = " 9.99";
  changed.check_number = 2;  // the restart moved the number on from the sale left unfinished
  EXPECT_EQ(TapeRecord(3), ProductLineBytes(changed)) << "the line of the second sale";
  EXPECT_EQ(TapeRecord(2), ProductLineBytes(Rung('a')));
  EXPECT_EQ(Shown(8, 6, 39), "  2 Pint" + std::string(23, ' ') + "   9.99 ");
  EXPECT_EQ(Shown(8, 66, 8), "    9.99") << "the running total follows what the guest pays";
  EXPECT_EQ(Shown(6, 67, 7), "   9.99");
  EXPECT_FLOAT_EQ(st().entry.running_total, 9.99f);
  EXPECT_EQ(Shown(25, 3, 50), std::string(50, ' '));
  EXPECT_EQ(st().entry.quantity, 1);
}

TEST_F(PosEntryCorrectionsTest, ChangeQuantityOnlyForOneLineAndNotEscaped) {
  Ring(Join({{"a", ShiftF(4)}, Type("2\r"), {kEscKey}}));
  EXPECT_EQ(TapeRecord(2), ProductLineBytes(Rung('a'))) << "Esc changes nothing";
  Restart(site.setup());
  Ring({"a", "b"});
  // Row 25 says the sale the restart found unfinished; Shift+F4 asks nothing over it.
  const std::string row25 = Shown(25, 1, 80);
  More(Join({{ShiftF(4)}, Type("2\r")}));
  EXPECT_EQ(Shown(25, 1, 80), row25);
  ProductLine second_sale = Rung('a');
  second_sale.check_number = 2;  // the restart moved the number on from the sale left unfinished
  EXPECT_EQ(TapeRecord(3), ProductLineBytes(second_sale));
}

}  // namespace
}  // namespace velp::pos_test
