// Enter on the main screen with a table selected: the tab's lines not yet sent are printed,
// food lines on one kitchen ticket and, in waitress mode, every other line on the order
// printer, and are marked sent ("P") once every printer has taken its job, so a line is never
// printed twice unannounced. The table is marked active, deselected, and the main screen
// redrawn.
#ifndef VELP_POS_TABS_SEND_ORDER_H_
#define VELP_POS_TABS_SEND_ORDER_H_

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

// Returns kRedraw. A tab without lines frees the table instead; a damaged tab header is
// reported on row 25 and the tab left as it was (the table stays selected).
Outcome SendOrder(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_TABS_SEND_ORDER_H_
