// The cash sale tender window: a sale rung without a table is ended with Enter; the window
// shows the total due, starts the next check number, takes the cash handed over and shows the
// change. A tendered amount below the total is asked again.
#ifndef VELP_POS_DAY_CASH_TENDER_H_
#define VELP_POS_DAY_CASH_TENDER_H_

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

// The tender a cash sale is journaled with.
inline constexpr char kCashTender[] = "CASH";

// Advances the check number in stat.dat and in memory before any amount is taken (Esc keeps
// it advanced). The amount handed over and the change, once Enter takes them, are journaled
// for the check just closed. After the change is shown, waits for Esc. Returns kRedraw.
Outcome CloseDirectSale(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_DAY_CASH_TENDER_H_
