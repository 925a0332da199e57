// Functions of the key map whose rooms (tab screen, payment, utility menu, Z-out and the
// other shifted keys) are built apart from the key loop. Until a room is built its function changes
// nothing on screen or on disk and returns to the key loop.
#ifndef VELP_POS_CORE_UNBUILT_ROOMS_H_
#define VELP_POS_CORE_UNBUILT_ROOMS_H_

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

Outcome RegisterStatusLine(Station& st);   // Shift+F3
Outcome NetworkTablesSwitch(Station& st);  // Shift+F6 with Waitress Mode "N"
Outcome DrawerLock(Station& st);           // Shift+F9 (no lines, no table)
Outcome ZOutReport(Station& st);           // Shift+F10
Outcome TabScreen(Station& st);            // F6
Outcome UtilityMenu(Station& st);          // F9
Outcome SendOrder(Station& st);            // Enter with a table
Outcome CloseDirectSale(Station& st);      // Enter without a table, with lines

}  // namespace velp::pos

#endif  // VELP_POS_CORE_UNBUILT_ROOMS_H_
