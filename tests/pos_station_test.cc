// The parts of the Station that keep their own rules: the entry's lines, the typed whole
// numbers and the Waitress Mode read once from the setup.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "pos/core/entry.h"
#include "pos/core/station.h"
#include "pos/core/whole_number.h"

namespace velp::pos {
namespace {

TEST(PosEntryState, HoldsAtMostAHundredLinesAndTheyAreItsCount) {
  Entry e;
  EXPECT_FALSE(e.has_lines());
  EXPECT_TRUE(e.empty());
  for (int i = 1; i <= Entry::kMaxLines; ++i) ASSERT_TRUE(e.AddLine({1, "Beer", 3}));
  // One line past the limit is refused through the return value. The last line, counted from 1,
  // still reads Beer, so the refused one overwrote nothing.
  EXPECT_FALSE(e.AddLine({1, "One too many", 3}));
  EXPECT_EQ(e.line_count(), Entry::kMaxLines);
  EXPECT_EQ(e.line(Entry::kMaxLines).description, "Beer");
  e.ClearLines();
  EXPECT_EQ(e.line_count(), 0);
}

TEST(PosEntryState, ResetClearsLinesTotalsAndTableButNotTheBanner) {
  Entry e;
  e.AddLine({2, "Wine", 8});
  // All four figures are positive, so the sum tested after the reset cannot come to 0 while one of
  // them is left over.
  e.running_total = 4;
  e.last = {.price = 4, .tax = 4, .amount = 4};
  e.SelectTable(3, "   Adding to Tab ##              ");
  e.quantity = 7;
  EXPECT_FALSE(e.empty());
  e.Reset();
  EXPECT_TRUE(e.empty());
  EXPECT_EQ(e.table(), 0);
  EXPECT_EQ(e.running_total + e.last.price + e.last.tax + e.last.amount, 0);
  EXPECT_EQ(e.banner(), "   Adding to Tab ##              ")
      << "cleared where a table is deselected";
  EXPECT_EQ(e.quantity, 7) << "set by the entry reset after the sign-on";
  e.SelectTable(2, "");
  EXPECT_FALSE(e.empty()) << "a table alone makes the entry not empty";
  e.Deselect();
  EXPECT_TRUE(e.empty());
  EXPECT_EQ(e.banner(), "") << "deselecting clears the banner with the table";
}

// Each value goes through two checks. For a table it must be whole and within 1 to 6, or nothing
// comes back; an operator number may be any whole value within wider limits, 0 and -2 included,
// and the rest become -1. So 7 gives nothing and 7, while 1.5 gives nothing and -1.
TEST(PosWholeNumber, TypedNumbersAreCheckedOnce) {
  struct Row {
    double v;
    std::optional<int> table;  // within 1 to 6
    int op;
  };
  // NaN compares false with every number, so a range test that only looks for values outside the
  // range would let it through. 1e9 is whole and fits a 32-bit int, yet as an operator number it
  // also gives -1.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Row rows[] = {
      {3, 3, 3},
      {1, 1, 1},
      {6, 6, 6},
      {7, std::nullopt, 7},
      {0, std::nullopt, 0},
      {-2, std::nullopt, -2},
      {1.5, std::nullopt, -1},
      {0.5, std::nullopt, -1},
      {nan, std::nullopt, -1},
      {1e9, std::nullopt, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.v);
    EXPECT_EQ(WholeNumber(row.v, 1, 6), row.table);
    EXPECT_EQ(OperatorNumberOf(row.v), row.op);
  }
}

TEST(PosStationConfig, WaitressModeIsReadOnce) {
  EXPECT_EQ(WaitressModeOf("Y"), WaitressMode::kYes);
  EXPECT_EQ(WaitressModeOf("N"), WaitressMode::kNo);
  EXPECT_EQ(WaitressModeOf(""), WaitressMode::kUnset) << "a station started without a setup";
  SetupBlock block;
  block.waitress_mode = "Y";
  StationConfig config(block);
  EXPECT_EQ(config.waitress, WaitressMode::kYes);
  EXPECT_EQ(config.function_keys.size(), 10u);
  EXPECT_EQ(config.function_keys.front(), 59);
  EXPECT_EQ(config.function_keys.back(), 68);
}

}  // namespace
}  // namespace velp::pos
