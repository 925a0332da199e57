// Start-up in the order the station has always done it: library, screen, handler, key index,
// status, file names, tape, main screen. A restart after "DOIT" goes again from the status on.
#include "pos/mainscreen/startup.h"

#include <string>

#include "pos/core/station_files.h"
#include "pos/display/item_window.h"
#include "pos/display/key_panel.h"
#include "pos/display/main_rows.h"
#include "pos/operators/signon.h"
#include "shared/base/numtext.h"
#include "shared/screen/colors.h"
#include "shared/screen/prompt_line.h"
#include "shared/screen/windows.h"

namespace velp::pos {

Outcome Startup(Station& st) {
  Console& c = st.console;
  c.Send(LoadLibraryCommand("posbar"));
  c.Color(color::kBright);
  c.screen().Clear();
  st.entry.table = 0;
  st.entry.banner.clear();
  st.handlers.Install(Handler::kGeneral);
  // Without its library the station would run with no windows: it ends as without an image.
  if (const auto& failed = c.manager().read_failure()) {
    st.handlers.Handle(failed->number(), failed->what());
  }
  st.config.key_index = LoadKeyIndex(st);
  st.loop.modifier_pending = false;
  return StartFromStatus(st);
}

Outcome StartFromStatus(Station& st) {
  StatusRecord status = ReadStatusRecord(st);
  st.files.tape_name = status.Text(StatusRecord::kTapeName);
  st.files.check_number = status.Int(StatusRecord::kCheckNumber);
  UseLocalTables(st);
  OpenRegisterTape(st);
  return Outcome::kRedraw;
}

Outcome MainScreenRedraw(Station& st) {
  Console& c = st.console;
  c.Color(color::kNormal);
  prompt::Clear(c, prompt::kWholeLine);
  st.handlers.Run([&] { c.LoadImage("posbar.scr"); });
  c.WriteAt(2, 7, st.config.setup.bar_name);
  // posbar.scr is drawn with the posbar panel; its display lines and the panel flag go with it.
  ShowPosbarPanel(st);
  c.Color(color::kBright);
  return Outcome::kFreshEntry;
}

Outcome EntryReset(Station& st) {
  Console& c = st.console;
  Entry& e = st.entry;
  e.Reset();
  c.Color(color::kBright);
  ShowCheckNumber(st);
  while (st.signed_on.current <= 0) {
    if (!SignOnRequest(st)) return Outcome::kRedraw;
  }
  c.Color(color::kBright);
  c.WriteAt(2, 71, FormatPicture("##", static_cast<float>(st.signed_on.current)));
  c.Color(color::kNormal);
  c.WriteAt(10, 6, "Press SHIFT+F1 for help");
  c.Color(color::kBright);
  e.page = 1;
  e.category = 5;
  ShowItemWindow(st);
  e.quantity = 1;
  return Outcome::kStay;
}

}  // namespace velp::pos
