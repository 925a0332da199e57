#include "pos/checks/close_check.h"

#include "pos/core/drawer.h"
#include "pos/tabs/table_status.h"
#include "shared/screen/keys.h"
#include "shared/screen/windows.h"

namespace velp::pos {
namespace {

// The tab's lines to the tape, the tab emptied, the table freed and the check number moved on,
// as one step under the tab's lock (RegisterTape::PayTab).
void PayTab(TabView& v) {
  Station& st = v.st;
  st.tape.PayTab(*v.tab, st.files.table_file, st.entry.table());
  v.next_free = 2;
}

}  // namespace

void CloseCheck(TabView& v) {
  Station& st = v.st;
  const CheckLineRecord header = ReadLine(v, 1);
  if (TabHeader(header).NextFree() > 2) {
    PayTab(v);
  } else {
    SetTableStatus(st, st.entry.table(), ' ');
  }
  OpenDrawer(st);
  st.console.Send(ShowWindowCommand(window::kPaymentDone, CommandCase::kUpper));
  st.console.AskEsc();
}

}  // namespace velp::pos
