/*
 * Moves the cursor bar and the page by changing the view's cursor_row and top. DrawCursorBar saves
 * the text under the bar, and the moves write it back before leaving the row; they draw no new bar
 * themselves.
 */
#include "pos/tabs/tab_cursor.h"

#include "shared/screen/colors.h"
#include "shared/screen/prompt_line.h"

namespace velp::pos {
namespace {

constexpr prompt::Stretch kSplitClear{3, 60};

void PutBack(TabView& v) {
  Console& c = v.st.console;
  c.Color(color::kNormal);
  c.WriteAt(v.cursor_row, 11, v.saved_line);
}

}  // namespace

void DrawCursorBar(TabView& v) {
  Console& c = v.st.console;
  v.saved_line = c.screen().RowText(v.cursor_row).substr(10, 34);
  c.Color(color::kNormalOnBlue);
  c.WriteAt(v.cursor_row, 11, v.saved_line);
  c.Color(color::kNormal);
}

void CursorUp(TabView& v) {
  PutBack(v);
  if (v.cursor_row > kFirstLineRow) --v.cursor_row;
}

void CursorDown(TabView& v) {
  // Index in rows of the line below the cursor: on row 8 it is 1, so with one line shown the bar
  // stays put.
  const size_t next = static_cast<size_t>(v.cursor_row - kFirstLineRow + 1);
  if (next >= v.rows.size()) return;
  PutBack(v);
  if (v.cursor_row < kLastLineRow) ++v.cursor_row;
}

void PreviousPage(TabView& v) {
  if (v.top == 2) {
    v.st.console.Beep();
    return;
  }
  // A page starting at record 7 goes back to 2, not to -3, as record 1 is the header.
  v.top = std::max(2L, v.top - kLinesPerPage);
  v.cursor_row = kFirstLineRow;
  ShowLineArea(v);
}

void NextPage(TabView& v) {
  if (v.top >= v.next_free || v.top + kLinesPerPage > v.next_free) {
    v.st.console.Beep();
    return;
  }
  v.top += kLinesPerPage;
  v.cursor_row = kFirstLineRow;
  ShowLineArea(v);
}

void SwitchSplitMode(TabView& v) {
  Console& c = v.st.console;
  v.split = !v.split;
  if (v.split) {
    prompt::Show(c, " Splitting check mode is ON", color::kFlashRed, 10);
    c.Color(color::kNormal);
  } else {
    prompt::Clear(c, kSplitClear);
  }
}

}  // namespace velp::pos
