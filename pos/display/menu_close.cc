#include "pos/display/menu_close.h"

#include "shared/base/numtext.h"
#include "shared/screen/windows.h"

namespace velp::pos {

Outcome CloseUtilityMenu(Station& st) {
  Console& c = st.console;
  c.Send(RestoreScreenCommand(kViewBuffer));
  c.WriteAt(2, 58, FormatPicture("####", static_cast<float>(st.files.check_number)));
  return Outcome::kLeave;
}

}  // namespace velp::pos
