// The cash transactions of the utility menu: cash out (option 3) and overring (option 9). The
// operator keys an amount and a reason and confirms with a lower-case "y"; the owner's journal
// records it with the drawer's opening, one record goes onto the register tape, each on disk,
// and then the drawer opens. A drawer that fails marks the tape's record cancelled
// (MarkCancelled) before the program ends. "n" starts again; Esc at any wait leaves with
// nothing written.
#ifndef VELP_POS_DAY_CASH_TRANSACTION_H_
#define VELP_POS_DAY_CASH_TRANSACTION_H_

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

// The access level a cash out needs.
inline constexpr int kCashOutLevel = 2;

// Option 3, after the menu's access check for level 2 (a waiting-staff station never gets
// here): the dialog; "n" asks the access check again (a refusal redraws the main screen).
// Otherwise kLeave: the menu closes.
Outcome CashOut(Station& st);

// Option 9: no access check; the drawer stays shut in waitress mode. kLeave: the menu closes.
Outcome Overring(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_DAY_CASH_TRANSACTION_H_
