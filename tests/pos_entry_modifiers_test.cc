// Modifier pages and shots in a direct sale: the modified or shot line is rewritten in place on
// the tape, modifier lines appended after it; records compared byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/screen/screen.h"
#include "tests/pos_entry_fixture.h"

namespace velp::pos_test {
namespace {

class PosEntryModifiersTest : public PosEntryFixture {};

ProductLine Modifier(const char* cls, float key, const char* name, const char* refnum,
                     const char* refcodes) {
  return {.line_class = cls,
          .product_page = 1,
          .key_index = key,
          .price = " 0",
          .tax = " 0",
          .amount = " 0",
          .description = name,
          .reference_number = refnum,
          .condiment = "COND",
          .reference_codes = refcodes};
}

TEST_F(PosEntryModifiersTest, AFoodItemOpensItsModifierPage) {
  Ring({"d"});
  EXPECT_EQ(Shown(10, 34, 9), "FOOD MODS");
  EXPECT_EQ(st().entry.category, 3);
  EXPECT_EQ(st().entry.page, 14);
}

TEST_F(PosEntryModifiersTest, TwoModifiersOnAFiveDollarItem) {
  Ring({"d", "c", "a", kEscKey, "b", F(2)});
  ProductLine burger = Rung('d');
  burger.price = " 6";
  burger.tax = " .36";
  burger.amount = " 6.36";
  EXPECT_EQ(TapeRecord(2), ProductLineBytes(burger));
  EXPECT_EQ(TapeRecord(3), ProductLineBytes(Modifier("f", 1, "Cheese", "362", "031600")));
  EXPECT_EQ(TapeRecord(4), ProductLineBytes(Modifier("F", 2, "Bacon", "363", "031601")));
  EXPECT_EQ(TapeCount(), 4) << "the mixer (class d) was not taken";
  EXPECT_EQ(st().entry.line_count(), 3);
  EXPECT_EQ(Shown(6, 6, 39), "  1 Burger" + std::string(21, ' ') + "   6.00 ");
  EXPECT_EQ(Shown(7, 6, 39), "    Cheese" + std::string(29, ' '));
  EXPECT_EQ(Shown(8, 6, 39), "    Bacon" + std::string(30, ' '));
  EXPECT_EQ(Shown(4, 67, 7), "   6.00");
  EXPECT_EQ(Shown(5, 67, 7), "   0.36");
  EXPECT_EQ(Shown(6, 67, 7), "   6.36");
  EXPECT_EQ(Shown(8, 66, 8), "    6.36");
  EXPECT_EQ(Shown(10, 34, 9), "FOOD MODS") << "Esc and F2 leave the pages open";
}

// A modifier adds its own price and its own tax to the line it raises: the line keeps the tax
// it had.
TEST_F(PosEntryModifiersTest, AModifierAddsItsOwnTax) {
  struct Row {
    const char* name;
    std::vector<std::string> keys;
    ProductLine raised;
    const char* total;
  };
  ProductLine burger = Rung('d');
  burger.price = " 6";
  burger.tax = " .3";
  burger.amount = " 6.3";
  ProductLine water = {.line_class = "M",
                       .key_index = 7,
                       .price = " 1.2",
                       .tax = " .012",
                       .amount = " 1.212",
                       .description = "Water",
                       .reference_number = "270"};
  const Row rows[] = {
      {"an untaxed modifier on a taxed item", {"d", "e", "+"}, burger, "    6.30"},
      {"a taxed modifier on an untaxed item", {"g", "+", "d", "+"}, water, "    1.21"},
  };
  int16_t check = 1;  // each restart moves the number on from the sale left unfinished
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart(site.setup());
    const long first = TapeCount() + 1;
    Ring(row.keys);
    ProductLine raised = row.raised;
    raised.check_number = check++;
    EXPECT_EQ(TapeRecord(first), ProductLineBytes(raised));
    EXPECT_EQ(Shown(8, 66, 8), row.total);
  }
}

// An item of class B opens the modifier pages of category 1 when its index has them.
TEST_F(PosEntryModifiersTest, ABeerOpensTheBeerModifierPages) {
  std::vector<int> beer(15, 99);
  beer[0] = 0;
  beer[13] = 1;
  std::vector<int> food(15, 99);
  food[0] = 0;
  food[13] = 1;
  food[14] = 2;
  std::vector<int> soft(15, 99);
  soft[0] = 0;
  soft[14] = 1;
  site.WriteIndex({beer, {99}, food, soft, {0, 3, 99}});
  Restart(site.setup());
  Ring({"b", "+"});
  EXPECT_EQ(st().entry.category, 1);
  EXPECT_EQ(st().entry.page, 14);
  EXPECT_EQ(Shown(10, 34, 9), "FOOD MODS");
}

TEST_F(PosEntryModifiersTest, SpaceTurnsThePageAndPlusLeaves) {
  Ring({"d", " "});
  EXPECT_EQ(Shown(10, 34, 13), "FOOD MODS TWO");
  Restart(site.setup());
  Ring({"d", " ", " "});
  EXPECT_EQ(Shown(10, 34, 10), "FOOD MODS ");
  Restart(site.setup());
  Ring({"d", "+"});
  EXPECT_EQ(Shown(10, 34, 9), "HOME PAGE");
  EXPECT_EQ(st().entry.category, 5);
  Restart(site.setup());
  Ring({"d", "+", "+", "a"});
  ProductLine cheese = Modifier("f", 1, "Cheese", "362", "031600");
  cheese.check_number = 4;  // each restart moved the number on from the sale left unfinished
  EXPECT_EQ(TapeRecord(TapeCount()), ProductLineBytes(cheese))
      << "+ opens the pages again for the same line";
}

// A modifier line written to the tape sets the quantity for the next item back to 1, as an item
// does: a quantity typed before the modifier is not carried to the next item.
TEST_F(PosEntryModifiersTest, AModifierInADirectSaleSetsTheNextQuantityBackToOne) {
  Ring({"d", "+", "3", "+"});
  EXPECT_EQ(st().entry.quantity, 3);
  More({"a"});
  EXPECT_EQ(TapeCount(), 3) << "the cheese was written";
  EXPECT_EQ(st().entry.quantity, 1);
}

TEST_F(PosEntryModifiersTest, ClassesWithoutModifierPages) {
  Ring({"a", "+"});
  EXPECT_EQ(Shown(10, 34, 9), "HOME PAGE") << "beer has no modifier pages here";
  More({"a"});
  EXPECT_EQ(TapeCount(), 3) << "the key after + rang a product";
  Restart(site.setup());
  Ring({"g", "+"});
  EXPECT_EQ(st().entry.page, 15) << "page 14 ends the list, page 15 does not";
  More({"+", "+"});
  EXPECT_EQ(st().entry.page, 15);
  EXPECT_EQ(st().entry.category, 4);
  Restart(site.setup());
  Ring({"+"});
  EXPECT_EQ(st().entry.category, 5) << "no lines, no modifier pages";
}

TEST_F(PosEntryModifiersTest, LinesThatNeverBecomeShots) {
  struct Row {
    const char* name;
    std::vector<std::string> keys;
  };
  const Row rows[] = {
      {"no lines", {"`"}},
      {"a condiment line", {"d", "a", "+", "`"}},
      {"a cancelled line", {"b", F(8), "`"}},
      {"a special price", {"b", F(7), "5", kEnterKey, "`"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart(site.setup());
    std::vector<std::string> keys = row.keys;
    keys.pop_back();
    Ring(keys);
    const std::string before = Tape();
    const float total = st().entry.running_total;
    More({"`"});
    EXPECT_EQ(Tape(), before);
    EXPECT_EQ(st().entry.running_total, total);
  }
}

}  // namespace
}  // namespace velp::pos_test
