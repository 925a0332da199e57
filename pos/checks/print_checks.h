// P on the tab screen: the guest checks of the shown tab, one per patron from the highest
// patron down to 1, each opened on the Check Printer, printed and closed, and the table marked
// "P" after each. The operator takes each check out before the next one prints.
#ifndef VELP_POS_CHECKS_PRINT_CHECKS_H_
#define VELP_POS_CHECKS_PRINT_CHECKS_H_

#include "pos/tabs/tab_view.h"

namespace velp::pos {

// The highest patron of the tab's lines, voided lines included (0 when there is none).
int CheckCount(TabView& v);

// Prints every check of the shown tab; the caller leaves the tab screen afterwards, as this
// says: the key that answers the last "take the check out" wait is the last key the screen
// read, so "A" or "a" there keeps the table as the add key does (kAddToTab); any other way
// lets it go. A tab whose lines all have patron 0 prints nothing and changes no status.
TabExit PrintGuestChecks(TabView& v);

// Prints the check of `patron` and marks the table "P".
void PrintPatronCheck(TabView& v, int patron);

}  // namespace velp::pos

#endif  // VELP_POS_CHECKS_PRINT_CHECKS_H_
