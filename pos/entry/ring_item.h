// Ringing the product of a letter key: the line goes to the register tape at once in a direct
// sale, or to the current table's tab file, priced at the station's price level for the
// quantity typed before the key.
#ifndef VELP_POS_ENTRY_RING_ITEM_H_
#define VELP_POS_ENTRY_RING_ITEM_H_

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

// Rings key index i (1-26) of the product page shown. A product that cannot be sold rings
// nothing and sets the quantity back to 1; a 101st line is refused with a beep; in waitress
// mode "Y" nothing is rung without a table. A product whose modifiers flag is set has the
// modifier pages open at the next pass. Returns kStay.
Outcome RingItem(Station& st, int key_index);

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_RING_ITEM_H_
