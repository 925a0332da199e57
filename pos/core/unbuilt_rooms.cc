// Each function returns to the key loop and leaves the station as it was; its room replaces
// the body when it is built.
#include "pos/core/unbuilt_rooms.h"

namespace velp::pos {

Outcome TabScreen(Station&) { return Outcome::kNextPass; }
Outcome SendOrder(Station&) { return Outcome::kNextPass; }

}  // namespace velp::pos
