/*
 * The screen buffer is saved before the image is drawn and restored after Esc, so the caller has
 * nothing to redraw.
 */
#include "pos/display/help_screen.h"

#include "shared/screen/keys.h"
#include "shared/screen/windows.h"

namespace velp::pos {

void HelpScreen(Station& st, std::string_view help_file) {
  Console& c = st.console;
  c.Send(SaveScreenCommand(kHelpBuffer));
  st.handlers.Run([&] { c.LoadImage(help_file); });
  while (!IsChar(c.WaitKey(), kEsc)) {
  }
  c.Send(RestoreScreenCommand(kHelpBuffer));
}

}  // namespace velp::pos
