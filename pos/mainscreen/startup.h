// Start-up of the station and the two operations every other room ends with: the main screen
// redraw and the entry reset.
#ifndef VELP_POS_MAINSCREEN_STARTUP_H_
#define VELP_POS_MAINSCREEN_STARTUP_H_

#include <string>

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

// Loads the screen library, clears the screen, reads Index.dat, then StartFromStatus. Returns
// kRedraw: the loop draws the main screen next.
Outcome Startup(Station& st);

// The start-up from the reading of stat.dat on (what kRestart does): tape name and check
// number from stat.dat, the local tab directory and table file, the register tape opened
// again, and a check left unfinished at the tape's end taken up (`st.unfinished_check`).
// Returns kRedraw.
Outcome StartFromStatus(Station& st);

// What row 25 says of a check left unfinished: "Check 12 left unfinished - 8.90 on the tape",
// the sum rounded to cents as the cash sale window rounds a total.
std::string UnfinishedCheckNote(const UnfinishedCheck& check);

// Row 25 cleared, posbar.scr, the Bar Name at row 2, column 7, the price level when it is not
// the first, the posbar panel with the display lines. Returns kFreshEntry.
Outcome MainScreenRedraw(Station& st);

// Clears the entry, shows the check number, signs an operator on when nobody is, shows the
// operator number, the help hint and the ITEM window, and the first time after a start-up
// that found a check left unfinished, says so on row 25 (until the main screen is drawn
// again). Returns kStay, or kRedraw after a refused password.
Outcome EntryReset(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_MAINSCREEN_STARTUP_H_
