// What a line costs: its price, its tax and their sum. The entry keeps its last line's in one
// (the tab screen puts the tab's totals there), the totals panel shows one, and a room prices a
// line into one (pos/entry/pricing.h).
#ifndef VELP_POS_CORE_PRICED_LINE_H_
#define VELP_POS_CORE_PRICED_LINE_H_

#include "shared/records/checkline_record.h"

namespace velp::pos {

struct PricedLine {
  float price = 0;
  float tax = 0;
  float amount = 0;  // price + tax

  static PricedLine Of(float price, float tax) { return {price, tax, price + tax}; }
  // Adds another line's figures, each to its own: a total of lines.
  PricedLine& operator+=(const PricedLine& other) {
    price += other.price;
    tax += other.tax;
    amount += other.amount;
    return *this;
  }
  // The values a stored line holds (leading-number rule).
  static PricedLine Stored(const CheckLineRecord& line);
  // Writes price, tax and amount into the line as decimal text.
  void StoreIn(CheckLineRecord& line) const;
};

}  // namespace velp::pos

#endif  // VELP_POS_CORE_PRICED_LINE_H_
