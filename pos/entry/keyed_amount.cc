// The amount is typed over the running total at row 8, column 66; a rule broken (a seventh
// character, a second ".", 0, or more than the limit) blanks it and starts again.
#include "pos/entry/keyed_amount.h"

#include <string>

#include "pos/core/journal_events.h"
#include "pos/display/line_list.h"
#include "pos/display/main_rows.h"
#include "pos/entry/amount_entry.h"
#include "pos/entry/line_records.h"
#include "pos/entry/line_terms.h"
#include "pos/entry/open_sale.h"
#include "shared/base/numtext.h"
#include "shared/screen/colors.h"
#include "shared/screen/keys.h"

namespace velp::pos {
namespace {

// The typed amount, or nothing after Esc.
std::optional<float> ReadAmount(Station& st, bool coupon) {
  Console& c = st.console;
  const std::optional<std::string> text = ReadAmountText(
      c, 8, 66, kSpecialAmountWidth, [&] { ShowAtRunningTotal(st, std::string(8, ' ')); },
      [&](float value) {
        return SpecialAmountAccepted(value, coupon, st.config.setup.special_price_limit);
      });
  if (!text) return std::nullopt;
  return AmountOf(*text);
}

void RestoreLabels(Station& st) {
  Console& c = st.console;
  c.Color(color::kNormal);
  c.WriteAt(19, 12, st.loop.panel == Panel::kPosbar ? kSpecialPriceLabel : kCouponLabel);
  c.Color(color::kBright);
  c.WriteAt(8, 52, "TOTAL");
  c.Color(color::kNormal);
}

}  // namespace

Outcome SpecialPrice(Station& st, bool coupon) {
  if (st.config.setup.special_price_limit == 0 && !coupon) {
    st.console.Beep();  // a site without special prices
    return Outcome::kStay;
  }
  if (RefuseWhenFull(st)) return Outcome::kStay;
  Console& c = st.console;
  Entry& e = st.entry;
  OpenSale sale(st);
  c.Color(color::kHighlight);
  c.WriteAt(19, 12, coupon ? kCouponLabel : kSpecialPriceLabel);
  c.Color(color::kFlashRed);
  c.WriteAt(8, 52, "Price");
  c.Color(color::kNormal);
  const std::optional<float> value = ReadAmount(st, coupon);
  if (!value) {
    // Esc gives up the special price alone: the entry and its lines stay as they were.
    if (sale.direct()) {
      ShowTotalsPanel(st);
    } else {
      ShowAtRunningTotal(st, std::string(8, ' '));
    }
    RestoreLabels(st);
    return Outcome::kStay;
  }

  const float amount = coupon ? -*value : *value;
  const LineOrigin origin = OriginNow(st);
  const char* description = coupon ? "Coupon/Comp/Promo" : "Special Price";
  // The journal's record, then the line, with the tab open and sound: a damaged tab gets
  // neither.
  JournalEntry journaled =
      StationEvent(st, coupon ? JournalKind::kCoupon : JournalKind::kSpecialPrice)
          .Quantity(1)
          .Amount(CentsOf(amount))
          .Text(description);
  if (!coupon) journaled.NewAmount(CentsOf(amount));
  std::optional<long> record;
  sale.Change([&](SaleLines& lines) {
    st.tape.AppendJournal({journaled});
    record = lines.Append(
        LineKind::kSale,
        [&](CheckLineRecord& line, bool direct_sale) {
          FillSpecialLine(line, coupon, *value, origin, direct_sale, e.table());
        },
        EntryLine{.quantity = 1, .description = description, .amount = amount});
  });
  e.quantity = 1;
  // A tab shows no running total: the amount typed in its place goes once the line is written
  // (or refused).
  if (!sale.direct()) ShowAtRunningTotal(st, std::string(8, ' '));
  if (!record) {
    RestoreLabels(st);
    return Outcome::kStay;
  }

  ShowLineList(st, e.line_count());
  if (sale.direct()) {
    // The totals panel of a special shows its amount alone.
    sale.SetRunningTotal(e.running_total + amount);
    ShowPanelFigures(st, {.price = amount});
    c.Color(color::kBright);
    ShowAtRunningTotal(st, FormatPicture("#####.##  ", e.running_total));
    c.Color(color::kNormal);
  }
  RestoreLabels(st);
  return Outcome::kStay;
}

}  // namespace velp::pos
