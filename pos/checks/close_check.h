// Closing a paid check. The tab's lines go to the register tape first (each with the check
// number in force and the table number), then the tab is emptied and the check number
// advanced, and the table is freed last: a failure part-way never leaves a free table whose
// unpaid lines are hidden in its tab file. Every record is on disk before the drawer opens.
#ifndef VELP_POS_CHECKS_CLOSE_CHECK_H_
#define VELP_POS_CHECKS_CLOSE_CHECK_H_

#include "pos/tabs/tab_view.h"

namespace velp::pos {

// Closes the shown tab's check, opens the drawer and waits on the PROC window until Esc. A tab
// without lines writes nothing to the tape and keeps the check number, but still frees the
// table and opens the drawer.
void CloseCheck(TabView& v);

}  // namespace velp::pos

#endif  // VELP_POS_CHECKS_CLOSE_CHECK_H_
