#include "pos/entry/cancel_line.h"

#include "pos/core/journal_events.h"
#include "pos/display/line_list.h"
#include "pos/entry/open_sale.h"

namespace velp::pos {
namespace {

constexpr char kCancelledItem[] = "CANCELLED ITEM";

}  // namespace

Outcome CancelLastLine(Station& st) {
  Entry& e = st.entry;
  if (e.line_count() < 1) return Outcome::kStay;
  OpenSale sale(st);
  bool cancelled = false;
  bool gone = false;
  sale.Change([&](SaleLines& lines) {
    const std::optional<long> last = lines.OwnLast();
    if (!last) {
      // A tab's line paid or sorted away since: nothing is cancelled in its place.
      gone = !sale.direct();
      return;
    }
    CheckLineRecord& line = lines.Read(*last);
    const bool already = IsCancelled(line);
    // Journaled before the line is marked; a line cancelled again is no new cancellation.
    if (!already) st.tape.AppendJournal({LineEvent(st, JournalKind::kCancel, line)});
    MarkCancelled(line);
    lines.Rewrite(*last);
    cancelled = true;
    // A modifier cancelled takes its price and tax back off the line it raised, once.
    const std::optional<RaisedLine>& raised = e.line(e.line_count()).raised;
    if (raised && !already) lines.GiveBack(*raised);
    lines.TotalAgain();
  });
  if (gone) {
    sale.ShowLinesGone();
    st.console.WaitKey();
    e.Deselect();
    return Outcome::kRedraw;
  }
  if (!cancelled) return Outcome::kStay;
  e.line(e.line_count()).description = kCancelledItem;
  ShowLineList(st, e.line_count());
  sale.ShowTotals();
  return Outcome::kStay;
}

}  // namespace velp::pos
