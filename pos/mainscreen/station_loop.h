// The station's one loop, which carries out what every screen hands back to it.
#ifndef VELP_POS_MAINSCREEN_STATION_LOOP_H_
#define VELP_POS_MAINSCREEN_STATION_LOOP_H_

#include "pos/core/station.h"

namespace velp::pos {

// Start-up, then the main loop acting on each outcome until the program ends. Returns the exit
// status: 0 after Shift+F2; 1 when an error ended the program (the message is left on row 25,
// the terminal given back and the message printed on stderr).
int RunStation(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_MAINSCREEN_STATION_LOOP_H_
