// F8: the last line of the entry is marked cancelled (MarkCancelled) where it stands on the
// tape or in the tab; it still counts as a line of the entry, so F8 again cancels the same
// line again.
#ifndef VELP_POS_ENTRY_CANCEL_LINE_H_
#define VELP_POS_ENTRY_CANCEL_LINE_H_

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

// Only with lines in the entry. A modifier line cancelled also gives the line it raised its
// price, tax and amount from before. In a direct sale the running total and the last line's
// price, tax and amount are worked out again from the entry's lines that are not cancelled.
// Returns kStay.
Outcome CancelLastLine(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_CANCEL_LINE_H_
