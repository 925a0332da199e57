// F7 and Shift+F7: a line of an amount the operator types, positive for a special price (at
// most the Special Price Limit; a limit of 0 switches F7 off) and negative for a coupon, comp
// or promotion (no limit). "Price" flashes where TOTAL stands while the amount is typed.
#ifndef VELP_POS_ENTRY_KEYED_AMOUNT_H_
#define VELP_POS_ENTRY_KEYED_AMOUNT_H_

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

// Entered after the access check. Reads the amount and writes the line to the tape or the tab;
// Esc gives up the special price and leaves the entry as it was. Returns kStay.
Outcome SpecialPrice(Station& st, bool coupon);

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_KEYED_AMOUNT_H_
