/*
 * Looks up, afresh on each call, the price level, setup, clock and operator a new line is rung
 * with.
 */
#include "pos/entry/line_terms.h"

#include "shared/records/business_day.h"

namespace velp::pos {

Field PriceFieldOfLevel(const Station& st) {
  const int level = st.loop.price_level;
  // Price fields count from 1: level 4 picks Price(5), and -1 or 5 picks Price(1).
  return ProductRecord::Price(level >= 0 && level <= 4 ? level + 1 : 1);
}

bool FlagSet(const ProductRecord& product, Field field) {
  const std::string flag = product.Text(field);
  return flag == "Y" || flag == "y";
}

PricingRules PricingRulesOf(const Station& st) {
  const SetupBlock& setup = st.config.setup;
  // Filled by position, so the order must follow the members of PricingRules.
  return PricingRules{setup.tax_rate, setup.minus_quantity, setup.rounding_unit};
}

LineOrigin OriginNow(const Station& st) {
  return LineOrigin{MakeTimeStamp(st.site.Now(), st.config.setup.time_stamp_option),
                    st.signed_on.current};
}

bool RefuseWhenFull(Station& st) {
  if (st.entry.line_count() < Entry::kMaxLines) return false;
  st.console.Beep();
  return true;
}

}  // namespace velp::pos
