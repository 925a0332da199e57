/*
 * Works out what a line costs and its tax from a unit price, a quantity and the pricing rules.
 * PriceLine multiplies, then rounds a fractional quantity's price through RoundUpForFraction;
 * PriceShot builds on a line's finished price instead. Both take their tax from TaxOn, and nothing
 * is kept between calls.
 */
#include "pos/entry/pricing.h"

#include <cmath>

#include "shared/base/numtext.h"

namespace velp::pos {

float TaxOn(float unit, float quantity, bool taxable, float rate) {
  return taxable ? unit * rate * quantity : 0.0f;
}

float RoundUpForFraction(float p, float u) {
  // With a unit of 0.05, a price of 1.02 gives 21.2, so 21 units or 1.05; a price of 1.00 gives
  // 20.8 and stays 1.00.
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

PricedLine PriceLine(float unit_price, float quantity, bool taxable, const PricingRules& rules) {
  float price = unit_price * quantity;
  // A rounding unit of 0 means no rounding, and the test also keeps the division by it from
  // happening.
  if (quantity > 0 && quantity < 1 && rules.rounding_unit != 0) {
    price = RoundUpForFraction(price, rules.rounding_unit);
  }
  return PricedLine::Of(price, TaxOn(unit_price, quantity, taxable, rules.tax_rate));
}

QuantityFields QuantityFieldsOf(float quantity, const PricingRules& rules) {
  if (quantity == rules.minus_quantity) return {1, "02"};
  return {quantity, "00"};
}

PricedLine PriceShot(float last_price, float shot_price, float line_quantity, bool taxable,
                     float tax_rate) {
  const float price = last_price + shot_price * line_quantity;
  return PricedLine::Of(price, TaxOn(price, 1, taxable, tax_rate));
}

}  // namespace velp::pos
