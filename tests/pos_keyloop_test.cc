// The station's start-up, main screen, key loop, function key panel, help, table layout and
// table prompt, driven through the one loop with scripted keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pos/core/station_files.h"
#include "pos/display/item_window.h"
#include "pos/display/line_list.h"
#include "pos/mainscreen/main_keys.h"
#include "pos/mainscreen/station_loop.h"
#include "shared/records/status_file.h"
#include "shared/screen/screen.h"
#include "tests/pos_fixture.h"

namespace velp::pos_test {
namespace {

using pos::Outcome;

using PosKeyLoopTest = PosFixture;

TEST_F(PosKeyLoopTest, DispatchOrder) {
  struct Row {
    const char* name;
    std::string key;
    std::string waitress;
    const char* rule;
  };
  const Row rows[] = {
      {"Esc", kEscKey, "N", "void entry"},
      {"grave accent", "`", "N", "shot"},
      {"equals", "=", "N", "shot"},
      {"minus", "-", "N", "minus quantity"},
      {"Insert", ExtendedKey(scan::kInsert), "N", "quantity zero"},
      {"End", ExtendedKey(scan::kEnd), "N", "function key panel"},
      {"Shift+F1", ShiftF(1), "N", "help"},
      {"Shift+F2", ShiftF(2), "N", "exit"},
      {"Shift+F3", ShiftF(3), "N", "register status line"},
      {"Shift+F4", ShiftF(4), "N", "change quantity"},
      {"Shift+F5", ShiftF(5), "N", "sign-off"},
      {"Shift+F6 waitress N", ShiftF(6), "N", "network tables switch"},
      {"Shift+F6 waitress Y", ShiftF(6), "Y", "item window"},
      {"Shift+F7", ShiftF(7), "N", "coupon"},
      {"Shift+F8", ShiftF(8), "N", "check recall"},
      {"Shift+F9", ShiftF(9), "N", "drawer lock"},
      {"Shift+F10", ShiftF(10), "N", "z-out"},
      {"plus", "+", "N", "modifier pages"},
      {"digit 0", "0", "N", "digit quantity"},
      {"digit 9", "9", "N", "digit quantity"},
      {"slash", "/", "N", "item window"},
      {"colon", ":", "N", "item window"},
      {"Enter", kEnterKey, "N", "enter"},
      {"letter a", "a", "N", "ring item"},
      {"letter z", "z", "N", "ring item"},
      {"upper-case A", "A", "N", "item window"},
      {"Home", ExtendedKey(scan::kHome), "N", "table layout"},
      {"F1", F(1), "N", "function key"},
      {"F10", F(10), "N", "function key"},
      {"blank", " ", "N", "next page"},
      {"Left arrow", ExtendedKey(scan::kLeft), "N", "first page"},
      {"Page Up", ExtendedKey(scan::kPageUp), "N", "scroll up"},
      {"Page Down", ExtendedKey(scan::kPageDown), "N", "scroll down"},
      {"Up arrow", ExtendedKey(scan::kUp), "N", "item window"},
      {"character 0 alone", std::string(1, '\0'), "N", "item window"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetupBlock block = site.setup();
    block.waitress_mode = row.waitress;
    MakeStation(block);
    EXPECT_EQ(RuleName(pos::MainScreenRules(), st(), row.key), row.rule);
  }
}

TEST_F(PosKeyLoopTest, StartUpShowsTheMainScreen) {
  EXPECT_EQ(RunStationWith(kSignOn), -1);
  EXPECT_EQ(Shown(1, 1, 12), "VELP STATION");
  EXPECT_EQ(Shown(2, 7, 26), std::string(14, ' ') + "THE TEST BAR");
  EXPECT_EQ(Attr(2, 21), MakeAttribute(7, 0));
  EXPECT_EQ(Shown(2, 58, 4), "   1");
  EXPECT_EQ(Attr(2, 61), MakeAttribute(15, 0));
  EXPECT_EQ(Shown(2, 71, 2), " 3");
  EXPECT_EQ(Attr(2, 72), MakeAttribute(15, 0));
  EXPECT_EQ(Shown(10, 6, 23), "Press SHIFT+F1 for help");
  EXPECT_EQ(Attr(10, 6), MakeAttribute(7, 0));
  // ITEM window: category 5, page 1 is product page 0.
  EXPECT_EQ(Shown(10, 34, 11), "DRINKS PAGE");
  EXPECT_EQ(Attr(10, 34), MakeAttribute(12, 8));
  EXPECT_EQ(Shown(11, 32, 7), "a Beer ");
  EXPECT_EQ(Attr(11, 34), MakeAttribute(7, 0));
  // A text row blanks its key letter in cyan and shows its text in that colour.
  EXPECT_EQ(Shown(13, 32, 16), "  -- SPECIALS --");
  EXPECT_EQ(Attr(13, 32), MakeAttribute(3, 0));
  EXPECT_EQ(Attr(13, 34), MakeAttribute(3, 0));
  EXPECT_EQ(Shown(11, 55, 10), "n Drink 14");
  EXPECT_EQ(Shown(23, 55, 10), "z Drink 26");
  EXPECT_EQ(Shown(25, 1, 79), std::string(79, ' '));
  EXPECT_EQ(st().entry.quantity, 1);
  EXPECT_EQ(st().tape.name(), TestSite::kTapeName);
}

TEST_F(PosKeyLoopTest, NothingReactsUntilAnOperatorSignsOn) {
  // Function keys typed at the operator number fill the field; the number is 0 and asked again.
  EXPECT_EQ(RunStationWith({ShiftF(2), F(1), ExtendedKey(scan::kHome)}), -1);
  EXPECT_EQ(st().signed_on.current, 0);
  EXPECT_EQ(Shown(25, 20, 28), "Please enter Operator Number");
  EXPECT_EQ(Shown(1, 1, 12), "VELP STATION");
  EXPECT_EQ(backend().suspends(), 0) << "Shift+F2 ended the station before sign-on";
}

TEST_F(PosKeyLoopTest, CategoriesAndPagesThroughTheKeyIndex) {
  struct Row {
    const char* name;
    std::vector<std::string> keys;
    const char* title;
    int category;
    int page;
  };
  const Row rows[] = {
      {"F1 shows category 1 page 1", {F(1)}, "FOOD PAGE", 1, 1},
      {"blank past the last page shows category 5 page 1", {F(1), " "}, "DRINKS PAGE", 5, 1},
      {"category whose first page is 99", {F(2)}, "DRINKS PAGE", 5, 1},
      {"blank on category 5", {" "}, "FOOD PAGE", 5, 2},
      {"Left arrow back to category 5 page 1",
       {F(1), ExtendedKey(scan::kLeft)},
       "DRINKS PAGE",
       5,
       1},
      {"an unassigned key redisplays", {F(1), "A"}, "FOOD PAGE", 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakeStation(site.setup());
    EXPECT_EQ(RunStationWith(Join({kSignOn, row.keys})), -1);
    EXPECT_EQ(Shown(10, 34, std::string(row.title).size()), row.title);
    EXPECT_EQ(st().entry.category, row.category);
    EXPECT_EQ(st().entry.page, row.page);
  }
}

TEST_F(PosKeyLoopTest, QuantityKeys) {
  EXPECT_EQ(RunStationWith(Join({kSignOn, {"7"}})), -1);
  EXPECT_EQ(st().entry.quantity, 7);
  MakeStation(site.setup());
  EXPECT_EQ(RunStationWith(Join({kSignOn, {"-"}})), -1);
  EXPECT_EQ(st().entry.quantity, 0.5f);
  MakeStation(site.setup());
  EXPECT_EQ(RunStationWith(Join({kSignOn, {"4", ExtendedKey(scan::kInsert)}})), -1);
  EXPECT_EQ(st().entry.quantity, 0);
}

TEST_F(PosKeyLoopTest, ShortIndexReadsMissingRecordsAsEndOfList) {
  site.WriteIndex({{3, 4}, {5}});
  pos::KeyIndexTable t = pos::LoadKeyIndex(st());
  EXPECT_EQ(t[0][0], 3);
  EXPECT_EQ(t[0][1], 4);
  EXPECT_EQ(t[0][2], 99);
  EXPECT_EQ(t[1][0], 5);
  for (int c = 2; c < 5; ++c)
    for (int p = 0; p < 15; ++p) EXPECT_EQ(t[c][p], 99) << c << "," << p;
}

TEST_F(PosKeyLoopTest, StatusRecordWriteAndRead) {
  StatusRecord status = ReadStatus(/*for_update=*/true);
  EXPECT_EQ(status.Text(StatusRecord::kTapeName), TestSite::kTapeName);
  status.SetInt(StatusRecord::kCheckNumber, 12);
  WriteStatus(status);
  EXPECT_EQ(site.ReadFile("stat.dat").size(), 15u);
  EXPECT_EQ(ReadStatus(/*for_update=*/true).Int(StatusRecord::kCheckNumber), 12);
}

TEST_F(PosKeyLoopTest, CheckNumberUsesItsPicture) {
  StatusRecord status = ReadStatus(/*for_update=*/true);
  status.SetInt(StatusRecord::kCheckNumber, 12345);
  WriteStatus(status);
  EXPECT_EQ(RunStationWith({"3", kEnterKey}), -1);
  EXPECT_EQ(Shown(2, 58, 6), "%12345");
}

TEST_F(PosKeyLoopTest, LineListAndTotalsPanel) {
  pos::Entry& e = st().entry;
  for (const pos::EntryLine& line : std::vector<pos::EntryLine>{{3, "Beer", 10.5f},
                                                                {1, "Note", 0},
                                                                {2, "     Indented", 4},
                                                                {1, "Wine", 5},
                                                                {1, "Burger", 8},
                                                                {12, "Fries", 24.25f}}) {
    ASSERT_TRUE(e.AddLine(line));
  }
  e.last = {.price = 4.5f, .tax = 0.27f, .amount = 4.77f};
  e.running_total = 12345.678f;
  pos::ShowLineList(st(), 6);
  EXPECT_EQ(Text(4, 6, 39), "    Note" + std::string(31, ' ')) << "amount 0: no quantity";
  EXPECT_EQ(Text(5, 6, 39), "  2      Indented" + std::string(22, ' ')) << "no amount";
  EXPECT_EQ(Text(8, 6, 39), " 12 Fries" + std::string(22, ' ') + "  24.25 ");
  EXPECT_EQ(Attr(8, 44), MakeAttribute(15, 0));
  pos::ShowTotalsPanel(st());
  EXPECT_EQ(Text(4, 67, 7), "   4.50");
  EXPECT_EQ(Text(5, 67, 7), "   0.27");
  EXPECT_EQ(Text(6, 67, 7), "   4.77");
  EXPECT_EQ(Text(8, 66, 8), "12345.68");
  EXPECT_EQ(Attr(8, 66), MakeAttribute(15, 0));
  // Scrolling stays within 1 and the line count.
  st().loop.scroll_position = 6;
  pos::ScrollLineList(st(), +1);
  EXPECT_EQ(st().loop.scroll_position, 6);
  st().loop.scroll_position = 1;
  pos::ScrollLineList(st(), -1);
  EXPECT_EQ(st().loop.scroll_position, 1);
  EXPECT_EQ(Text(8, 6, 12), "  3 Beer    ");
}

TEST_F(PosKeyLoopTest, MissingIndexEndsWithGeneralError53) {
  velp::testing::ScopedEnv no_phone{"VELP_SUPPORT_PHONE"};
  site.RemoveFile("Index.dat");
  EXPECT_EQ(RunStationWith({}), 1);
  // No VELP_SUPPORT_PHONE here: the message ends after "Contact Tech Support".
  std::string message = "     53  General Error #  53 -  Contact Tech Support";
  message.resize(80, ' ');
  EXPECT_EQ(Shown(25, 1, 80), message);
  EXPECT_EQ(backend().suspends(), 1);
}

TEST_F(PosKeyLoopTest, MissingTapeEndsWithGeneralError53) {
  site.RemoveFile(std::string("tapes/") + TestSite::kTapeName);
  EXPECT_EQ(RunStationWith({}), 1);
  EXPECT_NE(Shown(25, 3, 20).find("53  General Error"), std::string::npos);
}

TEST_F(PosKeyLoopTest, FunctionKeyPanelToggles) {
  EXPECT_EQ(RunStationWith(Join({kSignOn, {ExtendedKey(scan::kEnd)}})), -1);
  EXPECT_EQ(Shown(11, 8, 11), "ALTKEY KEYS");
  EXPECT_EQ(st().loop.panel, pos::Panel::kAltkey);
  MakeStation(site.setup());
  EXPECT_EQ(RunStationWith(Join({kSignOn, {ExtendedKey(scan::kEnd), ExtendedKey(scan::kEnd)}})),
            -1);
  EXPECT_EQ(Shown(11, 8, 11), "POSBAR KEYS");
  EXPECT_EQ(Shown(12, 14, 11), "DISPLAY ONE");
  EXPECT_EQ(Shown(13, 14, 11), "DISPLAY TWO");
  EXPECT_EQ(Shown(14, 14, 13), "DISPLAY THREE");
  EXPECT_EQ(Shown(15, 14, 12), "DISPLAY FOUR");
  EXPECT_EQ(st().loop.panel, pos::Panel::kPosbar);
}

TEST_F(PosKeyLoopTest, HelpWaitsForEscThenRestores) {
  EXPECT_EQ(RunStationWith(Join({kSignOn, {ShiftF(1), "a", kEnterKey, F(1)}})), -1);
  EXPECT_EQ(Shown(1, 1, 15), "HELP SCREEN ONE");
  MakeStation(site.setup());
  EXPECT_EQ(RunStationWith(Join({kSignOn, {ShiftF(1), "a", kEscKey}})), -1);
  EXPECT_EQ(Shown(1, 1, 12), "VELP STATION");
  EXPECT_EQ(Shown(10, 34, 11), "DRINKS PAGE");
}

TEST_F(PosKeyLoopTest, TableLayoutShowsTablesAndOperators) {
  EXPECT_EQ(RunStationWith(Join({kSignOn, {ExtendedKey(scan::kHome)}})), -1);
  EXPECT_EQ(Shown(1, 1, 10), "FLOOR PLAN");
  EXPECT_EQ(Shown(5, 20, 2), " 2");
  EXPECT_EQ(backend().presented().at(5, 21).attr, MakeAttribute(30, 0));
  EXPECT_EQ(Shown(8, 10, 2), " 3");
  EXPECT_EQ(backend().presented().at(8, 11).attr, MakeAttribute(20, 0));
  EXPECT_EQ(Shown(11, 20, 2), " 6");
  EXPECT_EQ(backend().presented().at(11, 21).attr, MakeAttribute(20, 0));
  EXPECT_EQ(Shown(5, 10, 2), "  ") << "a free table is not drawn";
  EXPECT_EQ(Shown(8, 20, 2), "  ") << "an X table is not drawn";
  EXPECT_EQ(Shown(25, 1, 26), "  Active Operators - 3    ");
}

TEST_F(PosKeyLoopTest, TableLayoutDrawsOnlyTheTablesItsFileHolds) {
  // A Number of Tables of 1E9 walks no more than the records of Tables.dat.
  st().config.setup.number_of_tables = 1e9f;
  EXPECT_EQ(RunStationWith(Join({kSignOn, {ExtendedKey(scan::kHome)}})), -1);
  EXPECT_EQ(Shown(5, 20, 2), " 2");
  EXPECT_EQ(Shown(8, 10, 2), " 3");
}

TEST_F(PosKeyLoopTest, TwentyActiveOperatorsEndAtColumn78) {
  for (int n = 11; n <= 30; ++n) st().signed_on.list.Add(n);
  st().signed_on.current = 30;
  EXPECT_EQ(RunStationWith({ExtendedKey(scan::kHome)}), -1);
  EXPECT_EQ(Shown(25, 21, 3), "11 ");
  EXPECT_EQ(Shown(25, 78, 2), "30");
}

TEST_F(PosKeyLoopTest, TablePromptRefusesBadChoices) {
  struct Row {
    const char* name;
    std::vector<std::string> typed;
  };
  const Row rows[] = {
      {"Enter alone", {kEnterKey}},     {"zero", {"0", kEnterKey}},
      {"a fraction", Type("1.5")},      {"beyond the number of tables", {"7", kEnterKey}},
      {"an X table", {"4", kEnterKey}}, {"negative", {"-", "2", kEnterKey}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakeStation(site.setup());
    EXPECT_EQ(RunStationWith(Join({kSignOn, {F(10)}, row.typed})), -1);
    EXPECT_EQ(Shown(25, 3, 22), "Bad Choice - Try Again");
    EXPECT_EQ(st().entry.table(), 0);
  }
}

TEST_F(PosKeyLoopTest, ChoosingATableShowsTheBanner) {
  EXPECT_EQ(
      RunStationWith(Join({kSignOn, {ExtendedKey(scan::kHome), "9", kEnterKey, "2", kEnterKey}})),
      -1);
  EXPECT_EQ(st().entry.table(), 2);
  EXPECT_EQ(Shown(1, 1, 12), "VELP STATION") << "screen buffer 1 restored";
  EXPECT_EQ(Shown(2, 7, 33), "   Adding to Tab  2              ");
  EXPECT_EQ(backend().presented().at(2, 10).attr, MakeAttribute(12, 0));
  EXPECT_EQ(Shown(25, 1, 70), std::string(70, ' '));
  EXPECT_EQ(Shown(15, 46, 3), "   ") << "the table number is typed blind";
}

TEST_F(PosKeyLoopTest, EscAtTheTablePromptRestoresTheScreen) {
  EXPECT_EQ(RunStationWith(Join({kSignOn, {ExtendedKey(scan::kHome), kEscKey}})), -1);
  EXPECT_EQ(st().entry.table(), 0);
  EXPECT_EQ(Shown(1, 1, 12), "VELP STATION");
}

TEST_F(PosKeyLoopTest, TabNumberEntryPromptsWithoutTheFloorPlan) {
  EXPECT_EQ(RunStationWith(Join({kSignOn, {F(10)}})), -1);
  EXPECT_EQ(Shown(25, 3, 16), "Enter Tab Number");
  EXPECT_EQ(backend().presented().at(25, 3).attr, MakeAttribute(4, 0));
  EXPECT_EQ(Shown(1, 1, 12), "VELP STATION");
}

TEST_F(PosKeyLoopTest, HomeAndF10AreIgnoredWithLines) {
  EXPECT_EQ(RunStationWith(kSignOn), -1);
  st().entry.AddLine({1, "Beer", 3});
  Keys({ExtendedKey(scan::kHome), F(10)});
  EXPECT_THROW(
      {
        for (;;) ASSERT_EQ(MainPass(st()), Outcome::kStay);
      },
      ScriptEnded);
  EXPECT_EQ(Shown(1, 1, 12), "VELP STATION");
  EXPECT_EQ(Shown(25, 3, 16), std::string(16, ' '));
}

TEST_F(PosKeyLoopTest, EnterWithoutLinesOpensTheDrawerAndStartsAfresh) {
  EXPECT_EQ(RunStationWith(Join({kSignOn, {"7", kEnterKey}})), -1);
  EXPECT_EQ(site.ReadFile(TestSite::kDrawerSpool), std::string("\x07\x07\r\n"));
  EXPECT_EQ(st().entry.quantity, 1) << "a fresh entry";
  EXPECT_EQ(st().signed_on.current, 3);
}

TEST_F(PosKeyLoopTest, ExitEndsOnlyAnEmptyEntry) {
  EXPECT_EQ(RunStationWith(Join({kSignOn, {ShiftF(2)}})), 0);
  EXPECT_FALSE(st().tape.is_open());
  EXPECT_EQ(backend().suspends(), 1);
  MakeStation(site.setup());
  EXPECT_EQ(RunStationWith(kSignOn), -1);
  st().entry.AddLine({1, "Beer", 3});
  st().entry.AddLine({1, "Wine", 4});
  EXPECT_EQ(pos::Dispatch(st(), ShiftF(2)), Outcome::kStay);
}

TEST_F(PosKeyLoopTest, SignOffAndOperatorChangeGoThroughTheRedraw) {
  // F5 clears the current operator; 3 comes back by number alone.
  EXPECT_EQ(RunStationWith(Join({kSignOn, {F(5), "3", kEnterKey, ShiftF(5), "3", kEnterKey}})), -1);
  EXPECT_EQ(st().signed_on.list.count(), 0);
  EXPECT_EQ(st().signed_on.current, 0);
  EXPECT_EQ(Shown(25, 20, 28), "Please enter Operator Number");
}

TEST_F(PosKeyLoopTest, RefusedPasswordRedrawsWithTheLastOperator) {
  EXPECT_EQ(RunStationWith(Join({kSignOn,
                                 {F(5), "5", kEnterKey},
                                 Type("pass5678"),
                                 {"k"},
                                 {F(5)},
                                 {"7", kEnterKey},
                                 Type("bad"),
                                 {kEnterKey, "k"}})),
            -1);
  EXPECT_EQ(st().signed_on.current, 5);
  EXPECT_EQ(Shown(2, 71, 2), " 5");
  EXPECT_EQ(Shown(1, 1, 12), "VELP STATION");
}

TEST_F(PosKeyLoopTest, ThousandsOfKeysKeepOneLoop) {
  SetupBlock block = site.setup();
  block.waitress_mode = "Y";  // Enter starts a fresh entry without opening the drawer
  MakeStation(block);
  std::vector<std::string> keys = kSignOn;
  for (int i = 0; i < 20000; ++i) {
    keys.push_back(ExtendedKey(scan::kEnd));
    keys.push_back(kEnterKey);
  }
  EXPECT_EQ(RunStationWith(keys), -1);
  EXPECT_EQ(backend().keys_left(), 0u);
  EXPECT_EQ(st().loop.panel, pos::Panel::kPosbar);
  EXPECT_GT(stack.reads, 40000);
  EXPECT_EQ(stack.growth(), 0u) << "the stack grew while the keys were read";
}

}  // namespace
}  // namespace velp::pos_test
