// Utility menu option 6: which of a product's five prices items are rung at, chosen as 1 to 5
// and kept as 0 to 4 until the station ends.
#ifndef VELP_POS_UTILITY_PRICE_LEVEL_H_
#define VELP_POS_UTILITY_PRICE_LEVEL_H_

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

// The "prcode" window; keys 1-5 set the price level to one less, Esc leaves it unchanged, and
// both give kLeave (the menu closes); every other key is ignored.
Outcome PriceLevel(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_UTILITY_PRICE_LEVEL_H_
