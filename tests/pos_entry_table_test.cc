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

// F8 before anything is rung onto the table cancels nothing and keeps the table.
TEST_F(PosEntryTableTest, F8WithNothingRungKeepsTheTable) {
  Ring(Join({kTable1, {"a", "g", F(8)}}));  // an earlier entry's pint and cancelled water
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

// Another station rings onto the same shared tab after this entry's line: F8 and Esc act on
// this entry's own line and leave the other station's line where it is.
class PosEntryOtherStationTest : public PosEntryFixture {
 protected:
  std::string other = TabLineBytes(Line("m", 9, "Other", " 2", " 0", " 2", "999"));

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
  const std::string lager = TabLineBytes(Line("b", 1, "Lager", " 1.5", " .09", " 1.59", "888"));
  const std::string soda = TabLineBytes(Line("m", 7, "Soda", " 1", " 0", " 1", "777"));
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
  const std::string soda = TabLineBytes(Line("m", 7, "Soda", " 1", " 0", " 1", "777"));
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
    const std::string beer = RecordAt(Tab(1), 3);
    ASSERT_EQ(beer.substr(60, 4), "Beer");
    More({kEscKey, "k"});  // Esc, then any key once row 25 has said why
    EXPECT_EQ(Shown(25, 3, 68),
              "Tab paid or sorted at another station - only lines rung since voided");
    EXPECT_EQ(st().entry.table(), 0) << "the entry is let go";
    EXPECT_EQ(RecordAt(Tab(1), 2), soda) << "the other station's line is left as it was";
    if (row.other_rings_after) {
      EXPECT_EQ(RecordAt(Tab(1), 3), Cancelled(beer)) << "the beer is voided in place";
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
  const std::string water = Cancelled(TabLineBytes(Line("m", 7, "Water", " 1", " 0", " 1", "270")));

  Ring(Join({kTable1, {"g"}}));
  AnotherStationRings();
  More({esc ? kEscKey : F(8)});
  EXPECT_EQ(RecordAt(Tab(1), 1), TabHeaderBytes(3, 4)) << "the end stays after the other line";
  EXPECT_EQ(RecordAt(Tab(1), 2), water) << "this entry's line is voided in place";
  EXPECT_EQ(RecordAt(Tab(1), 3), other);
  EXPECT_EQ(st().entry.table(), esc ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(EscOrF8, PosEntrySharedTabTest, ::testing::Bool());

TEST_F(PosEntryOtherStationTest, AShotGoesOnThisStationsLine) {
  other = TabLineBytes(Line("b", 2, "Beer", " 3", " .18", " 3.18", "102"));
  Ring(Join({kTable1, {"b"}}));
  AnotherStationRings();
  More({"`"});
  ProductLine grave = Line("b", 2, "Beer", " 4.5", " .27", " 4.77", "102");
  grave.remark = "Beer" + std::string(14, ' ') + " S";
  grave.sent = "SHOT";
  grave.line_code = "06";
  EXPECT_EQ(RecordAt(Tab(1), 2), TabLineBytes(grave));
  EXPECT_EQ(RecordAt(Tab(1), 3), other) << "the other station's beer is left as it was";
}

TEST_F(PosEntryOtherStationTest, AModifierGoesOnThisStationsLine) {
  other = TabLineBytes(Line("f", 3, "Chips", " 2.15", " .13", " 2.28", "225"));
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
  std::string cheese_bytes = TabLineBytes(cheese);
  cheese_bytes.replace(102, 6, "031600");
  struct Row {
    const char* name;
    int ketchups;
  } rows[] = {{"one of the entry's condiment lines under it", 1},
              {"two of the entry's own condiment lines under it", 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart(site.setup());
    testing::WriteFileBytes(site.Path("PROD/tab1.chk"),
                            TabHeaderBytes(7, 3) + TabLineBytes(before));
    std::vector<std::string> keys = kTable1;
    for (int k = 0; k < row.ketchups; ++k) keys.push_back("h");
    Ring(Join({keys, {"+", "a", "c", "+"}}));
    std::string lines = TabLineBytes(burger);
    for (int k = 0; k < row.ketchups; ++k) lines += TabLineBytes(ketchup);
    EXPECT_EQ(Tab(1),
              TabHeaderBytes(3, static_cast<int16_t>(4 + row.ketchups)) + lines + cheese_bytes);
    EXPECT_EQ(st().entry.line_count(), row.ketchups + 1);
    EXPECT_EQ(Shown(8, 10, 6), "Cheese");
  }
}

// Esc gives a line of an earlier entry back the price, tax and amount it had before the
// entry's modifiers.
TEST_F(PosEntryTableTest, VoidedModifiersGiveAnEarlierLineItsPriceBack) {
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
      {"next free record below 2", TabHeaderBytes(0, 0)},
      {"more than one past the last record",
       TabHeaderBytes(0, 4) + TabLineBytes(Line("b", 2, "Beer", " 3", " .18", " 3.18", "102"))},
      {"a header cut short before its next free record", TabHeaderBytes(0, 2).substr(0, 8)},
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
  VELP_SKIP_WITHOUT_KILL_POINTS();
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
