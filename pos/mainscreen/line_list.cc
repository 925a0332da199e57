/*
 * Draws the rung lines and the totals of the current entry, reading both from st.entry. Scrolling
 * moves st.scroll_position, which names the line at the bottom of the list, and redraws the list
 * from it.
 */
#include "pos/mainscreen/line_list.h"

#include <algorithm>
#include <string>

#include "shared/base/numtext.h"

namespace velp::pos {

void ShowLineList(Station& st, int m) {
  Console& c = st.console;
  c.Color(15, 0);
  for (int row = 4; row <= 8; ++row) c.WriteAt(row, 6, std::string(39, ' '));
  for (int j = 1; j <= 5; ++j) {
    int k = m - 5 + j;
    if (k < 1 || k > static_cast<int>(st.entry.lines.size())) continue;
    const EntryLine& line = st.entry.lines[k - 1];
    c.WriteAt(j + 3, 10, line.description);
    if (line.amount == 0) continue;
    c.WriteAt(j + 3, 6, FormatPicture("###", line.quantity));
    // A description that starts with five blanks keeps its quantity but shows no amount.
    if (line.description.substr(0, 5).find_first_not_of(' ') == std::string::npos) continue;
    c.WriteAt(j + 3, 37, FormatPicture("####.##", line.amount));
  }
  c.Color(15, 0);
}

void ScrollLineList(Station& st, int delta) {
  st.scroll_position += delta;
  if (st.entry.line_count <= 0) return;
  st.scroll_position = std::clamp(st.scroll_position, 1, Entry::kMaxLines);
  st.scroll_position = std::min(st.scroll_position, st.entry.line_count);
  ShowLineList(st, st.scroll_position);
}

void ShowTotalsPanel(Station& st) {
  Console& c = st.console;
  const Entry& e = st.entry;
  c.Color(15, 0);
  c.WriteAt(4, 67, FormatPicture("####.##", e.price));
  c.WriteAt(5, 67, FormatPicture("####.##", e.tax));
  c.WriteAt(6, 67, FormatPicture("####.##", e.amount));
  c.WriteAt(8, 66, FormatPicture("#####.##", e.running_total));
  c.Color(7, 0);
}

}  // namespace velp::pos
