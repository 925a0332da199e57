#include "pos/day/drawer_lock.h"

#include <string>

#include "pos/core/journal_events.h"
#include "shared/screen/colors.h"

namespace velp::pos {

Outcome DrawerLock(Station& st) {
  Console& c = st.console;
  st.tape.AppendJournal({StationEvent(st, JournalKind::kDrawerLock)});
  c.WriteAt(11, 6, std::string(24, ' '));
  c.Color(color::kFlashRed);
  c.WriteAt(11, 6, "CASH DRAWER LOCKED");
  c.Color(color::kNormal);
  c.AskEsc();
  c.WriteAt(11, 5, std::string(24, ' '));
  // Signed off as Shift+F5 does: the next sign-on of this number asks the password.
  st.signed_on.list.Remove(st.signed_on.current);
  st.signed_on.current = 0;
  return Outcome::kRedraw;
}

}  // namespace velp::pos
