// Moving about the tab screen: the cursor bar over the line area, paging by ten records, and
// the split mode switch. None of them writes a file.
#ifndef VELP_POS_TABS_TAB_CURSOR_H_
#define VELP_POS_TABS_TAB_CURSOR_H_

#include "pos/tabs/tab_view.h"

namespace velp::pos {

// Takes the saved line (the 34 characters of the cursor row from column 11, as shown) and
// writes it at the cursor row in 7,1: the cursor bar. Leaves colour 7,0.
void DrawCursorBar(TabView& v);

// Up: one row up, not above row 8. Down: one row down onto a row that shows a line, not below
// row 17. The saved line goes back in 7,0 first. The page does not scroll.
void CursorUp(TabView& v);
void CursorDown(TabView& v);

// Ten records back (not before record 2) or on (while a record is left past them); a beep
// when there is no such page. The cursor goes to row 8.
void PreviousPage(TabView& v);
void NextPage(TabView& v);

// Split mode on (" Splitting check mode is ON" flashing on row 25) or off (row 25 cleared).
void SwitchSplitMode(TabView& v);

}  // namespace velp::pos

#endif  // VELP_POS_TABS_TAB_CURSOR_H_
