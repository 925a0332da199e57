#include "pos/mainscreen/enter_key.h"

#include "pos/core/drawer.h"
#include "pos/day/cash_tender.h"
#include "pos/tabs/send_order.h"

namespace velp::pos {

Outcome EnterKey(Station& st) {
  if (st.entry.table() != 0) return SendOrder(st);
  OpenDrawer(st);
  if (!st.entry.has_lines()) return Outcome::kFreshEntry;
  st.entry.ClearLines();  // the sale's lines are on the tape; the close totals them
  return CloseDirectSale(st);
}

}  // namespace velp::pos
