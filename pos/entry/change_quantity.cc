#include "pos/entry/change_quantity.h"

#include <cmath>
#include <optional>
#include <string>

#include "pos/core/journal_events.h"
#include "pos/display/line_list.h"
#include "pos/entry/open_sale.h"
#include "pos/entry/typed_number.h"
#include "shared/screen/colors.h"
#include "shared/screen/prompt_line.h"

namespace velp::pos {
namespace {

// Where the questions stand on row 25, and what is blanked around them.
constexpr prompt::Stretch kQuestion{prompt::kCol, 50};

// Asks at row 25, column 3 until a number is typed (a quantity must also fit the record's
// 2-byte field); nothing after Esc. The prompt is wiped afterwards.
std::optional<float> Ask(Station& st, const char* prompt, bool quantity) {
  Console& c = st.console;
  std::optional<float> value;
  for (;;) {
    prompt::Clear(c, kQuestion);
    prompt::Show(c, prompt);
    value = ReadTypedNumber(c);
    if (!value || !quantity || std::fabs(std::nearbyint(*value)) <= 32767) break;
  }
  prompt::Clear(c, kQuestion);
  return value;
}

}  // namespace

Outcome ChangeQuantity(Station& st) {
  Entry& e = st.entry;
  OpenSale sale(st);
  // Only a direct sale's single line: a tab's lines reach the tape only when it is paid.
  if (e.line_count() != 1 || !sale.direct()) return Outcome::kStay;
  std::optional<long> r;
  sale.Change([&](SaleLines& lines) {
    r = lines.OwnLast();
    if (r) lines.Read(*r);
  });
  if (!r) return Outcome::kStay;
  st.console.Color(color::kNormal);
  const std::optional<float> quantity = Ask(st, kNewQuantityPrompt, true);
  if (!quantity) return Outcome::kStay;
  const std::optional<float> amount = Ask(st, kNewTotalPrompt, false);
  if (!amount) return Outcome::kStay;
  sale.Change([&](SaleLines& lines) {
    CheckLineRecord& line = lines.Read(*r);
    // Journaled before the line changes: the old quantity and amount as the line holds them,
    // the new ones as they are stored.
    CheckLineRecord changed = line;
    changed.SetInt(CheckLineRecord::kQuantity, *quantity);
    changed.SetDecimal(CheckLineRecord::kAmount, *amount);
    st.tape.AppendJournal({LineEvent(st, JournalKind::kQuantityChange, line)
                               .NewQuantity(changed.Int(CheckLineRecord::kQuantity))
                               .NewAmount(CentsOf(changed.Decimal(CheckLineRecord::kAmount)))});
    line.SetInt(CheckLineRecord::kQuantity, *quantity);
    line.SetDecimal(CheckLineRecord::kAmount, *amount);
    lines.Rewrite(*r);
    // What the guest pays follows the new total, as the tape and the Z-out do.
    lines.TotalAgain();
  });
  EntryLine& line = e.line(1);
  line.quantity = *quantity;
  line.amount = *amount;
  ShowLineList(st, e.line_count());
  sale.ShowTotals();
  e.quantity = 1;
  return Outcome::kStay;
}

}  // namespace velp::pos
