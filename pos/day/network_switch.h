// The network tables switch (Shift+F6 while Waitress Mode is "N"): the station uses the table
// file and the tab files of the shared directory G:\PROD\ until the tab screen adds to a tab or
// the start-up runs again, then looks for the next open tab as F6 does.
#ifndef VELP_POS_DAY_NETWORK_SWITCH_H_
#define VELP_POS_DAY_NETWORK_SWITCH_H_

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

inline constexpr char kNetworkTableFile[] = "G:\\prod\\tables.dat";
inline constexpr char kNetworkTabDirectory[] = "G:\\PROD\\";

// With the setup's Network Tables "N" nothing changes. Otherwise the names are switched; with
// an empty entry the tab screen follows.
Outcome NetworkTablesSwitch(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_DAY_NETWORK_SWITCH_H_
