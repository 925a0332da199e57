#include "pos/day/cash_tender.h"

#include <cmath>
#include <optional>
#include <string>

#include "pos/core/journal_events.h"
#include "pos/display/main_rows.h"
#include "pos/entry/amount_entry.h"
#include "shared/base/numtext.h"
#include "shared/screen/colors.h"
#include "shared/screen/windows.h"

namespace velp::pos {
namespace {

constexpr char kTriangle[] = "\x10";  // code 16, a right-pointing triangle
// The figures at column 58 reach the window's border at column 74.
constexpr int kFigureRoom = 16;

// The sale closed: the next check number, in stat.dat and in memory, shown at once.
void AdvanceCheckNumber(Station& st) {
  st.tape.AdvanceCheckNumber();
  ShowCheckNumber(st);
}

}  // namespace

Outcome CloseDirectSale(Station& st) {
  Console& c = st.console;
  c.Send(ShowWindowCommand(window::kTender));
  c.Color(color::kBright);
  c.WriteField(8, 58, kFigureRoom, FormatPicture("###.##", st.entry.running_total));
  const int closed = st.tape.check_number();
  AdvanceCheckNumber(st);
  float given = 0;
  float change = 0;
  for (;;) {
    std::optional<std::string> text = ReadAmountText(c, 12, 58, kCashAmountWidth, [&] {
      c.Color(color::kFlashGrey);
      c.WriteAt(12, 56, kTriangle);
      c.Color(color::kNormal);
      c.WriteAt(12, 58, std::string(7, ' '));
    });
    if (!text) return Outcome::kRedraw;
    c.WriteAt(12, 56, kTriangle);
    given = AmountOf(*text);
    change = given - st.entry.running_total;
    // Compared in whole cents: the single-precision running total may stand a hair above the
    // amount due, and the exact amount handed over must still do.
    if (std::round(change * 100) >= 0) break;
    c.Beep();  // too little: asked again
  }
  st.tape.AppendJournal({StationEvent(st, JournalKind::kCashSaleChange)
                             .Check(closed)
                             .Amount(CentsOf(st.entry.running_total))
                             .Tendered(CentsOf(given))
                             .Change(CentsOf(change))});
  c.Color(color::kBanner);
  c.WriteField(15, 58, kFigureRoom, FormatPicture("######.##", change));
  c.Color(color::kNormal);
  c.AskEsc();
  return Outcome::kRedraw;
}

}  // namespace velp::pos
