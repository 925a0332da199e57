// The drawer routine: opens the cash drawer by writing its code to the Drawer Device. A
// waiting-staff station (Waitress Mode "Y") never opens the drawer. Every opening has its
// record in the owner's journal, on disk before the drawer opens, saying why it opened.
#ifndef VELP_POS_CORE_DRAWER_H_
#define VELP_POS_CORE_DRAWER_H_

#include <optional>
#include <vector>

#include "pos/core/station.h"
#include "shared/records/journal.h"

namespace velp::pos {

// Writes chr(Drawer Open Code rounded) twice and CR LF under the drawer handler; a drawer
// device that cannot be opened or written ends the program with "Please Check Cash Drawer".
// The caller has journaled the opening (OpenDrawerFor, or a payment's own step).
void OpenDrawer(Station& st);

// The journal record of the drawer opening for `reason`; none at a station that never opens
// its drawer.
std::optional<JournalEntry> DrawerKickRecord(const Station& st, DrawerReason reason);

// Journals `with` (the event the drawer opens for) and the drawer's opening for `reason` in one
// step, then opens the drawer.
void OpenDrawerFor(Station& st, DrawerReason reason, std::vector<JournalEntry> with = {});

}  // namespace velp::pos

#endif  // VELP_POS_CORE_DRAWER_H_
