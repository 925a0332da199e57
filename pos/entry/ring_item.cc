// The line is on disk before the screen shows it: the record is written first, then the entry
// and the screen follow.
#include "pos/entry/ring_item.h"

#include "pos/display/line_list.h"
#include "pos/display/products.h"
#include "pos/entry/line_records.h"
#include "pos/entry/line_terms.h"
#include "pos/entry/open_sale.h"
#include "pos/entry/pricing.h"

namespace velp::pos {

Outcome RingItem(Station& st, int key_index) {
  Entry& e = st.entry;
  OpenSale sale(st);
  if (st.config.waitress == WaitressMode::kYes && sale.direct()) return Outcome::kStay;
  // Cleared before the product is read, so a key that rings nothing further down still ends the
  // modifier mode.
  e.modifier.active = false;
  const ProductRecord product = ReadProduct(st, e.product_page, key_index);
  if (!IsItemClass(product.Text(ProductRecord::kClass))) {
    e.quantity = 1;
    return Outcome::kStay;
  }
  if (RefuseWhenFull(st)) return Outcome::kStay;

  const float unit_price = static_cast<float>(product.Decimal(PriceFieldOfLevel(st)));
  const PricingRules rules = PricingRulesOf(st);
  const PricedLine price =
      PriceLine(unit_price, e.quantity, FlagSet(product, ProductRecord::kTaxable), rules);
  const QuantityFields quantity_fields = QuantityFieldsOf(e.quantity, rules);
  const ProductKey key{e.product_page, key_index};
  const LineOrigin origin = OriginNow(st);
  const float quantity = e.quantity;

  // Append writes the record and adds the entry's line in one step, so the file and the entry
  // cannot disagree when the tab's header is damaged.
  const std::optional<long> record = sale.Append(
      LineKind::kSale,
      [&](CheckLineRecord& line, bool direct_sale) {
        FillProductLine(line, product, key, price, quantity_fields, origin, direct_sale);
      },
      EntryLine{.quantity = quantity,
                .description = product.Text(ProductRecord::kName),
                .amount = price.price});
  // Reset before the result is looked at, so a line refused for a damaged tab header uses up the
  // typed quantity too.
  e.quantity = 1;
  if (!record) return Outcome::kStay;

  // The count already includes the new line, so the list scrolls to it.
  st.loop.scroll_position = e.line_count();
  e.last = price;
  // Only ever set here, never cleared, so a product without the flag leaves a pending request
  // standing.
  if (FlagSet(product, ProductRecord::kModifiers)) st.loop.modifier_pending = true;
  ShowLineList(st, e.line_count());
  // Adds to the total of the lines before; on a tab this call and the next change nothing.
  sale.SetRunningTotal(e.running_total + price.amount);
  sale.ShowTotals();
  return Outcome::kStay;
}

}  // namespace velp::pos
