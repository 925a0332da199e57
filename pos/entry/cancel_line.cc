#include "pos/entry/cancel_line.h"

#include "pos/display/line_list.h"
#include "pos/entry/open_sale.h"

namespace velp::pos {
namespace {

using R = CheckLineRecord;

constexpr char kCancelledItem[] = "CANCELLED ITEM";

void MarkCancelled(CheckLineRecord& r) {
  r.SetText(R::kLineCode, "05");
  r.SetText(R::kLineClass, "Z");
}

// The last line's price, tax and amount and the running total, worked out again from the
// entry's lines that are not cancelled.
void TotalAgain(Station& st, OpenSale& sale, SaleLines& lines) {
  Entry& e = st.entry;
  e.price = e.tax = e.amount = 0;
  float running_total = 0;
  for (int k = 1; k <= e.line_count(); ++k) {
    const std::optional<long> r = lines.RecordOf(k);
    if (!r) continue;
    const CheckLineRecord& line = lines.Read(*r);
    if (line.Text(R::kLineClass) == "Z") continue;
    e.price = static_cast<float>(line.Decimal(R::kPrice));
    e.tax = static_cast<float>(line.Decimal(R::kTax));
    e.amount = static_cast<float>(line.Decimal(R::kAmount));
    running_total += e.amount;
  }
  sale.SetRunningTotal(running_total);
}

}  // namespace

Outcome CancelLastLine(Station& st) {
  Entry& e = st.entry;
  if (e.line_count() < 1) return Outcome::kStay;
  OpenSale sale(st);
  bool cancelled = false;
  sale.Change([&](SaleLines& lines) {
    const std::optional<long> last = lines.OwnLast();
    if (!last) return;  // the file holds no such line
    MarkCancelled(lines.Read(*last));
    lines.Rewrite(*last);
    cancelled = true;
    if (sale.direct()) TotalAgain(st, sale, lines);
  });
  if (!cancelled) return Outcome::kStay;
  e.line(e.line_count()).description = kCancelledItem;
  ShowLineList(st, e.line_count());
  sale.ShowTotals();
  return Outcome::kStay;
}

}  // namespace velp::pos
