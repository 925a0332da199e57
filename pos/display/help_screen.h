// The help screen: a page shown over whatever screen called it, until Esc. It returns to its
// caller, which goes on in its own loop (the main screen with its next key, a sub-screen with
// its own).
#ifndef VELP_POS_DISPLAY_HELP_SCREEN_H_
#define VELP_POS_DISPLAY_HELP_SCREEN_H_

#include <string_view>

#include "pos/core/station.h"

namespace velp::pos {

// Saves screen buffer 2, shows `help_file` (a screen image) until Esc (other keys are read and
// ignored) and restores the buffer.
void HelpScreen(Station& st, std::string_view help_file);

}  // namespace velp::pos

#endif  // VELP_POS_DISPLAY_HELP_SCREEN_H_
