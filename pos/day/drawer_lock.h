// The drawer lock (Shift+F9 with an empty entry): "CASH DRAWER LOCKED" flashes until Esc, then
// the operator is signed off (taken off the active list, so the password is asked again) and
// the main screen asks for an operator.
#ifndef VELP_POS_DAY_DRAWER_LOCK_H_
#define VELP_POS_DAY_DRAWER_LOCK_H_

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

// Returns kRedraw once Esc is pressed; other keys are read and ignored.
Outcome DrawerLock(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_DAY_DRAWER_LOCK_H_
