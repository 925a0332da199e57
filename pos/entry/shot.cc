// The product is the one the line itself was rung from (its product page and key index), so
// paging on after ringing does not change whose shot price is added. The line is rewritten
// before the screen shows it.
#include "pos/entry/shot.h"

#include "pos/display/line_list.h"
#include "pos/display/products.h"
#include "pos/entry/line_records.h"
#include "pos/entry/line_terms.h"
#include "pos/entry/open_sale.h"
#include "shared/base/numtext.h"
#include "shared/screen/colors.h"

namespace velp::pos {
namespace {

using R = CheckLineRecord;

bool TakesAShot(const CheckLineRecord& line) {
  return line.Text(R::kSent).substr(0, 4) != "SHOT" && !IsModifierLine(line) &&
         IsItemClass(line.Text(R::kLineClass));
}

struct Shotted {
  PricedLine price;
  std::string remark;
};

// Turns `line` into a shot of `level`.
Shotted MakeShot(Station& st, CheckLineRecord& line, int level, bool direct_sale) {
  Entry& e = st.entry;
  const ProductRecord product =
      ReadProduct(st, line.Int(R::kProductPage), static_cast<int>(line.Single(R::kKeyIndex)));
  const float shot_price = static_cast<float>(product.Decimal(ProductRecord::Price(level + 1)));
  const bool taxable = FlagSet(product, ProductRecord::kTaxable);
  Shotted shot;
  shot.price = PriceShot(e.last.price, shot_price, e.line(e.line_count()).quantity, taxable,
                         st.config.setup.tax_rate);
  const float quantity_field =
      ShotQuantityField(e.quantity, level, direct_sale, line.Int(R::kQuantity));
  shot.remark = MakeShotLine(line, level, shot.price, taxable, quantity_field);
  return shot;
}

// The entry and the line list after the entry's last line became a shot.
void ShowShot(Station& st, OpenSale& sale, const Shotted& shot) {
  Entry& e = st.entry;
  EntryLine& line = e.line(e.line_count());
  line.amount = shot.price.price;
  line.description = shot.remark;
  sale.SetRunningTotal(e.running_total - e.last.amount + shot.price.amount);
  e.last = shot.price;
  ShowLineList(st, e.line_count());
  st.console.Color(color::kRed);
  st.console.WriteAt(8, 37, FormatPicture("####.##", shot.price.price));
  st.console.Color(color::kNormal);
  sale.ShowTotals();
}

}  // namespace

Outcome Shot(Station& st, char key) {
  Entry& e = st.entry;
  if (e.line_count() < 1) return Outcome::kStay;
  const int level = key == '=' ? 4 : 3;
  OpenSale sale(st);
  std::optional<Shotted> shot;
  sale.Change([&](SaleLines& lines) {
    const std::optional<long> r = lines.OwnLast();
    if (!r) return;
    CheckLineRecord& line = lines.Read(*r);
    if (!TakesAShot(line)) return;
    shot = MakeShot(st, line, level, sale.direct());
    lines.Rewrite(*r);
  });
  if (shot) ShowShot(st, sale, *shot);
  // A tab's shot key always ends with the quantity back at 1; a direct sale's only once the
  // line became a shot.
  if (shot || !sale.direct()) e.quantity = 1;
  return Outcome::kStay;
}

}  // namespace velp::pos
