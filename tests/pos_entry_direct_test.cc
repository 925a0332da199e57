// Item entry in a direct sale: every line goes to the register tape at once. Keys are scripted
// on a station of the entry test site; the tape and stat.dat are compared byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pos/mainscreen/startup.h"
#include "shared/screen/keys.h"
#include "shared/screen/screen.h"
#include "tests/pos_entry_fixture.h"

namespace velp::pos_test {
namespace {

// Scripts keys into a signed-on station and checks the tape, the record count in stat.dat, the
// entry's state and the screen. Ring signs the operator on and then types; More goes on typing
// into the station already running. Restart builds a new station over the same site files without
// emptying the tape, so the rows of a table share one tape. Record 1 of the tape is its opening
// record, so a count of 1 means nothing was rung.
class PosEntryDirectTest : public PosEntryFixture {};

const std::string kPgUp = ExtendedKey(scan::kPageUp);
const std::string kPgDn = ExtendedKey(scan::kPageDown);

// The scripts type quantity 4 before a key with no product behind it. Quantity 1 afterwards shows
// that the refused key used up the 4, which would otherwise multiply the next item.
TEST_F(PosEntryDirectTest, KeysThatRingNothing) {
  struct Row {
    const char* name;
    std::vector<std::string> keys;
  };
  const Row rows[] = {
      {"a text row", {"4", "e"}},
      {"a blank product", {"4", "z"}},
      {"a page past the end of ProdDB.DAT", {" ", "4", "a"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart(site.setup());
    const std::string before = Tape();
    Ring(row.keys);
    EXPECT_EQ(Tape(), before);
    EXPECT_EQ(TapeCount(), 1);
    EXPECT_EQ(st().entry.line_count(), 0);
    EXPECT_EQ(st().entry.quantity, 1);
  }
  // Looks at the screen left by the last row of the table, so the row that pages past the end has
  // to stay last.
  EXPECT_EQ(Shown(11, 34, 20), std::string(20, ' ')) << "products past the end show blank";
}

TEST_F(PosEntryDirectTest, PagingKeysFollowTheKeyIndex) {
  // One list for each category, 1 to 5, in the order Space walks its pages; 99 ends a list and
  // category 5 is home. Category 2 has no 99: fourteen Spaces after F2 reach its fifteenth entry,
  // product page 2, and one more goes home.
  site.WriteIndex(
      {{1, 99}, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2}, {99}, {-3, 99}, {0, 2, 99}});
  struct Row {
    const char* name;
    std::vector<std::string> keys;
    const char* title;
    int category;
    int page;
  };
  const Row rows[] = {
      {"F1 page 1", {F(1)}, "FOOD MODS", 1, 1},
      {"Space past the 99", {F(1), " "}, "HOME PAGE", 5, 1},
      {"F2 page 15", Join({{F(2)}, std::vector<std::string>(14, " ")}), "FOOD MODS TWO", 2, 15},
      {"Space past page 15 is the end", Join({{F(2)}, std::vector<std::string>(15, " ")}),
       "HOME PAGE", 5, 1},
      {"F3 whose first page is 99", {F(3)}, "HOME PAGE", 5, 1},
      {"Space on the home category", {" "}, "FOOD MODS TWO", 5, 2},
      {"Left arrow", {F(2), " ", ExtendedKey(scan::kLeft)}, "HOME PAGE", 5, 1},
      {"a negative product page shows blank products", {F(4)}, "         ", 4, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart(site.setup());
    Ring(row.keys);
    EXPECT_EQ(Shown(10, 34, std::string(row.title).size()), row.title);
    EXPECT_EQ(st().entry.category, row.category);
    EXPECT_EQ(st().entry.page, row.page);
  }
  More({"a"});
  EXPECT_EQ(TapeCount(), 1) << "a blank product rings nothing";
}

TEST_F(PosEntryDirectTest, WaitressModeRingsOnlyOntoATable) {
  SetupBlock block = site.setup();
  block.waitress_mode = "Y";
  Restart(block);
  Ring({"a"});
  EXPECT_EQ(TapeCount(), 1);
  EXPECT_EQ(st().entry.line_count(), 0);
  // Opens table 1 in the same station, so the key refused above now writes record 2 of the tab,
  // behind its header.
  More({F(10), "1", kEnterKey, "a"});
  EXPECT_EQ(st().entry.line_count(), 1);
  EXPECT_EQ(RecordAt(Tab(1), 2).substr(60, 4), "Pint");
}

TEST_F(PosEntryDirectTest, APriceThatIsNoNumberRingsItsLeadingNumber) {
  Ring({"f"});
  EXPECT_EQ(RecordAt(Tape(), 2).substr(16, 24),
            " 2.5    "
            " 0      "
            " 2.5    ");
}

TEST_F(PosEntryDirectTest, TheEntryHoldsAHundredLines) {
  std::vector<std::string> keys(100, "g");
  keys.push_back("g");
  keys.push_back(F(7));  // a special price would be a 101st line too
  Ring(keys);
  // The opening record plus one hundred lines. The 101st product and the special price are each
  // refused with a beep, and neither changes the total.
  EXPECT_EQ(TapeCount(), 101);
  EXPECT_EQ(st().entry.line_count(), 100);
  EXPECT_EQ(backend().beeps(), 2);
  EXPECT_EQ(Shown(8, 66, 8), "  100.00");
}

TEST_F(PosEntryDirectTest, LineListScrolls) {
  Ring({"a", "b", "c", "d", "+", "g", "a", "b"});
  ASSERT_EQ(st().entry.line_count(), 7);
  EXPECT_EQ(Shown(4, 10, 5), "Chips");
  EXPECT_EQ(Shown(8, 10, 5), "Beer ");
  More({kPgUp, kPgUp});
  EXPECT_EQ(Shown(4, 10, 5), "Pint ");
  EXPECT_EQ(Shown(8, 10, 5), "Water");
  More({kPgUp, kPgUp, kPgUp, kPgUp, kPgUp, kPgUp});
  EXPECT_EQ(Shown(8, 6, 39), "  1 Pint" + std::string(23, ' ') + "   1.50 ");
  EXPECT_EQ(Shown(7, 6, 39), std::string(39, ' '));
  More({kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kPgDn});
  EXPECT_EQ(st().loop.scroll_position, 7);
  EXPECT_EQ(Shown(8, 10, 5), "Beer ");
  EXPECT_EQ(Shown(4, 67, 7), "   3.00") << "scrolling leaves the totals panel";
}

// A station started again after a sale left unfinished says so once an operator is signed on,
// with the number and the sum of the lines not cancelled, until the main screen is drawn again.
TEST_F(PosEntryDirectTest, AStartAfterASaleLeftUnfinishedSaysItOnRow25Once) {
  Ring({"3", "a", "c", "b", F(8)});  // three pints 4.77, chips 2.279, a beer cancelled
  Restart(site.setup());
  Ring({});
  ASSERT_TRUE(st().unfinished_check.has_value());
  EXPECT_EQ(st().unfinished_check->check_number, 1);
  EXPECT_EQ(st().unfinished_check->first_record, 2);
  EXPECT_EQ(st().unfinished_check->last_record, 4);
  // The cancelled beer still counts as a line and holds record 4, but adds nothing to the amount:
  // 4.77 + 2.279 = 7.049.
  EXPECT_EQ(st().unfinished_check->lines, 3);
  EXPECT_NEAR(st().unfinished_check->amount, 7.049, 1e-9);
  const std::string note = "Check 1 left unfinished - 7.05 on the tape";
  EXPECT_EQ(Shown(25, 1, 80), "  " + note + std::string(78 - note.size(), ' '));
  EXPECT_EQ(backend().presented().at(25, 3).attr, MakeAttribute(4, 0));
  EXPECT_EQ(Shown(2, 58, 4), "   2") << "the next sale has a number of its own";
  // The main screen drawn again, as after the next sale, says it no more.
  pos::MainScreenRedraw(st());
  pos::EntryReset(st());
  EXPECT_EQ(Text(25, 1, 80), std::string(80, ' ')) << "said once";
  // A station that stopped between sales has nothing to say.
  Restart(site.setup());
  Ring({});
  EXPECT_FALSE(st().unfinished_check.has_value());
  EXPECT_EQ(Shown(25, 1, 80), std::string(80, ' '));
}

// The note is built from the check number and the amount alone. A negative amount keeps its minus
// sign after the dash that separates it.
TEST(UnfinishedCheckNote, TheSumIsRoundedToCentsAsTheCashSaleWindowRoundsIt) {
  struct Row {
    const char* name;
    int check;
    double amount;
    const char* note;
  } rows[] = {
      {"two pints of 4.452", 12, 8.904, "Check 12 left unfinished - 8.90 on the tape"},
      {"half a cent goes up", 3, 8.905, "Check 3 left unfinished - 8.91 on the tape"},
      {"every line cancelled", 1, 0, "Check 1 left unfinished - 0.00 on the tape"},
      {"a coupon above the lines", 7, -2.5, "Check 7 left unfinished - -2.50 on the tape"},
      {"a long check", 32766, 12345.678, "Check 32766 left unfinished - 12345.68 on the tape"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(pos::UnfinishedCheckNote({.check_number = row.check, .amount = row.amount}),
              row.note);
  }
}

}  // namespace
}  // namespace velp::pos_test
