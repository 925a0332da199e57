// The line list of the main screen: the last five lines of the entry at rows 4-8, and the
// Page Up / Page Down scrolling through it.
#ifndef VELP_POS_LINE_LIST_H_
#define VELP_POS_LINE_LIST_H_

#include "pos/station.h"

namespace velp::pos {

// Shows lines m-4 to m of the entry (quantity "###" at column 6, description at column 10,
// amount "####.##" at column 37).
void ShowLineList(Station& st, int m);

// Moves the scroll position by `delta` and shows the list there; nothing without lines.
void ScrollLineList(Station& st, int delta);

}  // namespace velp::pos

#endif  // VELP_POS_LINE_LIST_H_
