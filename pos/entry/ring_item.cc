// The line is on disk before the screen shows it: the record is written first, then the entry
// and the screen follow.
#include "pos/entry/ring_item.h"

#include "pos/display/line_list.h"
#include "pos/entry/line_pricing.h"
#include "pos/entry/line_records.h"
#include "pos/entry/line_store.h"
#include "pos/entry/tab_file.h"
#include "shared/records/tape.h"

namespace velp::pos {

Outcome RingItem(Station& st, int key_index) {
  Entry& e = st.entry;
  if (st.config.waitress == WaitressMode::kYes && e.table == 0) return Outcome::kStay;
  e.modifier.active = false;
  const ProductRecord product = ReadProduct(st, e.product_page, key_index);
  if (!IsItemClass(product.Text(ProductRecord::kClass))) {
    e.quantity = 1;
    return Outcome::kStay;
  }
  if (RefuseWhenFull(st)) return Outcome::kStay;

  const float unit_price = static_cast<float>(product.Decimal(PriceFieldOfLevel(st)));
  const LinePrice price =
      PriceLine(unit_price, e.quantity, FlagSet(product, ProductRecord::kTaxable),
                PricingRules{st.config.setup.tax_rate, st.config.setup.minus_quantity,
                             st.config.setup.rounding_unit});
  const ProductKey key{e.product_page, key_index};
  const LineOrigin origin = OriginNow(st);
  const bool direct_sale = e.table == 0;
  const float quantity = e.quantity;
  long record = 0;

  if (direct_sale) {
    FillProductLine(st.files.tape_record, product, key, price, origin, /*direct_sale=*/true);
    AppendTapeRecord(st);
  } else {
    const bool written = WithCurrentTab(st, [&](RecordFile& tab, CheckLineRecord&) {
      record = AppendTabRecord(st, tab, /*product_or_special=*/true, [&](CheckLineRecord& line) {
        FillProductLine(line, product, key, price, origin, /*direct_sale=*/false);
      });
    });
    e.quantity = 1;
    if (!written) return Outcome::kStay;
  }

  e.AddLine(EntryLine{quantity, product.Text(ProductRecord::kName), price.price, record});
  st.loop.scroll_position = e.line_count();
  e.price = price.price;
  e.tax = price.tax;
  e.amount = price.amount;
  if (FlagSet(product, ProductRecord::kModifiers)) st.loop.modifier_pending = true;
  ShowLineList(st, e.line_count());
  if (direct_sale) {
    e.running_total += price.amount;
    ShowTotalsPanel(st);
  }
  return Outcome::kStay;
}

}  // namespace velp::pos
