// What a rung line costs: the unit price of the price level times the quantity, rounded up to
// the Rounding Unit for a fractional quantity, the tax on the unrounded price, and what the
// record's quantity field and line code say about the quantity.
#ifndef VELP_POS_ENTRY_LINE_PRICING_H_
#define VELP_POS_ENTRY_LINE_PRICING_H_

#include <string>

namespace velp::pos {

struct PricingRules {
  float tax_rate = 0;
  float minus_quantity = 0;
  float rounding_unit = 0;
};

struct LinePrice {
  float price = 0;
  float tax = 0;
  float amount = 0;          // price + tax
  float quantity_field = 0;  // what field 7 holds: 1 for the Minus Quantity
  std::string line_code;     // "02" for the Minus Quantity, otherwise "00"
};

// Rounds price p up to a multiple of unit u: the whole part of (u - 0.01 + p) / u, times u.
// The whole part is read from the quotient's decimal text (7 digits), so a quotient a rounding
// error below a whole number counts as that number.
float RoundUpForFraction(float p, float u);

// The line for `quantity` of a product whose price field holds `unit_price`.
LinePrice PriceLine(float unit_price, float quantity, bool taxable, const PricingRules& rules);

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_LINE_PRICING_H_
