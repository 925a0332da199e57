/*
 * Builds journal entries in two layers: LineEvent takes StationEvent's operator, check and table
 * and adds the line's own figures, so a line at table 12 carries check 0.
 */
#include "pos/core/journal_events.h"

namespace velp::pos {

using R = CheckLineRecord;

JournalEntry StationEvent(const Station& st, JournalKind kind) {
  return JournalEntry(kind)
      .Operator(st.signed_on.current)
      .Check(st.entry.table() == 0 ? st.tape.check_number() : 0)
      .Table(st.entry.table());
}

JournalEntry LineEvent(const Station& st, JournalKind kind, const CheckLineRecord& line) {
  return StationEvent(st, kind)
      .Quantity(line.Int(R::kQuantity))
      .Amount(CentsOf(line.Decimal(R::kAmount)))
      .Text(line.Text(R::kDescription));
}

}  // namespace velp::pos
