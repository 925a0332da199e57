// The line list of the main screen (the last five lines of the entry at rows 4-8, and the
// Page Up / Page Down scrolling through it) and the totals panel beside it.
#ifndef VELP_POS_DISPLAY_LINE_LIST_H_
#define VELP_POS_DISPLAY_LINE_LIST_H_

#include "pos/core/priced_line.h"
#include "pos/core/station.h"

namespace velp::pos {

// Shows lines m-4 to m of the entry (quantity "###" at column 6, description at column 10,
// amount "####.##" at column 37).
void ShowLineList(Station& st, int m);

// Moves the scroll position by `delta` and shows the list there; nothing without lines.
void ScrollLineList(Station& st, int delta);

// Price, tax and amount of the last line ("####.##" at rows 4-6, column 67) and the running
// total ("#####.##" at row 8, column 66), in 15,0; leaves colour 7,0.
void ShowTotalsPanel(Station& st);

// The three figures of the totals panel alone, each blanking its place (columns 67-79) first;
// in 15,0, leaves colour 7,0.
void ShowPanelFigures(Station& st, const PricedLine& figures);

}  // namespace velp::pos

#endif  // VELP_POS_DISPLAY_LINE_LIST_H_
