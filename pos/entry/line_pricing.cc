/*
 * Prices one rung line with no state between calls, and takes the tax from the unrounded product
 * even when the price itself is rounded up.
 */
#include "pos/entry/line_pricing.h"

#include <cmath>

#include "shared/base/numtext.h"

namespace velp::pos {

float RoundUpForFraction(float p, float u) {
  // With u 0.25 and p 1.10, q is 5.36, its whole part 5, and the result 1.25.
  const float q = (u - 0.01f + p) / u;
  const std::string text = NumberToText(q);
  float whole = 0;
  if (text.find('E') != std::string::npos || !std::isfinite(q)) {
    // The exponent form has no digits before a point to take; its whole part is the value's.
    whole = std::trunc(q);
  } else {
    const size_t point = text.find('.');
    whole = static_cast<float>(
        LeadingNumber(point == std::string::npos ? text : text.substr(0, point)));
  }
  return whole * u;
}

LinePrice PriceLine(float unit_price, float quantity, bool taxable, const PricingRules& rules) {
  LinePrice line;
  line.price = unit_price * quantity;
  // A unit of 0 means no rounding and would otherwise be a divisor; quantities of 1 and above keep
  // the plain product.
  if (quantity > 0 && quantity < 1 && rules.rounding_unit != 0) {
    line.price = RoundUpForFraction(line.price, rules.rounding_unit);
  }
  line.tax = taxable ? unit_price * rules.tax_rate * quantity : 0.0f;
  line.amount = line.price + line.tax;
  if (quantity == rules.minus_quantity) {
    line.quantity_field = 1;
    line.line_code = "02";
  } else {
    line.quantity_field = quantity;
    line.line_code = "00";
  }
  return line;
}

}  // namespace velp::pos
