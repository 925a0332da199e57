// The drawer routine: opens the cash drawer by writing its code to the Drawer Device. A
// waiting-staff station (Waitress Mode "Y") never opens the drawer.
#ifndef VELP_POS_CORE_DRAWER_H_
#define VELP_POS_CORE_DRAWER_H_

#include "pos/core/station.h"

namespace velp::pos {

// Writes chr(Drawer Open Code rounded) twice and CR LF under the drawer handler; a drawer
// device that cannot be opened or written ends the program with "Please Check Cash Drawer".
void OpenDrawer(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_CORE_DRAWER_H_
