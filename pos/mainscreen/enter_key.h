// The Enter key of the main screen.
#ifndef VELP_POS_MAINSCREEN_ENTER_KEY_H_
#define VELP_POS_MAINSCREEN_ENTER_KEY_H_

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

// With a table: the order is sent. Without: the drawer opens, and an entry without lines
// starts afresh (a drawer opening without a sale); one with lines is closed as a direct sale.
Outcome EnterKey(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_MAINSCREEN_ENTER_KEY_H_
