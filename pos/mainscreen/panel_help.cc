/*
 * Switches the function key panel between its two windows, and shows a help image in place of the
 * current screen until Esc, then passes control to where the caller asked.
 */
#include "pos/mainscreen/panel_help.h"

#include <string>

#include "pos/core/key_loop.h"
#include "pos/core/unbuilt_rooms.h"
#include "shared/screen/keys.h"

namespace velp::pos {

void ToggleFunctionKeyPanel(Station& st) {
  Console& c = st.console;
  if (st.panel_flag == 1) {
    c.Send("~X:S=posbar,(11,6),(22,28),(11,6)/");
    const std::string* lines[] = {&st.setup.display_line1, &st.setup.display_line2,
                                  &st.setup.display_line3, &st.setup.display_line4};
    // Written after the window is sent, so that it does not cover them.
    for (int i = 0; i < 4; ++i) c.WriteAt(12 + i, 14, *lines[i]);
    st.panel_flag = 0;
  } else {
    st.panel_flag = 1;
    c.Send("~X:S=altkey,(11,6),(22,28),(11,6)/");
  }
}

Outcome HelpScreen(Station& st, std::string_view help_file, int help_return) {
  Console& c = st.console;
  c.Send("~x:b=#2/");
  st.handlers.Run([&] { c.LoadImage(help_file); });
  while (!IsChar(c.WaitKey(), kEsc)) {
  }
  // Restored before the switch, so the next screen starts from the picture that help replaced.
  c.Send("~x:s=#2/");
  switch (help_return) {
    case 1: return Outcome::kNextPass;
    case 2: return TabScreen(st);
    case 3: return UtilityMenu(st);
    default: return FunctionKeyAction(st, 1);
  }
}

}  // namespace velp::pos
