/*
 * Moves a line's three figures between floats and the record's decimal text; the amount is copied
 * as it stands, not summed again from price and tax.
 */
#include "pos/core/priced_line.h"

namespace velp::pos {

using R = CheckLineRecord;

PricedLine PricedLine::Stored(const CheckLineRecord& line) {
  return {static_cast<float>(line.Decimal(R::kPrice)), static_cast<float>(line.Decimal(R::kTax)),
          static_cast<float>(line.Decimal(R::kAmount))};
}

void PricedLine::StoreIn(CheckLineRecord& line) const {
  line.SetDecimal(R::kPrice, price);
  line.SetDecimal(R::kTax, tax);
  line.SetDecimal(R::kAmount, amount);
}

}  // namespace velp::pos
