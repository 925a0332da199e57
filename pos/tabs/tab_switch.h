// The tab screen's commands that show another tab, or the same one anew: the next open tab,
// another tab by its number, and the sort through the tab sorter. Each returns false when the
// tab reached has no tab (or a damaged header) and the screen is to be left.
#ifndef VELP_POS_TABS_TAB_SWITCH_H_
#define VELP_POS_TABS_TAB_SWITCH_H_

#include <optional>
#include <string>

#include "pos/tabs/tab_view.h"

namespace velp::pos {

// F6: the next open tab after the current table.
bool ShowNextOpenTab(TabView& v);

// The table number typed from `first` on: Enter after one digit, or after a second digit
// (keys other than Enter are then ignored); Esc gives nothing, other keys are ignored. A
// number above the Number of Tables, or of a table the table file holds no record for, gives
// nothing.
std::optional<int> ReadTabNumber(TabView& v, char first);

// The tab of table `table` ("07" typed is table 7, whose tab is tab7.chk).
bool ShowTabNumbered(TabView& v, int table);

// S: the tab closed, "VELPTSRT" run with its name, and opened again.
bool SortTab(TabView& v);

}  // namespace velp::pos

#endif  // VELP_POS_TABS_TAB_SWITCH_H_
