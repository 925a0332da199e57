// Functions of the key map whose rooms (tab screen, payment, utility menu, Z-out and the
// other shifted keys) are built apart from the key loop. Until a room is built its function changes
// nothing on screen or on disk and returns to the key loop.
#ifndef VELP_POS_CORE_UNBUILT_ROOMS_H_
#define VELP_POS_CORE_UNBUILT_ROOMS_H_

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

Outcome TabScreen(Station& st);  // F6
Outcome SendOrder(Station& st);  // Enter with a table

}  // namespace velp::pos

#endif  // VELP_POS_CORE_UNBUILT_ROOMS_H_
