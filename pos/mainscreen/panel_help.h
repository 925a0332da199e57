// The function key panel (End switches posbar and altkey) and the help screen.
#ifndef VELP_POS_MAINSCREEN_PANEL_HELP_H_
#define VELP_POS_MAINSCREEN_PANEL_HELP_H_

#include <string_view>

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

// End: posbar with the four display lines when altkey is up, altkey otherwise.
void ToggleFunctionKeyPanel(Station& st);

// Saves screen buffer 2, shows `help_file` until Esc, restores the buffer, then goes where
// `help_return` says: 1 the key loop, 2 the tab screen, 3 the utility menu, anything else as F1.
Outcome HelpScreen(Station& st, std::string_view help_file, int help_return);

}  // namespace velp::pos

#endif  // VELP_POS_MAINSCREEN_PANEL_HELP_H_
