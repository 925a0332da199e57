#include "pos/entry/void_entry.h"

#include "pos/entry/open_sale.h"

namespace velp::pos {

Outcome VoidEntry(Station& st) {
  Entry& e = st.entry;
  if (e.line_count() < 1) return Outcome::kRedraw;
  // A damaged tab is left as it is, and a tab paid or sorted since is told of; the message
  // stays on row 25 until a key is pressed, then the entry is let go all the same, so the
  // station is not stuck on the table.
  if (!OpenSale(st).Drop()) st.console.WaitKey();
  e.Deselect();
  return Outcome::kRedraw;
}

}  // namespace velp::pos
