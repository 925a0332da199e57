/*
 * Draws one of two function key panels and notes in st.loop.panel which one is up, the flag the
 * toggle goes by.
 */
#include "pos/display/key_panel.h"

#include <string>

#include "shared/screen/windows.h"

namespace velp::pos {

void ShowPosbarPanel(Station& st) {
  Console& c = st.console;
  c.Send(ShowWindowCommand(window::kPosbar, CommandCase::kUpper));
  const SetupBlock& setup = st.config.setup;
  const std::string* lines[] = {&setup.display_line1, &setup.display_line2, &setup.display_line3,
                                &setup.display_line4};
  // Rows 12 to 15, written after the window command because the window is drawn over the same
  // place.
  for (int i = 0; i < 4; ++i) c.WriteAt(12 + i, 14, *lines[i]);
  st.loop.panel = Panel::kPosbar;
}

void ToggleFunctionKeyPanel(Station& st) {
  Console& c = st.console;
  if (st.loop.panel == Panel::kAltkey) {
    ShowPosbarPanel(st);
  } else {
    st.loop.panel = Panel::kAltkey;
    c.Send(ShowWindowCommand(window::kAltkey, CommandCase::kUpper));
  }
}

}  // namespace velp::pos
