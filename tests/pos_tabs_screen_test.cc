// The tab screen on a scripted console: what it shows, its key table in each state, the
// commands that change the tab (records compared) and where it leaves the main screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pos/tabs/tab_edit.h"
#include "pos/tabs/tab_view.h"
#include "pos/tabs/table_status.h"
#include "pos/tabscreen/tab_screen.h"
#include "shared/base/errors.h"
#include "shared/records/checkline_record.h"
#include "shared/records/tab_file.h"
#include "shared/screen/windows.h"
#include "tests/pos_tabs_fixture.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

using R = CheckLineRecord;

const std::string kDown = ExtendedKey(scan::kDown);
const std::string kUp = ExtendedKey(scan::kUp);
const std::string kPgDn = ExtendedKey(scan::kPageDown);
const std::string kPgUp = ExtendedKey(scan::kPageUp);

CheckLineRecord Item(const std::string& name, int qty, float price, float tax, char patron = '1',
                     const std::string& cls = "b") {
  return MakeTabLine({.description = name,
                      .line_class = cls,
                      .quantity = qty,
                      .price = price,
                      .tax = tax,
                      .amount = price + tax,
                      .patron = std::string(1, patron)});
}

std::vector<CheckLineRecord> Items(int n) {
  std::vector<CheckLineRecord> lines;
  for (int i = 1; i <= n; ++i) lines.push_back(Item("Item " + std::to_string(i), 1, 1, 0));
  return lines;
}

class PosTabsScreenTest : public PosTabScreenFixture {
 protected:
  // Tab 2 open (status "a") with `lines`, then `keys` in the tab screen.
  void OnTab(const std::vector<CheckLineRecord>& lines, const std::vector<std::string>& keys) {
    ShowTab(lines, 'a');
    TabKeys(keys);
  }
  std::string Row(int row) { return Text(row, 9, 35); }
};

TEST_F(PosTabsScreenTest, ShowsTheTabItsTotalsAndItsLines) {
  OnTab({Item("Pint", 2, 3, .18f), MakeTabLine({.description = "Ketchup", .condiment = "COND"}),
         Item("Water", 1, 1, 0, '2', "m")},
        {});
  EXPECT_EQ(Text(3, 32, 4), "   2");
  EXPECT_EQ(Text(4, 32, 6), "ALICE ");
  EXPECT_EQ(Text(5, 32, 4), "   4");
  EXPECT_EQ(Text(13, 58, 3), "  2") << "the condiment is no item";
  EXPECT_EQ(Text(4, 67, 7), "   4.00");
  EXPECT_EQ(Text(5, 67, 7), "   0.18");
  EXPECT_EQ(Text(6, 67, 7), "   4.18");
  EXPECT_EQ(Text(8, 66, 8), "    4.18");
  EXPECT_EQ(Row(8), "1  2 Pint                      3.18");
  EXPECT_EQ(Row(9), "1    Ketchup                       ");
  EXPECT_EQ(Row(10), "2  1 Water                     1.00");
  EXPECT_EQ(Attr(8, 11), MakeAttribute(7, 1)) << "the cursor bar";
  EXPECT_EQ(Attr(9, 11), MakeAttribute(7, 0));
  EXPECT_EQ(Attr(10, 9), MakeAttribute(14, 7));
  EXPECT_EQ(Text(20, 40, 4), "    ") << "three lines: no more";
}

TEST_F(PosTabsScreenTest, MoreAndPagingByTenRecords) {
  struct Case {
    int lines;
    bool more;
    bool next_page;
  };
  for (const Case& c : {Case{9, false, false}, Case{10, false, true}, Case{11, true, true}}) {
    SCOPED_TRACE(c.lines);
    Begin(site.setup());
    const int beeps = backend().beeps();
    OnTab(Items(c.lines), {kPgDn});
    EXPECT_EQ(Text(20, 40, 4), c.more ? "more" : "    ");
    EXPECT_EQ(backend().beeps() - beeps, c.next_page ? 0 : 1);
    EXPECT_EQ(Row(8).substr(5, 7), c.lines == 11 ? "Item 11" : c.next_page ? "       " : "Item 1 ");
  }
  TabKeys({kPgUp});
  EXPECT_EQ(Row(8).substr(5, 7), "Item 1 ");
}

TEST_F(PosTabsScreenTest, RowsAddressTheLinesTheyShow) {
  // Void the first line: the second moves up to row 8 and F8 there voids it, not the record
  // hidden under it. The cursor bar does not go below the last line shown.
  OnTab({Item("Pint", 1, 3, .18f), Item("Beer", 1, 3, .18f), Item("Wine", 1, 5, .3f)},
        {ExtendedKey(scan::F(8))});
  EXPECT_EQ(Row(8).substr(5, 4), "Beer");
  EXPECT_EQ(Text(13, 58, 3), "  2");
  TabKeys({ExtendedKey(scan::F(8))});
  EXPECT_EQ(TabRecord(2, 2).Text(R::kLineClass), "Z");
  EXPECT_EQ(TabRecord(2, 3).Text(R::kLineClass), "Z");
  EXPECT_EQ(TabRecord(2, 3).Text(R::kLineCode), "05");
  EXPECT_EQ(TabRecord(2, 3).Text(R::kAmount), " 3.18   ") << "the amount stays in the file";
  EXPECT_EQ(Text(6, 67, 7), "   5.30");
  TabKeys({kDown, kDown, "L", "3"});
  EXPECT_EQ(TabRecord(2, 4).Text(R::kPatron), "3") << "only one line is shown";
}

TEST_F(PosTabsScreenTest, OneMoreAsItemEntryWouldRingIt) {
  OnTab({Item("Pint", 2, 3, .18f), Item("Water", 1, 1, 0, '1', "m"),
         Item("Chips", 1, 2.15f, .129f, '1', "f"), Item("Free Pint", 0, 0, 0)},
        {"d", kDown, "D", kDown, "d", kDown, "d"});
  EXPECT_EQ(TabRecord(2, 2).Int(R::kQuantity), 3);
  EXPECT_EQ(TabRecord(2, 2).Text(R::kPrice), " 4.5    ");
  EXPECT_EQ(TabRecord(2, 2).Text(R::kTax), " .27    ");
  EXPECT_EQ(TabRecord(2, 2).Text(R::kAmount), " 4.77   ");
  EXPECT_EQ(TabRecord(2, 3).Text(R::kPrice), " 2      ");
  EXPECT_EQ(TabRecord(2, 3).Text(R::kTax), " 0      ") << "an untaxed line stays untaxed";
  EXPECT_EQ(TabRecord(2, 3).Text(R::kAmount), " 2      ");
  EXPECT_EQ(TabRecord(2, 4).Int(R::kQuantity), 1) << "a food line is left alone";
  EXPECT_EQ(TabRecord(2, 5).Int(R::kQuantity), 1);
  EXPECT_EQ(TabRecord(2, 5).Text(R::kAmount), " 0      ") << "a free line stays free";
  EXPECT_EQ(TabRecord(2, 2).Text(R::kSent), "      ");
  EXPECT_EQ(Text(6, 67, 7), "   9.05");
}

// One more on a line rung with the Minus Quantity adds another half as item entry rings it:
// the rounded price again and the tax of the unrounded price again (2.20 wine, halves rounded
// to .25, 6 %).
TEST_F(PosTabsScreenTest, OneMoreOnAHalfLineAddsTheFieldsOfAnotherHalf) {
  OnTab({MakeTabLine({.description = "House Red",
                      .line_class = "d",
                      .quantity = 1,
                      .price = 1.25f,
                      .tax = .066f,
                      .amount = 1.316f,
                      .line_code = "02"})},
        {"d"});
  EXPECT_EQ(TabRecord(2, 2).Int(R::kQuantity), 2);
  EXPECT_EQ(TabRecord(2, 2).Text(R::kPrice), " 2.5    ");
  EXPECT_EQ(TabRecord(2, 2).Text(R::kTax), " .132   ");
  EXPECT_EQ(TabRecord(2, 2).Text(R::kAmount), " 2.632  ");
  EXPECT_EQ(TabRecord(2, 2).Text(R::kLineCode), "02");
}

TEST_F(PosTabsScreenTest, SplitModeSetsPatronsAndRefusesTheOtherCommands) {
  OnTab({Item("Pint", 1, 3, .18f), Item("Beer", 1, 3, .18f)}, {"L"});
  EXPECT_EQ(Shown(25, 10, 27), " Splitting check mode is ON");
  const std::string before = Tab(2);
  const int beeps = backend().beeps();
  TabKeys({"d", "S", ExtendedKey(scan::F(6)), ExtendedKey(scan::F(8)), kEnterKey, "e", "P"});
  EXPECT_EQ(backend().beeps() - beeps, 7);
  EXPECT_EQ(Tab(2), before);
  TabKeys({"3", kDown, "7"});
  EXPECT_EQ(TabRecord(2, 2).Text(R::kPatron), "3");
  EXPECT_EQ(TabRecord(2, 3).Text(R::kPatron), "7");
  EXPECT_EQ(Text(8, 9, 1), "3");
  TabKeys({"l"});
  EXPECT_EQ(Text(25, 3, 60), std::string(60, ' '));
}

TEST_F(PosTabsScreenTest, GuestsGoIntoTheTabHeader) {
  OnTab({Item("Pint", 1, 3, .18f)}, Join({{"E"}, Type("12"), {kEnterKey}}));
  EXPECT_EQ(TabRecord(2, 1).Text(R::kAmount), " 12     ");
  EXPECT_EQ(Text(5, 32, 4), "  12");
  TabKeys(Join({{"e"}, Type("x9"), {kEnterKey}}));
  EXPECT_EQ(TabRecord(2, 1).Text(R::kAmount), " 0      ") << "no number is 0";
  TabKeys({"e", kEscKey});
  EXPECT_EQ(TabRecord(2, 1).Text(R::kAmount), " 0      ") << "Esc keeps the guests";
}

TEST_F(PosTabsScreenTest, AnotherTabByNumberIsOpenedAsTyped) {
  WriteTab(5, {Item("Wine", 1, 5, .3f)});
  OnTab({Item("Pint", 1, 3, .18f)}, {"5", kEnterKey});
  EXPECT_EQ(Text(3, 32, 4), "   5");
  EXPECT_EQ(Row(8).substr(5, 4), "Wine");
  TabKeys({"1", "2", "x", kEnterKey});  // 12 is above the Number of Tables: refused
  EXPECT_EQ(Text(3, 32, 4), "   5");
  TabKeys({"3", kEscKey});
  EXPECT_EQ(Text(3, 32, 4), "   5");
  TabKeys({"0", "5", kEnterKey});  // "05" is table 5: its tab is shown, no tab05.chk is made
  EXPECT_FALSE(std::filesystem::exists(site.Path("PROD/tab05.chk")));
  EXPECT_EQ(st().entry.table(), 5);
  EXPECT_EQ(Text(3, 32, 4), "   5");
  EXPECT_EQ(Row(8).substr(5, 4), "Wine");
}

// A number the table file holds no record for, or above the Number of Tables, is refused as
// a two-digit one above it is: the shown tab stays, and printing its checks then writes the
// status of that table only. The typed tab has lines, so opening it would show it.
TEST_F(PosTabsScreenTest, AnotherTabByNumberIsRefusedUnlessTheTableFileHoldsIt) {
  struct Case {
    int tables;  // the Number of Tables; the table file holds 6
    std::string typed;
  };
  const Case cases[] = {
      {6, "9"},              // one digit above the Number of Tables
      {10, "7"},             // within the Number of Tables, past the end of the file
      {10, "07"}, {3, "5"},  // held by the file but above the Number of Tables
      {6, "0"},              // there is no table 0
      {6, "00"},
  };
  const std::string held = site.ReadFile("Tables.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + " of " + std::to_string(c.tables));
    testing::WriteFileBytes(site.Path("Tables.dat"), held);
    SetupBlock block = site.setup();
    block.number_of_tables = static_cast<float>(c.tables);
    Begin(block);
    const std::string typed_tab = site.Path("PROD/tab" + c.typed + ".chk");
    WriteTab(2, {Item("Wine", 1, 5, .3f)});
    testing::WriteFileBytes(typed_tab, site.ReadFile("PROD/tab2.chk"));
    std::string tables = site.ReadFile("Tables.dat");
    std::vector<std::string> keys(c.typed.size());
    for (size_t i = 0; i < c.typed.size(); ++i) keys[i] = c.typed.substr(i, 1);
    keys.push_back(kEnterKey);
    OnTab({Item("Pint", 1, 3, .18f)}, keys);
    EXPECT_EQ(Text(3, 32, 4), "   2") << "the shown tab stays";
    EXPECT_EQ(Row(8).substr(5, 4), "Pint");
    TabKeys({"p"});
    tables[1 * TableRecord::kSize + 4] = 'P';
    EXPECT_EQ(site.ReadFile("Tables.dat"), tables);
    std::filesystem::remove(typed_tab);
  }
}

// The search steps only through the tables the file holds: with none open it ends on the
// file's last table, never on a Number of Tables past its end.
TEST_F(PosTabsScreenTest, TheNextOpenTabSearchStaysWithinTheTableFile) {
  SetupBlock block = site.setup();
  block.number_of_tables = 10;
  Begin(block);
  WriteTab(6, {Item("Pint", 1, 3, .18f)});
  WriteTab(10, {Item("Wine", 1, 5, .3f)});
  std::string tables = site.ReadFile("Tables.dat");
  Ring(Join({kTabScreen, {"p"}}));
  EXPECT_NE(Spool("CHECK.SPL").find("Pint"), std::string::npos) << "table 6's check";
  tables[5 * TableRecord::kSize + 4] = 'P';
  EXPECT_EQ(site.ReadFile("Tables.dat"), tables);

  // Nor is a status ever written past the end, whoever names the table.
  pos::SetTableStatus(st(), 9, 'P');
  pos::SetTableStatus(st(), 0, 'P');
  EXPECT_EQ(site.ReadFile("Tables.dat"), tables);
}

TEST_F(PosTabsScreenTest, NextOpenTabAndWhereTheScreenLeaves) {
  WriteTab(5, {Item("Wine", 1, 5, .3f)});
  SetStatus(5, 'P');
  OnTab({Item("Pint", 1, 3, .18f)}, {ExtendedKey(scan::F(6))});
  EXPECT_EQ(Text(3, 32, 4), "   5");
  TabKeys({ExtendedKey(scan::F(6))});
  EXPECT_EQ(Text(3, 32, 4), "   2") << "round to table 2 again";
  TabKeys({kEscKey});
  EXPECT_EQ(st().entry.table(), 0);
  More(Join({kTabScreen, {"a"}}));
  EXPECT_EQ(st().entry.table(), 2);
  EXPECT_EQ(Text(2, 7, 32), "   Adding to Tab  2             ");
  EXPECT_EQ(Attr(2, 10), MakeAttribute(12, 0));
  More({"c"});  // items go to the tab again
  EXPECT_EQ(TabRecord(2, 3).Text(R::kDescription).substr(0, 5), "Chips");
}

// The table stays current, with the banner of a table added to, only when the last key read
// before leaving was "A" or "a": the add key itself, or the answer to the last prompt to take
// a check from the printer. "A" chosen as a tender, or typed into a table number, keeps
// nothing.
TEST_F(PosTabsScreenTest, OnlyALastKeyOfAKeepsTheTable) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    bool kept;
  };
  const Case cases[] = {
      {"Esc", {kEscKey}, false},
      {"add to tab", {"a"}, true},
      {"add to tab, upper case", {"A"}, true},
      {"payment left after the tender A", {kEnterKey, "a", kEscKey}, false},
      {"paid after the tender A", {kEnterKey, "A", kEnterKey, kEscKey}, false},
      {"checks, the removal answered with a", {"p", "a"}, true},
      {"checks, the removal answered with another key", {"p", "k"}, false},
      {"a table without a tab typed", {"5", kEnterKey}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin(site.setup());
    ShowTab({Item("Pint", 1, 3, .18f, '1'), Item("Wine", 1, 5, .3f, '2')}, 'a');
    ASSERT_TRUE(TabKeys(c.keys)) << "the tab screen was not left";
    EXPECT_EQ(st().entry.table(), c.kept ? 2 : 0);
    if (c.kept) {
      EXPECT_EQ(Text(2, 7, 32), "   Adding to Tab  2             ");
      EXPECT_EQ(Attr(2, 10), MakeAttribute(12, 0));
    }
  }
}

TEST_F(PosTabsScreenTest, TheScreenIsNotOpenedWithAnEntryOrATable) {
  WriteTab(2, {Item("Pint", 1, 3, .18f)});
  SetStatus(2, 'a');
  Ring(Join({SelectTable(1), kTabScreen}));
  EXPECT_EQ(st().entry.table(), 1);
  EXPECT_EQ(Text(3, 32, 4), "    ");
  // No open tab at all: the last table's tab is tried, and it has none.
  SetStatus(2, ' ');
  Begin(site.setup());
  Ring(kTabScreen);
  EXPECT_EQ(st().entry.table(), 0);
  EXPECT_TRUE(std::filesystem::exists(TabPath(6)));
}

TEST_F(PosTabsScreenTest, SortRunsTheTabSorterOnTheTabAndShowsItAgain) {
  const std::string args = site.Path("sorter-args");
  testing::WriteExecutable(site.Path("fake-velptsrt"),
                           "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args + "'\n");
  st().find_program = [&](std::string_view name) -> std::optional<std::string> {
    if (name == "VELPTSRT") return site.Path("fake-velptsrt");
    return std::nullopt;
  };
  OnTab({Item("Pint", 1, 3, .18f)}, {"s"});
  EXPECT_EQ(site.ReadFile("sorter-args"), "c:\\PROD\\tab2.chk\n");
  EXPECT_EQ(Row(8).substr(5, 4), "Pint");
  EXPECT_EQ(backend().suspends(), 1);
}

TEST_F(PosTabsScreenTest, ADamagedTabIsNamedAndLeftAsItWas) {
  WriteTab(2, {Item("Pint", 1, 3, .18f)});
  std::string bytes = Tab(2);
  bytes[8] = 1;  // next free record 1
  testing::WriteFileBytes(TabPath(2), bytes);
  SetStatus(2, 'a');
  Ring(kTabScreen);
  EXPECT_EQ(Tab(2), bytes);
  EXPECT_EQ(st().entry.table(), 0);
  EXPECT_NE(Shown(25, 1, 79).find("Damaged tab header in c:\\PROD\\tab2.chk"), std::string::npos)
      << Shown(25, 1, 79);
  EXPECT_EQ(Text(3, 32, 4), "    ") << "the main screen is back";
}

TEST_F(PosTabsScreenTest, TheKeyTableAsksSplitModeWaitressModeAndTheTabDirectory) {
  struct Case {
    const char* name;
    std::string key;
    bool split;
    const char* waitress;
    const char* tab_directory;
    const char* rule;
  };
  const Case cases[] = {
      {"D", "D", false, "N", "c:\\PROD\\", "one more"},
      {"D in split mode", "d", true, "N", "c:\\PROD\\", "beep"},
      {"a digit", "4", false, "N", "c:\\PROD\\", "another tab"},
      {"a digit in split mode", "4", true, "N", "c:\\PROD\\", "patron"},
      {"Enter", kEnterKey, false, "N", "c:\\PROD\\", "payment"},
      {"Enter at a waiting-staff station", kEnterKey, false, "Y", "c:\\PROD\\", "beep"},
      {"L in split mode", "l", true, "N", "c:\\PROD\\", "split mode"},
      {"A", "A", false, "N", "C:\\prod\\", "add to tab"},
      {"A on the network tabs", "a", false, "N", "G:\\PROD\\", "beep"},
      {"F8 in split mode", ExtendedKey(scan::F(8)), true, "N", "c:\\PROD\\", "beep"},
      {"Up in split mode", kUp, true, "N", "c:\\PROD\\", "cursor up"},
      {"help", ExtendedKey(scan::ShiftF(1)), true, "N", "c:\\PROD\\", "help"},
      {"Esc", kEscKey, true, "Y", "G:\\PROD\\", "leave"},
      {"an upper-case letter of nothing", "Q", false, "N", "c:\\PROD\\", "beep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupBlock block = site.setup();
    block.waitress_mode = c.waitress;
    Begin(block);
    st().files.tab_directory = c.tab_directory;
    pos::TabView v(st());
    v.split = c.split;
    EXPECT_EQ(RuleName(pos::TabScreenRules(), std::as_const(v), c.key), c.rule);
  }
}

TEST_F(PosTabsScreenTest, OneMoreAtAWaitingStaffStationPrintsTheAddedOne) {
  SetupBlock block = site.setup();
  block.waitress_mode = "Y";
  Begin(block);
  OnTab({Item("Pint", 2, 3, .18f)}, {"d", ExtendedKey(scan::F(8))});
  EXPECT_EQ(Spool("ORDER.SPL"), "14:05:09 1 Pint                  2 \r\n");
  EXPECT_EQ(TabRecord(2, 2).Text(R::kSent), "P     ");
  EXPECT_EQ(TabRecord(2, 2).Int(R::kQuantity), 3);
  EXPECT_EQ(TabRecord(2, 2).Text(R::kLineClass), "b") << "F8 voids nothing there";
}

TEST_F(PosTabsScreenTest, TheShownTabIsHeldAgainstOtherStations) {
  OnTab({Item("Pint", 1, 3, .18f)}, {});
  EXPECT_EQ(testing::ErrorOf([&] { OpenTabFile(TabPath(2)); }), kErrFileHeld);
  TabKeys({kEscKey});
  EXPECT_EQ(testing::ErrorOf([&] { OpenTabFile(TabPath(2)); }), 0) << "let go on leaving";
}

TEST_F(PosTabsScreenTest, FieldsThatHoldNoNumberCountAsTheirLeadingNumber) {
  CheckLineRecord odd = Item("Odd", 1, 0, 0, 'x');
  odd.SetText(R::kPrice, "2.5abc");
  odd.SetText(R::kTax, "abc");
  odd.SetText(R::kAmount, "-");
  OnTab({Item("Pint", 1, 3, .18f), odd}, {});
  EXPECT_EQ(Text(4, 67, 7), "   5.50");
  EXPECT_EQ(Text(5, 67, 7), "   0.18");
  EXPECT_EQ(Text(6, 67, 7), "   3.18");
  EXPECT_EQ(Row(9), "x  1 Odd                       0.00");
}

TEST(TabEditTest, RaiseByOne) {
  CheckLineRecord taxed = MakeTabLine({.quantity = 2, .price = 3, .tax = .18f, .amount = 3.18f});
  ASSERT_TRUE(pos::RaiseByOne(taxed, .06f));
  EXPECT_EQ(taxed.Int(R::kQuantity), 3);
  EXPECT_FLOAT_EQ(static_cast<float>(taxed.Decimal(R::kAmount)), 4.77f);
  CheckLineRecord food = MakeTabLine({.line_class = "F", .quantity = 1, .price = 2});
  EXPECT_FALSE(pos::RaiseByOne(food, .06f));
  EXPECT_EQ(food.Int(R::kQuantity), 1);
}

}  // namespace
}  // namespace velp::pos_test
