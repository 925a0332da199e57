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
#include "pos/entry/line_records.h"
#include "pos/entry/line_store.h"
#include "pos/entry/tab_file.h"
#include "shared/records/keyindex_record.h"
#include "shared/records/tape.h"
#include "shared/screen/keys.h"

namespace velp::pos {
namespace {

using R = CheckLineRecord;

bool IsEnd(const Station& st, int category, int page) {
  return ProductPageOf(st, category, page) == KeyIndexRecord::kEndOfList;
}

bool IsCondiment(const CheckLineRecord& line) {
  return line.Text(R::kCondiment).substr(0, 4) == "COND";
}

// The modified line of a table: this entry's own last line that is no condiment, found by the
// records its lines were written to, since another station ringing onto a shared tab may have
// written past them; failing that, the last line before the entry's that is no condiment
// (a line rung earlier). False when there is none, or the tab's header is damaged.
bool FindTabModifiedLine(Station& st) {
  Entry& e = st.entry;
  bool found = false;
  WithCurrentTab(st, [&](RecordFile& tab, CheckLineRecord& header) {
    const long next_free = header.Int(R::kProductPage);
    CheckLineRecord line;
    auto take = [&](long r, int position) {
      e.modifier.record = r;
      e.modifier.position = position;
      e.modifier.line_class = line.Text(R::kLineClass);
      found = true;
    };
    // The search goes on below the lowest own line looked at (position k, record r).
    int anchor_k = e.line_count() + 1;
    long anchor_r = next_free;
    for (int k = e.line_count(); k >= 1; --k) {
      const long r = e.line(k).record;
      if (r < 2 || r >= anchor_r) break;
      ReadTabRecord(st, tab, r, line);
      if (!IsCondiment(line)) return take(r, k);
      anchor_k = k;
      anchor_r = r;
    }
    for (long r = anchor_r - 1; r >= 2; --r) {
      ReadTabRecord(st, tab, r, line);
      if (!IsCondiment(line)) return take(r, anchor_k - static_cast<int>(anchor_r - r));
    }
  });
  return found;
}

// The modifier's price added to the modified line, worked out again with the modifier's tax
// flag; returns the line's new price, tax and amount.
struct Modified {
  float price = 0;
  float tax = 0;
  float amount = 0;
};

Modified AddModifier(const Station& st, float price, const ProductRecord& modifier) {
  Modified m;
  m.price = price + static_cast<float>(modifier.Decimal(PriceFieldOfLevel(st)));
  m.tax = FlagSet(modifier, ProductRecord::kTaxable) ? m.price * st.config.setup.tax_rate : 0.0f;
  m.amount = m.price + m.tax;
  return m;
}

void SetModified(CheckLineRecord& line, const Modified& m) {
  line.SetDecimal(R::kPrice, m.price);
  line.SetDecimal(R::kTax, m.tax);
  line.SetDecimal(R::kAmount, m.amount);
}

void ApplyModifier(Station& st, int j) {
  Entry& e = st.entry;
  if (RefuseWhenFull(st)) return;
  const ProductRecord modifier = ReadProduct(st, e.product_page, j);
  const std::string name = modifier.Text(ProductRecord::kName);
  if (!ModifierMatches(modifier.Text(ProductRecord::kClass), e.modifier.line_class)) return;
  const ProductKey key{e.product_page, j};
  const LineOrigin origin = OriginNow(st);
  Modified m;
  long record = 0;
  if (e.table == 0) {
    ReadTapeRecord(st, e.modifier.record);
    m = AddModifier(st, e.price, modifier);
    SetModified(st.files.tape_record, m);
    RewriteTapeRecord(st, e.modifier.record);
    FillModifierLine(st.files.tape_record, modifier, key, origin, /*direct_sale=*/true);
    AppendTapeRecord(st);
    e.running_total = e.running_total - (e.price + e.tax) + m.amount;
  } else {
    bool written = false;
    WithCurrentTab(st, [&](RecordFile& tab, CheckLineRecord&) {
      CheckLineRecord line;
      ReadTabRecord(st, tab, e.modifier.record, line);
      m = AddModifier(st, static_cast<float>(line.Decimal(R::kPrice)), modifier);
      SetModified(line, m);
      WriteTabRecord(st, tab, e.modifier.record, line);
      record = AppendTabRecord(st, tab, /*product_or_special=*/false, [&](CheckLineRecord& out) {
        FillModifierLine(out, modifier, key, origin, /*direct_sale=*/false);
      });
      written = true;
    });
    if (!written) return;
  }
  e.modifier.active = true;
  e.price = m.price;
  e.tax = m.tax;
  e.amount = m.amount;
  if (e.modifier.position >= 1 && e.modifier.position <= e.line_count()) {
    e.line(e.modifier.position).amount = m.price;
  }
  if (e.table == 0) ShowTotalsPanel(st);
  e.AddLine(EntryLine{1, name, 0, record});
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
     [](Station& st, Key) -> Result {
       ShowSavedPage(st);
       return Outcome::kLeave;
     }},
    {"other page", OnChar(' '),
     [](Station& st, Key) -> Result {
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
     [](Station& st, Key k) -> Result {
       ApplyModifier(st, k[0] - 'a' + 1);
       return Outcome::kStay;
     }},
    {"ignored", OnAnyKey(), [](Station&, Key) -> Result { return Outcome::kStay; }},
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

  if (e.table == 0) {
    const long last = TapeRecordCount(st);
    if (!e.modifier.active) {
      e.modifier.record = last;
      e.modifier.position = e.line_count();
    }
    if (last >= 2) ReadTapeRecord(st, last);
    e.modifier.line_class = last >= 2 ? st.files.tape_record.Text(R::kLineClass) : "";
  } else if (!e.modifier.active && !FindTabModifiedLine(st)) {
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
