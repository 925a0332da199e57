// The terms a room of item entry rings a line on: the price field of the station's price level,
// a product's flags, the setup's pricing rules, the time stamp and operator of a line rung
// now, and the 100-line limit of an entry.
#ifndef VELP_POS_ENTRY_LINE_TERMS_H_
#define VELP_POS_ENTRY_LINE_TERMS_H_

#include <string>

#include "pos/core/station.h"
#include "pos/entry/line_records.h"
#include "shared/records/product_record.h"

namespace velp::pos {

// The price field of the station's price level (0-4; anything else counts as 0).
Field PriceFieldOfLevel(const Station& st);

// True when the product's "Y"/"y" flag in `field` is set.
bool FlagSet(const ProductRecord& product, Field field);

// The Tax Rate, Minus Quantity and Rounding Unit of the setup.
PricingRules PricingRulesOf(const Station& st);

// The time stamp of a line rung now, and the current operator.
LineOrigin OriginNow(const Station& st);

// True when the entry already holds its 100 lines: the key is refused with a beep.
bool RefuseWhenFull(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_LINE_TERMS_H_
