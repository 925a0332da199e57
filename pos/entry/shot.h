// The grave accent and "=": the last line of the entry becomes a shot. The shot price of its
// product (price 4 for the grave accent, price 5 for "=") times the line's quantity is added
// to its price, tax and amount are worked out again, and the line is rewritten in place
// marked "SHOT", with line code "06" or "07" and " S" or " R" after its remark.
#ifndef VELP_POS_ENTRY_SHOT_H_
#define VELP_POS_ENTRY_SHOT_H_

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

// `key` is '`' or '='. A line becomes a shot at most once; a condiment line, and a line that
// is no product sale (a special, a coupon, a cancelled line), never does. Returns kStay.
Outcome Shot(Station& st, char key);

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_SHOT_H_
