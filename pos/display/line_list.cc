/*
 * Redraws the entry's line list and the figures beside it from the entry in memory. Scrolling
 * moves a position kept in st.loop and hands it to the list as its bottom line.
 */
#include "pos/display/line_list.h"

#include <algorithm>
#include <string>

#include "pos/display/main_rows.h"
#include "shared/base/numtext.h"
#include "shared/screen/colors.h"

namespace velp::pos {
namespace {

// The list's columns 6-44: the quantity up to the description at column 10, the amount from
// column 37 to the list's end.
constexpr int kQuantityRoom = 4;
constexpr int kAmountRoom = 8;

}  // namespace

void ShowLineList(Station& st, int m) {
  Console& c = st.console;
  c.Color(color::kBright);
  for (int row = 4; row <= 8; ++row) c.WriteAt(row, 6, std::string(39, ' '));
  for (int j = 1; j <= 5; ++j) {
    int k = m - 5 + j;
    if (k < 1 || k > st.entry.line_count()) continue;
    const EntryLine& line = st.entry.line(k);
    c.WriteAt(j + 3, 10, line.description);
    if (line.amount == 0) continue;
    c.WriteField(j + 3, 6, kQuantityRoom, FormatPicture("###", line.quantity));
    // A description that is empty or starts with five blanks keeps its quantity but shows no
    // amount.
    if (line.description.substr(0, 5).find_first_not_of(' ') == std::string::npos) continue;
    c.WriteField(j + 3, 37, kAmountRoom, FormatPicture("####.##", line.amount));
  }
  c.Color(color::kBright);
}

void ScrollLineList(Station& st, int delta) {
  int& position = st.loop.scroll_position;
  position += delta;
  if (!st.entry.has_lines()) return;
  // With 3 lines, a step from 3 to 4 comes back to 3, and one from 1 to 0 comes back to 1.
  position = std::clamp(position, 1, Entry::kMaxLines);
  position = std::min(position, st.entry.line_count());
  ShowLineList(st, position);
}

namespace {

constexpr int kPanelRoom = 13;  // columns 67-79

}  // namespace

void ShowPanelFigures(Station& st, const PricedLine& figures) {
  Console& c = st.console;
  c.Color(color::kBright);
  c.WriteField(4, 67, kPanelRoom, FormatPicture("####.##", figures.price));
  c.WriteField(5, 67, kPanelRoom, FormatPicture("####.##", figures.tax));
  c.WriteField(6, 67, kPanelRoom, FormatPicture("####.##", figures.amount));
  c.Color(color::kNormal);
}

void ShowTotalsPanel(Station& st) {
  Console& c = st.console;
  const Entry& e = st.entry;
  ShowPanelFigures(st, e.last);
  // Set again because ShowPanelFigures ends in the normal colour and the running total is written
  // in the colour in force.
  c.Color(color::kBright);
  ShowAtRunningTotal(st, FormatPicture("#####.##", e.running_total));
  c.Color(color::kNormal);
}

}  // namespace velp::pos
