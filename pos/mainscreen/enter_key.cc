#include "pos/mainscreen/enter_key.h"

#include "pos/core/drawer.h"
#include "pos/core/journal_events.h"
#include "pos/day/cash_tender.h"
#include "pos/tabs/send_order.h"

namespace velp::pos {

Outcome EnterKey(Station& st) {
  if (st.entry.table() != 0) return SendOrder(st);
  if (!st.entry.has_lines()) {
    OpenDrawerFor(st, DrawerReason::kNoSale);
    return Outcome::kFreshEntry;
  }
  // The sale's tender is journaled with the drawer's opening, before the check number moves
  // on: a stop between the two leaves a check whose tender start-up finds and only moves on.
  OpenDrawerFor(st, DrawerReason::kSale,
                {StationEvent(st, JournalKind::kCashSaleTender)
                     .Amount(CentsOf(st.entry.running_total))
                     .Text(kCashTender)});
  st.entry.ClearLines();  // the sale's lines are on the tape; the close totals them
  return CloseDirectSale(st);
}

}  // namespace velp::pos
