// In a direct sale the modified line is the tape record last appended when the mode starts;
// with a table it is the tab's last line that is not a condiment. Both are rewritten, and the
// modifier line appended, before the screen shows them.
#include "pos/entry/modifier_pages.h"

#include <cctype>
#include <optional>
#include <string>

#include "pos/core/screen_mode.h"
#include "pos/display/item_window.h"
#include "pos/display/line_list.h"
#include "pos/display/products.h"
#include "pos/entry/line_records.h"
#include "pos/entry/line_terms.h"
#include "pos/entry/open_sale.h"
#include "pos/entry/pricing.h"
#include "shared/records/keyindex_record.h"
#include "shared/screen/keys.h"

namespace velp::pos {
namespace {

using R = CheckLineRecord;

bool IsEnd(const Station& st, int category, int page) {
  return ProductPageOf(st, category, page) == KeyIndexRecord::kEndOfList;
}

// The modified line with the modifier's price added, and the modifier's own tax added to the
// tax the line had.
PricedLine AddModifier(const Station& st, const PricedLine& line, const ProductRecord& modifier) {
  const float added = static_cast<float>(modifier.Decimal(PriceFieldOfLevel(st)));
  return PricedLine::Of(line.price + added,
                        line.tax + TaxOn(added, 1, FlagSet(modifier, ProductRecord::kTaxable),
                                         st.config.setup.tax_rate));
}

void ApplyModifier(Station& st, int j) {
  Entry& e = st.entry;
  if (RefuseWhenFull(st)) return;
  const ProductRecord modifier = ReadProduct(st, e.product_page, j);
  const std::string name = modifier.Text(ProductRecord::kName);
  if (!ModifierMatches(modifier.Text(ProductRecord::kClass), e.modifier.line_class)) return;
  const ProductKey key{e.product_page, j};
  const LineOrigin origin = OriginNow(st);
  OpenSale sale(st);
  PricedLine before;
  PricedLine m;
  RaisedLine raised;
  const bool written = sale.Change([&](SaleLines& lines) {
    CheckLineRecord& line = lines.Read(e.modifier.record);
    raised = {e.modifier.record, e.modifier.position, line.Text(R::kPrice), line.Text(R::kTax),
              line.Text(R::kAmount)};
    before = PricedLine::Stored(line);
    m = AddModifier(st, before, modifier);
    m.StoreIn(line);
    lines.Rewrite(e.modifier.record);
    lines.Append(
        LineKind::kModifier,
        [&](CheckLineRecord& out, bool direct_sale) {
          FillModifierLine(out, modifier, key, origin, direct_sale);
        },
        EntryLine{.quantity = 1, .description = name, .amount = 0, .raised = raised});
  });
  if (!written) return;
  sale.SetRunningTotal(e.running_total - before.amount + m.amount);
  e.modifier.active = true;
  e.last = m;
  if (e.modifier.position >= 1 && e.modifier.position <= e.line_count()) {
    e.line(e.modifier.position).amount = m.price;
  }
  sale.ShowTotals();
  ShowLineList(st, e.line_count());
}

// The ITEM window's page from before the modifier pages opened.
void ShowSavedPage(Station& st) {
  st.entry.category = st.entry.modifier.saved_category;
  st.entry.page = st.entry.modifier.saved_page;
  ShowItemWindow(st);
}

// The modifier pages' keys: "+" leaves, Space turns to the other page of the category, a letter
// applies its modifier, and every other key (Esc too) is read and ignored.
const StationRule kModifierPageRules[] = {
    {"leave", OnChar('+'),
     [](Station& st, const std::string&) -> Result {
       ShowSavedPage(st);
       return Outcome::kLeave;
     }},
    {"other page", OnChar(' '),
     [](Station& st, const std::string&) -> Result {
       Entry& e = st.entry;
       if (e.page == 14 && !IsEnd(st, e.category, 15)) {
         e.page = 15;
       } else if (e.page == 15 && !IsEnd(st, e.category, 14)) {
         e.page = 14;
       }
       ShowItemWindow(st);
       return Outcome::kStay;
     }},
    {"modifier", OnLowerLetter(),
     [](Station& st, const std::string& k) -> Result {
       ApplyModifier(st, k[0] - 'a' + 1);
       return Outcome::kStay;
     }},
    {"ignored", OnAnyKey(), [](Station&, const std::string&) -> Result { return Outcome::kStay; }},
};

}  // namespace

int ModifierCategory(std::string_view line_class) {
  if (line_class.size() != 1) return 0;
  const size_t p = std::string_view("BDFM").find(
      static_cast<char>(std::toupper(static_cast<unsigned char>(line_class[0]))));
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

bool ModifierMatches(std::string_view modifier_class, std::string_view line_class) {
  return modifier_class.size() == 1 && line_class.size() == 1 &&
         std::toupper(static_cast<unsigned char>(modifier_class[0])) ==
             std::toupper(static_cast<unsigned char>(line_class[0]));
}

Outcome ModifierPages(Station& st) {
  Entry& e = st.entry;
  if (!e.has_lines()) return Outcome::kStay;
  e.modifier.saved_category = e.category;
  e.modifier.saved_page = e.page;
  if (!OpenSale(st).FixModifiedLine(e.modifier)) {
    ShowSavedPage(st);
    return Outcome::kStay;
  }

  const int category = ModifierCategory(e.modifier.line_class);
  int page = 14;
  if (category != 0 && IsEnd(st, category, 14) && !IsEnd(st, category, 15)) page = 15;
  if (category == 0 || IsEnd(st, category, page)) {
    ShowSavedPage(st);
    return Outcome::kStay;
  }
  e.category = category;
  e.page = page;
  ShowItemWindow(st);
  return RunSubScreen(st, kModifierPageRules);
}

}  // namespace velp::pos
