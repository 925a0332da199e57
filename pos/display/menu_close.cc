/*
 * Brings the saved view back first, then writes the check number over the one saved with it.
 */
#include "pos/display/menu_close.h"

#include "pos/display/main_rows.h"
#include "shared/base/numtext.h"
#include "shared/screen/windows.h"

namespace velp::pos {

Outcome CloseUtilityMenu(Station& st) {
  Console& c = st.console;
  c.Send(RestoreScreenCommand(kViewBuffer));
  ShowCheckNumber(st);
  return Outcome::kLeave;
}

}  // namespace velp::pos
