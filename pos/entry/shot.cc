// The product is the one the line itself was rung from (its product page and key index), so
// paging on after ringing does not change whose shot price is added. The line is rewritten
// before the screen shows it.
#include "pos/entry/shot.h"

#include "pos/display/line_list.h"
#include "pos/entry/line_records.h"
#include "pos/entry/line_store.h"
#include "pos/entry/tab_file.h"
#include "shared/base/numtext.h"
#include "shared/screen/colors.h"

namespace velp::pos {
namespace {

using R = CheckLineRecord;

bool TakesAShot(const CheckLineRecord& line) {
  return line.Text(R::kSent).substr(0, 4) != "SHOT" &&
         line.Text(R::kCondiment).substr(0, 4) != "COND" && IsItemClass(line.Text(R::kLineClass));
}

struct Shotted {
  ShotPrice price;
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
  shot.price = PriceShot(e.price, shot_price, e.line(e.line_count()).quantity, taxable,
                         st.config.setup.tax_rate);
  const float quantity_field =
      ShotQuantityField(e.quantity, level, direct_sale, line.Int(R::kQuantity));
  shot.remark = MakeShotLine(line, level, shot.price, taxable, quantity_field);
  return shot;
}

// The entry and the line list after line n became a shot.
void ShowShot(Station& st, const Shotted& shot) {
  Entry& e = st.entry;
  EntryLine& line = e.line(e.line_count());
  line.amount = shot.price.price;
  line.description = shot.remark;
  e.running_total = e.running_total - e.amount + shot.price.amount;
  e.price = shot.price.price;
  e.tax = shot.price.tax;
  e.amount = shot.price.amount;
  ShowLineList(st, e.line_count());
  st.console.Color(color::kRed);
  st.console.WriteAt(8, 37, FormatPicture("####.##", shot.price.price));
  st.console.Color(color::kNormal);
}

}  // namespace

Outcome Shot(Station& st, char key) {
  Entry& e = st.entry;
  if (e.line_count() < 1) return Outcome::kStay;
  const int level = key == '=' ? 4 : 3;
  if (e.table == 0) {
    const long r = TapeRecordCount(st);
    if (r < 2) return Outcome::kStay;
    ReadTapeRecord(st, r);
    if (!TakesAShot(st.files.tape_record)) return Outcome::kStay;
    const Shotted shot = MakeShot(st, st.files.tape_record, level, /*direct_sale=*/true);
    RewriteTapeRecord(st, r);
    ShowShot(st, shot);
    ShowTotalsPanel(st);
    e.quantity = 1;
    return Outcome::kStay;
  }
  std::optional<Shotted> shot;
  WithCurrentTab(st, [&](RecordFile& tab, CheckLineRecord& header) {
    // The entry's own last line, which another station ringing onto a shared tab may have
    // written past.
    const long next_free = header.Int(R::kProductPage);
    const long own = e.line(e.line_count()).record;
    const long r = own != 0 ? own : next_free - 1;
    if (r < 2 || r >= next_free) return;
    CheckLineRecord line;
    ReadTabRecord(st, tab, r, line);
    if (!TakesAShot(line)) return;
    shot = MakeShot(st, line, level, /*direct_sale=*/false);
    WriteTabRecord(st, tab, r, line);
  });
  if (shot) ShowShot(st, *shot);
  e.quantity = 1;
  return Outcome::kStay;
}

}  // namespace velp::pos
