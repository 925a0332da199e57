// Each function returns to the key loop and leaves the station as it was; its room replaces
// the body when it is built.
#include "pos/core/unbuilt_rooms.h"

namespace velp::pos {

Outcome RegisterStatusLine(Station&) { return Outcome::kNextPass; }
Outcome NetworkTablesSwitch(Station&) { return Outcome::kNextPass; }
Outcome DrawerLock(Station&) { return Outcome::kNextPass; }
Outcome ZOutReport(Station&) { return Outcome::kNextPass; }
Outcome TabScreen(Station&) { return Outcome::kNextPass; }
Outcome UtilityMenu(Station&) { return Outcome::kNextPass; }
Outcome SendOrder(Station&) { return Outcome::kNextPass; }
Outcome CloseDirectSale(Station&) { return Outcome::kNextPass; }

}  // namespace velp::pos
