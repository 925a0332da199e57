// Item entry with a table selected: every line goes to the table's tab file, which is made with
// an empty header when the table has none. Tab files compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/screen/keys.h"
#include "tests/pos_entry_fixture.h"
#include "tests/support/line_record.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

const std::vector<std::string> kTable1 = {F(10), "1", kEnterKey};

// The header of a tab: a never-used tab's fields, with its operator and next free record.
std::string Header(int16_t op, int16_t next_free) {
  return testing::RecordBytes(
      testing::MakeLine({.operator_number = op, .product_page = next_free}));
}

// A line as a tab holds it: fields 18, 20 and 21 are the header's.
std::string TabLine(ProductLine line) {
  line.patron = "1";
  std::string bytes = ProductLineBytes(line);
  bytes.replace(97, 2, "  ");
  bytes.replace(100, 2, std::string(2, '\0'));
  bytes.replace(102, 6, "000000");
  return bytes;
}

ProductLine Line(const char* cls, float key, const char* name, const char* price, const char* tax,
                 const char* amount, const char* refnum) {
  return {.line_class = cls,
          .key_index = key,
          .price = price,
          .tax = tax,
          .amount = amount,
          .description = name,
          .reference_number = refnum};
}

class PosEntryTableTest : public PosEntryFixture {};

TEST_F(PosEntryTableTest, TheFirstLineMakesTheTab) {
  Ring(Join({kTable1, {"3", "a"}}));
  ProductLine pint = Line("b", 1, "Pint", " 4.5", " .27", " 4.77", "101");
  pint.quantity = 3;
  pint.reference_flag = "R";
  EXPECT_EQ(Tab(1), Header(3, 3) + TabLine(pint));
  EXPECT_EQ(TapeCount(), 1) << "nothing went to the tape";
  EXPECT_EQ(Shown(8, 6, 39), "  3 Pint" + std::string(23, ' ') + "   4.50 ");
  EXPECT_EQ(Shown(8, 66, 8), std::string(8, ' ')) << "a tab shows no running total";
  EXPECT_EQ(st().entry.quantity, 1);
}

TEST_F(PosEntryTableTest, FractionalQuantitiesAndQuantityZero) {
  Ring(Join({kTable1, {"-", "c", ExtendedKey(scan::kInsert), "a"}}));
  ProductLine chips = Line("f", 3, "Chips", " 1.25", " .0645", " 1.3145", "201");
  chips.line_code = "02";
  ProductLine free_pint = Line("b", 1, "Pint", " 0", " 0", " 0", "101");
  free_pint.quantity = 0;
  free_pint.reference_flag = "R";
  EXPECT_EQ(Tab(1), Header(3, 4) + TabLine(chips) + TabLine(free_pint));
  EXPECT_EQ(Shown(8, 6, 39), "    Pint" + std::string(31, ' '));
}

TEST_F(PosEntryTableTest, SpecialPriceAndCoupon) {
  Ring(Join({kTable1, {F(7)}, Type("12.5\r"), {ShiftF(7)}, Type("2\r")}));
  auto special = [](const char* cls, const char* amount, const char* text, const char* code) {
    return testing::RecordBytes(testing::MakeLine({.time_stamp = "1405",
                                                   .am_pm = "p",
                                                   .operator_number = 3,
                                                   .line_class = cls,
                                                   .quantity = 1,
                                                   .price = amount,
                                                   .tax = " 0",
                                                   .amount = amount,
                                                   .remark = text,
                                                   .description = text,
                                                   .line_code = code,
                                                   .patron = "1",
                                                   .table = 1}));
  };
  EXPECT_EQ(Tab(1), Header(3, 4) + special("S", " 12.5", "Special Price", "08") +
                        special("U", "-2", "Coupon/Comp/Promo", "09"));
  EXPECT_EQ(Shown(8, 52, 5), "TOTAL");
  EXPECT_EQ(Shown(8, 66, 8), std::string(8, ' ')) << "the amount typed goes once its line is";
}

TEST_F(PosEntryTableTest, CancelMarksTheTabLine) {
  Ring(Join({kTable1, {"a", "g", F(8)}}));
  std::string water = TabLine(Line("m", 7, "Water", " 1", " 0", " 1", "270"));
  water[7] = 'Z';
  water.replace(95, 2, "05");
  EXPECT_EQ(RecordAt(Tab(1), 3), water);
  EXPECT_EQ(Shown(8, 10, 14), "CANCELLED ITEM");

  // F8 before anything is rung onto the table cancels nothing and keeps the table.
  Restart(site.setup());
  const std::string tab = Tab(1);
  Ring(Join({kTable1, {F(8)}}));
  EXPECT_EQ(Tab(1), tab);
  EXPECT_EQ(st().entry.table(), 1);
  EXPECT_NE(Shown(2, 1, 80).find("Adding to Tab"), std::string::npos) << Shown(2, 1, 80);
  Restart(site.setup());
  Ring(Join({kTable1, {F(8), "a"}}));
  EXPECT_EQ(st().entry.table(), 1);
  EXPECT_EQ(RecordAt(Tab(1), 4).substr(60, 4), "Pint") << "the next item goes onto the table";
}

TEST_F(PosEntryTableTest, VoidMovesTheTabBackAndLetsTheTableGo) {
  Ring(Join({kTable1, {"a", "g", kEscKey}}));
  EXPECT_EQ(RecordAt(Tab(1), 1), Header(3, 2));
  const std::string unused = testing::RecordBytes(CheckLineRecord::Initial());
  EXPECT_EQ(RecordAt(Tab(1), 2) + RecordAt(Tab(1), 3), unused + unused)
      << "no line past the tab's end reads as a sale";
  EXPECT_EQ(st().entry.table(), 0);
  EXPECT_EQ(Shown(2, 7, 20), std::string(14, ' ') + "THE TE") << "the banner is gone";
  More(Join({kTable1, {"b"}}));
  EXPECT_EQ(RecordAt(Tab(1), 2), TabLine(Line("b", 2, "Beer", " 3", " .18", " 3.18", "102")))
      << "the next line goes over the first voided one";
  EXPECT_EQ(RecordAt(Tab(1), 1), Header(3, 3));
}

// Another station rings onto the same shared tab after this entry's line: F8 and Esc act on
// this entry's own line and leave the other station's line where it is.
class PosEntryOtherStationTest : public PosEntryFixture {
 protected:
  std::string other = TabLine(Line("m", 9, "Other", " 2", " 0", " 2", "999"));

  void AnotherStationRings() {
    std::string tab = Tab(1);
    const long next_free = static_cast<unsigned char>(tab[8]);
    tab.resize(static_cast<size_t>(next_free - 1) * 108);
    tab += other;
    tab[8] = static_cast<char>(next_free + 1);
    testing::WriteFileBytes(site.Path("PROD/tab1.chk"), tab);
  }

  // Another station pays the tab (its lines go, its generation moves on) and rings `lines`
  // onto the table anew, at the records this station's lines stood at.
  void AnotherStationPaysAndRings(const std::vector<std::string>& lines) {
    std::string tab = Tab(1).substr(0, 108);
    tab[14] = static_cast<char>(tab[14] + 1);  // the header's generation
    for (const std::string& line : lines) tab += line;
    tab[8] = static_cast<char>(lines.size() + 2);
    testing::WriteFileBytes(site.Path("PROD/tab1.chk"), tab);
  }
};

// Esc, F8 and the shot act only on lines this entry can prove are its own and still where it
// wrote them: after another station paid the tab and rang anew, nothing is changed, row 25
// says so, and Esc and F8 let the entry go.
TEST_F(PosEntryOtherStationTest, LinesPaidAtAnotherStationAreLeftToIt) {
  const std::string lager = TabLine(Line("b", 1, "Lager", " 1.5", " .09", " 1.59", "888"));
  const std::string soda = TabLine(Line("m", 7, "Soda", " 1", " 0", " 1", "777"));
  struct Row {
    const char* name;
    std::string key;
    bool lets_go;
  };
  const Row rows[] = {
      {"Esc", kEscKey, true},
      {"F8", F(8), true},
      {"the shot key", "`", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::WriteFileBytes(site.Path("PROD/tab1.chk"), "");
    Restart(site.setup());
    Ring(Join({kTable1, {"g", "b"}}));
    AnotherStationPaysAndRings({soda, lager});
    const std::string paid_and_rung = Tab(1);
    More({row.key, "k"});  // the key, then any key once row 25 has said why
    EXPECT_EQ(Tab(1), paid_and_rung) << "the other station's lines are left as they were";
    if (row.lets_go) {
      EXPECT_EQ(Shown(25, 3, 55), "Tab paid or sorted at another station - nothing changed");
      EXPECT_EQ(st().entry.table(), 0) << "the entry is let go";
    }
  }
}

// The tab sorter run while an entry is open merges its lines away: Esc then drops nothing.
TEST_F(PosEntryOtherStationTest, LinesMergedByASortAreLeftToIt) {
  Ring(Join({kTable1, {"a", "g", "a"}}));
  testing::RunOptions options;
  options.cwd = site.dir();
  ASSERT_EQ(
      testing::RunProgram(std::string(VELP_BIN_DIR) + "/velptsrt", {"c:\\PROD\\tab1.chk"}, options)
          .status,
      0);
  const std::string sorted = Tab(1);
  More({kEscKey});
  EXPECT_EQ(Tab(1), sorted);
  EXPECT_EQ(Shown(25, 3, 55), "Tab paid or sorted at another station - nothing changed");
}

// Lines rung on both sides of another station's payment: Esc voids only the line rung since
// (taken off the end of the tab, or voided in place when the other station rang after it),
// leaves the other station's lines alone, and row 25 says the rest of the entry was paid
// before the entry is let go.
TEST_F(PosEntryOtherStationTest, EscAfterAPaymentBetweenTheLinesSaysTheRestWasPaid) {
  const std::string soda = TabLine(Line("m", 7, "Soda", " 1", " 0", " 1", "777"));
  const std::string unused = testing::RecordBytes(CheckLineRecord::Initial());
  struct Row {
    const char* name;
    bool other_rings_after;
  } rows[] = {
      {"the line rung since ends the tab", false},
      {"the other station rang after it", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::WriteFileBytes(site.Path("PROD/tab1.chk"), "");
    Restart(site.setup());
    Ring(Join({kTable1, {"g"}}));  // Water, which the other station pays
    AnotherStationPaysAndRings({soda});
    More({"b"});  // Beer, rung since the payment
    if (row.other_rings_after) AnotherStationRings();
    std::string beer = RecordAt(Tab(1), 3);
    ASSERT_EQ(beer.substr(60, 4), "Beer");
    More({kEscKey, "k"});  // Esc, then any key once row 25 has said why
    EXPECT_EQ(Shown(25, 3, 68),
              "Tab paid or sorted at another station - only lines rung since voided");
    EXPECT_EQ(st().entry.table(), 0) << "the entry is let go";
    EXPECT_EQ(RecordAt(Tab(1), 2), soda) << "the other station's line is left as it was";
    if (row.other_rings_after) {
      beer[7] = 'Z';
      beer.replace(95, 2, "05");
      EXPECT_EQ(RecordAt(Tab(1), 3), beer) << "the beer is voided in place";
      EXPECT_EQ(RecordAt(Tab(1), 4), other);
      EXPECT_EQ(static_cast<unsigned char>(Tab(1)[8]), 5);
    } else {
      EXPECT_EQ(RecordAt(Tab(1), 3), unused) << "the beer is taken off the end";
      EXPECT_EQ(static_cast<unsigned char>(Tab(1)[8]), 3);
    }
  }
}

class PosEntrySharedTabTest : public PosEntryOtherStationTest,
                              public ::testing::WithParamInterface<bool> {};

TEST_P(PosEntrySharedTabTest, CancelAndVoidKeepTheOtherStationsLine) {
  const bool esc = GetParam();
  std::string water = TabLine(Line("m", 7, "Water", " 1", " 0", " 1", "270"));
  water[7] = 'Z';
  water.replace(95, 2, "05");

  Ring(Join({kTable1, {"g"}}));
  AnotherStationRings();
  More({esc ? kEscKey : F(8)});
  EXPECT_EQ(RecordAt(Tab(1), 1), Header(3, 4)) << "the end stays after the other line";
  EXPECT_EQ(RecordAt(Tab(1), 2), water) << "this entry's line is voided in place";
  EXPECT_EQ(RecordAt(Tab(1), 3), other);
  EXPECT_EQ(st().entry.table(), esc ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(EscOrF8, PosEntrySharedTabTest, ::testing::Bool());

TEST_F(PosEntryOtherStationTest, AShotGoesOnThisStationsLine) {
  other = TabLine(Line("b", 2, "Beer", " 3", " .18", " 3.18", "102"));
  Ring(Join({kTable1, {"b"}}));
  AnotherStationRings();
  More({"`"});
  ProductLine grave = Line("b", 2, "Beer", " 4.5", " .27", " 4.77", "102");
  grave.remark = "Beer" + std::string(14, ' ') + " S";
  grave.sent = "SHOT";
  grave.line_code = "06";
  EXPECT_EQ(RecordAt(Tab(1), 2), TabLine(grave));
  EXPECT_EQ(RecordAt(Tab(1), 3), other) << "the other station's beer is left as it was";
}

TEST_F(PosEntryOtherStationTest, AModifierGoesOnThisStationsLine) {
  other = TabLine(Line("f", 3, "Chips", " 2.15", " .13", " 2.28", "225"));
  Ring(Join({kTable1, {"d", "+"}}));  // the burger opens its modifier pages; "+" leaves them
  const std::string burger = RecordAt(Tab(1), 2);
  AnotherStationRings();
  More({"+", "a", "+"});  // cheese on the burger
  EXPECT_NE(RecordAt(Tab(1), 2), burger) << "the cheese went on this station's burger";
  EXPECT_EQ(RecordAt(Tab(1), 3), other) << "the other station's chips are left as they were";
  EXPECT_EQ(st().entry.line_count(), 2);
}

TEST_F(PosEntryTableTest, ModifiersGoToTheLastLineThatIsNoCondiment) {
  // The burger was rung before this entry, by operator 7; the entry's own condiment lines
  // (ketchup) stand under it.
  const ProductLine before = Line("f", 4, "Burger", " 5", " .3", " 5.3", "226");
  ProductLine burger = before;
  burger.price = " 5.5";
  burger.tax = " .33";
  burger.amount = " 5.83";
  ProductLine ketchup = Line("f", 8, "Ketchup", " 0", " 0", " 0", "300");
  ketchup.condiment = "COND";
  ProductLine cheese = Line("f", 1, "Cheese", " 0", " 0", " 0", "362");
  cheese.product_page = 1;
  cheese.condiment = "COND";
  std::string cheese_bytes = TabLine(cheese);
  cheese_bytes.replace(102, 6, "031600");
  struct Row {
    const char* name;
    int ketchups;
  } rows[] = {{"one of the entry's condiment lines under it", 1},
              {"two of the entry's own condiment lines under it", 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart(site.setup());
    testing::WriteFileBytes(site.Path("PROD/tab1.chk"), Header(7, 3) + TabLine(before));
    std::vector<std::string> keys = kTable1;
    for (int k = 0; k < row.ketchups; ++k) keys.push_back("h");
    Ring(Join({keys, {"+", "a", "c", "+"}}));
    std::string lines = TabLine(burger);
    for (int k = 0; k < row.ketchups; ++k) lines += TabLine(ketchup);
    EXPECT_EQ(Tab(1), Header(3, static_cast<int16_t>(4 + row.ketchups)) + lines + cheese_bytes);
    EXPECT_EQ(st().entry.line_count(), row.ketchups + 1);
    EXPECT_EQ(Shown(8, 10, 6), "Cheese");
  }
}

TEST_F(PosEntryTableTest, ShotOnATabLine) {
  Ring(Join({kTable1, {"b", "`", "`"}}));
  ProductLine grave = Line("b", 2, "Beer", " 4.5", " .27", " 4.77", "102");
  grave.remark = "Beer" + std::string(14, ' ') + " S";
  grave.sent = "SHOT";
  grave.line_code = "06";
  EXPECT_EQ(RecordAt(Tab(1), 2), TabLine(grave)) << "shot once";
  Restart(site.setup());
  Ring(Join({kTable1, {"b", "="}}));
  ProductLine shot = Line("b", 2, "Beer", " 5", " .3", " 5.3", "102");
  shot.remark = "Beer" + std::string(14, ' ') + " R";
  shot.sent = "SHOT";
  shot.line_code = "07";
  EXPECT_EQ(RecordAt(Tab(1), 3), TabLine(shot)) << "a tab line keeps its quantity";
  EXPECT_EQ(Shown(8, 37, 7), "   5.00");
  Restart(site.setup());
  testing::WriteFileBytes(site.Path("PROD/tab1.chk"), "");
  Ring(Join({kTable1, {"b", "3", "`", "a"}}));
  EXPECT_EQ(RecordAt(Tab(1), 3).substr(14, 2), std::string("\x01\x00", 2))
      << "after the shot the next item rings at quantity 1";
}

// On a tab too, F8 on a modifier gives the raised line back its price; and Esc gives a line of
// an earlier entry back the price, tax and amount it had before the entry's modifiers.
TEST_F(PosEntryTableTest, CancelledAndVoidedModifiersGiveThePriceBack) {
  const std::string burger = TabLine(Line("f", 4, "Burger", " 5", " .3", " 5.3", "226"));
  Ring(Join({kTable1, {"d", "a", "+", F(8)}}));
  EXPECT_EQ(RecordAt(Tab(1), 2).substr(0, 89), burger.substr(0, 89));
  Restart(site.setup());
  testing::WriteFileBytes(site.Path("PROD/tab1.chk"), "");
  Ring(Join({kTable1, {"d", "+", kEnterKey}}));  // sent: the burger is an earlier entry's line
  const std::string sent = RecordAt(Tab(1), 2);
  More(Join({kTable1, {"h", "+", "a", "+", kEscKey}}));  // ketchup, cheese on the burger, void
  EXPECT_EQ(RecordAt(Tab(1), 2), sent) << "the burger has its price back";
  EXPECT_EQ(RecordAt(Tab(1), 1).substr(8, 2), std::string("\x03\x00", 2));
}

TEST_F(PosEntryTableTest, ChangeQuantityDoesNothingWithATable) {
  Ring({"a", kEnterKey, kEscKey});  // a sale closed earlier: its line is the tape's last
  const std::string tape = Tape();
  Restart(site.setup());
  Ring(Join({kTable1, {"b", ShiftF(4)}, Type("5\r7\r")}));
  EXPECT_EQ(Tape(), tape);
  EXPECT_EQ(RecordAt(Tab(1), 2).substr(14, 2), std::string("\x01\x00", 2));
}

TEST_F(PosEntryTableTest, ADamagedHeaderIsNeverWritten) {
  struct Row {
    const char* name;
    std::string tab;
  };
  const Row rows[] = {
      {"next free record below 2", Header(0, 0)},
      {"more than one past the last record",
       Header(0, 4) + TabLine(Line("b", 2, "Beer", " 3", " .18", " 3.18", "102"))},
      {"a header cut short before its next free record", Header(0, 2).substr(0, 8)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::WriteFileBytes(site.Path("PROD/tab1.chk"), row.tab);
    Restart(site.setup());
    Ring(Join({kTable1, {"a", F(7)}, Type("5\r")}));
    EXPECT_EQ(Tab(1), row.tab);
    EXPECT_EQ(st().entry.line_count(), 0);
    EXPECT_EQ(Shown(25, 3, 45), "   63  Damaged tab header in c:\\PROD\\tab1.chk");
  }
}

// The tab sorter stopped at each of its steps, then a line rung on the tab: the stopped sort is
// completed (or dropped) before the line is written, so the line is in the tab exactly once,
// after the tab's lines as they were or as sorted.
TEST_F(PosEntryTableTest, ALineRungAfterAStoppedSortIsKeptOnce) {
  // The lines of a tab: records 2 to the header's next free record - 1.
  auto lines_of = [](const std::string& tab) {
    const long next_free = static_cast<unsigned char>(tab[8]);
    return tab.substr(108, static_cast<size_t>(next_free - 2) * 108);
  };
  Ring(Join({kTable1, {"a", "b", "a", kEnterKey}}));
  const std::string before = Tab(1);
  const std::string tab_path = site.Path("PROD/tab1.chk");
  auto sort = [&](int kill_at) {
    testing::RunOptions options;
    options.cwd = site.dir();
    if (kill_at > 0) options.env = {"VELP_TEST_KILL_AT=" + std::to_string(kill_at)};
    return testing::RunProgram(std::string(VELP_BIN_DIR) + "/velptsrt", {"c:\\PROD\\tab1.chk"},
                               options);
  };
  ASSERT_EQ(sort(0).status, 0);
  const std::string sorted = lines_of(Tab(1));
  ASSERT_EQ(sorted.size(), 2u * 108) << "the two pints merge";
  int stopped = 0;
  for (int step = 1;; ++step) {
    SCOPED_TRACE("the sort killed at step " + std::to_string(step));
    ASSERT_LT(step, 100);
    testing::WriteFileBytes(tab_path, before);
    if (sort(step).status == 0) break;
    ++stopped;
    Restart(site.setup());
    Ring(Join({kTable1, {"c"}}));
    const std::string lines = lines_of(Tab(1));
    ASSERT_GE(lines.size(), 108u);
    EXPECT_EQ(lines.substr(lines.size() - 108 + 60, 5), "Chips") << "the rung line ends the tab";
    const std::string earlier = lines.substr(0, lines.size() - 108);
    EXPECT_TRUE(earlier == lines_of(before) || earlier == sorted)
        << "the tab's lines are as before the sort or as sorted";
    EXPECT_FALSE(std::filesystem::exists(tab_path + ".redo"));
  }
  EXPECT_GT(stopped, 0);
}

}  // namespace
}  // namespace velp::pos_test
