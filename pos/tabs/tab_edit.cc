#include "pos/tabs/tab_edit.h"

#include <cctype>
#include <optional>

#include "pos/core/journal_events.h"
#include "pos/entry/pricing.h"
#include "pos/tabs/kitchen_ticket.h"
#include "pos/tabs/print_time.h"
#include "shared/base/numtext.h"
#include "shared/io/device.h"
#include "shared/screen/colors.h"
#include "shared/screen/keys.h"

namespace velp::pos {

using namespace printer;
namespace {

using R = CheckLineRecord;

// The added one on the order printer: the time, "1", the description and the table.
void PrintOneMore(TabView& v, const CheckLineRecord& line) {
  Station& st = v.st;
  const std::string text = PrintTimeNow(st).time + " 1 " + line.Text(R::kDescription) + " " +
                           PrintForm(static_cast<float>(st.entry.table())) + kLineEnd;
  Device printer = st.handlers.Run([&] { return Device::Open(st.config.setup.order_printer); });
  st.handlers.Run([&] { printer.Write(text); });
  st.handlers.Run([&] { printer.Close(); });
}

}  // namespace

bool RaiseByOne(CheckLineRecord& line, float tax_rate) {
  const std::string cls = line.Text(R::kLineClass);
  if (std::toupper(static_cast<unsigned char>(cls[0])) == 'F') return false;
  const float old_quantity = static_cast<float>(line.Int(R::kQuantity));
  const float quantity = old_quantity + 1;
  const PricedLine old = PricedLine::Stored(line);
  const bool taxed = old.tax > 0;
  const float unit = old_quantity != 0 ? old.price / old_quantity : 0.0f;
  const float price = old_quantity != 0 ? unit * quantity : old.price;
  // A line whose tax is not above 0 keeps its tax. A line of the Minus Quantity holds halves
  // whose price was rounded up: each half more adds the tax of the unrounded half again, as
  // ringing it would, not the tax of the rounded price.
  const bool halves = line.Text(R::kLineCode) == "02" && old_quantity != 0;
  const float tax = !taxed   ? old.tax
                    : halves ? old.tax / old_quantity * quantity
                             : TaxOn(unit, quantity, true, tax_rate);
  line.SetInt(R::kQuantity, quantity);
  PricedLine::Of(price, tax).StoreIn(line);
  return true;
}

void OneMore(TabView& v) {
  std::optional<long> r = v.RecordUnderCursor();
  if (!r) return;
  CheckLineRecord line = ReadLine(v, *r);
  // A quantity past what the record's integer field holds is refused before anything changes.
  if (line.Int(R::kQuantity) >= 32767) return;
  if (!RaiseByOne(line, v.st.config.setup.tax_rate)) return;
  if (v.waitress()) {
    PrintOneMore(v, line);
    line.SetText(R::kSent, "P");
  }
  WriteLine(v, *r, line);
  ComputeTotals(v);
  RedisplayTab(v);
}

void VoidLine(TabView& v) {
  if (v.waitress()) return;
  std::optional<long> r = v.RecordUnderCursor();
  if (!r) return;
  CheckLineRecord line = ReadLine(v, *r);
  // Journaled before the line is marked; a line voided already is no new void.
  if (!IsCancelled(line))
    v.st.tape.AppendJournal({LineEvent(v.st, JournalKind::kTabLineVoid, line)});
  MarkCancelled(line);
  WriteLine(v, *r, line);
  ComputeTotals(v);
  RedisplayTab(v);
}

void SetPatron(TabView& v, char digit) {
  Console& c = v.st.console;
  std::optional<long> r = v.RecordUnderCursor();
  if (!r) return;
  c.Color(color::kYellowOnGrey);
  c.WriteAt(v.cursor_row, 9, std::string(1, digit));
  c.Color(color::kNormalOnBlue);
  CheckLineRecord line = ReadLine(v, *r);
  line.SetText(R::kPatron, std::string(1, digit));
  WriteLine(v, *r, line);
}

void EnterGuests(TabView& v) {
  Console& c = v.st.console;
  const std::string typed = c.FieldInput(5, 32, 4, true);
  if (IsChar(typed, kEsc)) {
    c.WriteAt(5, 32, FormatPicture("####", v.guests));
    return;
  }
  const float guests = static_cast<float>(LeadingNumber(typed));
  CheckLineRecord header = ReadLine(v, 1);
  TabHeader(header).SetGuests(guests);
  WriteLine(v, 1, header);
  v.guests = guests;
  c.WriteAt(5, 32, FormatPicture("####", v.guests));
}

}  // namespace velp::pos
