// Utility menu option 2: the check memo printed at the foot of each guest check, changed for
// as long as the station runs (Setup.Var is not written).
#ifndef VELP_POS_UTILITY_CHECK_MEMO_H_
#define VELP_POS_UTILITY_CHECK_MEMO_H_

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

// The access level a new check memo needs.
inline constexpr int kCheckMemoLevel = 1;

// Option 2, after the menu's access check for level 1: the "comm" window: the memo now, a
// 40-character field for the new one, "Y" to accept (the memo is then the field, blank-padded
// to 40), "N" to ask again from the access check (a refusal redraws the main screen), Esc to
// leave it as it is. Esc and "Y" give kLeave: the menu closes.
Outcome CheckMemo(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_UTILITY_CHECK_MEMO_H_
