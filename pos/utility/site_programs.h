// The utility menu's programs, each run as a child that the station waits for with the
// terminal given back: operator maintenance (option 4), the site's check program (option 5)
// and the site command (option 8). How a child ended is not looked at; a program that cannot
// be found is like one that ended.
#ifndef VELP_POS_UTILITY_SITE_PROGRAMS_H_
#define VELP_POS_UTILITY_SITE_PROGRAMS_H_

#include <string>
#include <vector>

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

// "Loading Operator Routines.. Please Wait" in the "blank" window, then VELPOPER.EXE; kLeave:
// the menu closes after it.
Outcome OperatorMaintenance(Station& st);

// CHECK.EXE with the Number of Tables as its argument, written with its sign position (" 6"),
// so the command line reads "CHECK.EXE  6"; kLeave: the menu closes after it.
Outcome CheckProgram(Station& st);

// Every file closed, DOIT run, then the start-up again from stat.dat (kRestart).
Outcome SiteCommand(Station& st);

// The arguments CHECK.EXE is given.
std::vector<std::string> CheckProgramArguments(const Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_UTILITY_SITE_PROGRAMS_H_
