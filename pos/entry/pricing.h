// How a line is priced, one way wherever it is (ringing a product, a shot, a modifier added to
// a line, one more on the tab screen). The tax is always figured by TaxOn: the unit price,
// times the Tax Rate, times the quantity, in that order, so the same line gets the same digits
// whichever room prices it.
#ifndef VELP_POS_ENTRY_PRICING_H_
#define VELP_POS_ENTRY_PRICING_H_

#include <string>

#include "pos/core/priced_line.h"

namespace velp::pos {

struct PricingRules {
  float tax_rate = 0;
  float minus_quantity = 0;
  float rounding_unit = 0;
};

// The tax of `quantity` at `unit` price: unit × rate × quantity when taxable, otherwise 0.
float TaxOn(float unit, float quantity, bool taxable, float rate);

// Rounds price p up to a multiple of unit u: the whole part of (u - 0.01 + p) / u, times u.
// The whole part is read from the quotient's decimal text (7 digits), so a quotient a rounding
// error below a whole number counts as that number.
float RoundUpForFraction(float p, float u);

// The line for `quantity` of a product whose price field holds `unit_price`: unit price times
// quantity, rounded up to the Rounding Unit for a quantity between 0 and 1, and the tax on the
// unrounded price.
PricedLine PriceLine(float unit_price, float quantity, bool taxable, const PricingRules& rules);

// What the record's quantity field and line code say about a quantity: the Minus Quantity is
// stored as 1 with line code "02", any other quantity as itself with "00".
struct QuantityFields {
  float quantity = 0;
  std::string line_code;
};
QuantityFields QuantityFieldsOf(float quantity, const PricingRules& rules);

// The last line's price plus the shot price times the line's quantity; tax on the new price
// when the product is taxed, otherwise 0.
PricedLine PriceShot(float last_price, float shot_price, float line_quantity, bool taxable,
                     float tax_rate);

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_PRICING_H_
