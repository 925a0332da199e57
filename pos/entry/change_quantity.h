// Shift+F4: the single line of a direct sale gets a new quantity and total, asked for on the
// prompt line. Price and tax stay as they were; the running total and the totals panel follow
// the new total, which is what the guest pays.
#ifndef VELP_POS_ENTRY_CHANGE_QUANTITY_H_
#define VELP_POS_ENTRY_CHANGE_QUANTITY_H_

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

inline constexpr char kNewQuantityPrompt[] = "Enter New Quantity - ";
inline constexpr char kNewTotalPrompt[] = "Enter Total Dollars - ";

// Entered after the access check. Only a direct sale of exactly one line is changed; with a
// table nothing happens (the tape holds no line of that entry). Esc at either question leaves
// everything as it was. Returns kStay.
Outcome ChangeQuantity(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_CHANGE_QUANTITY_H_
