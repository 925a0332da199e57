// Figures written with a picture on the station's screens: each blanks the whole of its place
// first, so a figure too wide for its picture ("%...") leaves nothing behind when a shorter
// one follows, and none is written past its window's border.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pos/display/line_list.h"
#include "pos/display/main_rows.h"
#include "tests/pos_day_fixture.h"

namespace velp::pos_test {
namespace {

class FiguresTest : public DayFixture {
 protected:
  // Sets one figure of the entry and shows the totals panel.
  std::function<void(float)> Panel(float& (*figure)(pos::Entry&)) {
    return [this, figure](float v) {
      figure(st().entry) = v;
      pos::ShowTotalsPanel(st());
    };
  }
};

TEST_F(FiguresTest, AShorterFigureLeavesNothingOfAnOverflowBefore) {
  struct Row {
    const char* name;
    std::function<void(float)> show;
    int row, col, room;
    std::string shown;  // the place after 1234567.2 and then 2
  } rows[] = {
      {"Price", Panel([](pos::Entry& e) -> float& { return e.last.price; }), 4, 67, 13,
       "   2.00      "},
      {"Tax", Panel([](pos::Entry& e) -> float& { return e.last.tax; }), 5, 67, 13,
       "   2.00      "},
      {"Amount", Panel([](pos::Entry& e) -> float& { return e.last.amount; }), 6, 67, 13,
       "   2.00      "},
      {"TOTAL", Panel([](pos::Entry& e) -> float& { return e.running_total; }), 8, 66, 14,
       "    2.00      "},
      {"a line's amount in the line list",
       [&](float v) {
         st().entry.AddLine({1, "Beer", v});
         pos::ShowLineList(st(), st().entry.line_count());
       },
       8, 37, 8, "   2.00 "},
      {"the check number",
       [&](float v) {
         // The station takes its check number from stat.dat.
         testing::WriteFileBytes(
             site.Path("stat.dat"),
             StatOf(TestSite::kTapeName, 1, v > 30000 ? 30000 : static_cast<int>(v)));
         st().tape.LoadStatus();
         pos::ShowCheckNumber(st());
       },
       2, 58, 7, "   2   "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StartSignedOn(3);
    const std::string beyond = Text(row.row, row.col + row.room, 80 - row.col - row.room + 1);
    row.show(1234567.2f);
    row.show(2);
    EXPECT_EQ(Text(row.row, row.col, row.room), row.shown);
    EXPECT_EQ(Text(row.row, row.col + row.room, static_cast<int>(beyond.size())), beyond)
        << "nothing past the place";
  }
}

TEST_F(FiguresTest, TheStartingCashTypedAgainLeavesNothingOfAnOverflowBefore) {
  const std::string row18 = Text(18, 67, 14);
  // Esc is never typed: the window is read back where it waits.
  Keys(Join({{"1", "a"}, Type("1234567"), {kEnterKey, "a"}, Type("10"), {kEnterKey}}));
  EXPECT_THROW(pos::UtilityMenu(st()), ScriptEnded);
  EXPECT_EQ(Text(18, 67, 14), "  10.00 " + row18.substr(8));
}

}  // namespace
}  // namespace velp::pos_test
