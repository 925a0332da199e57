#include "pos/checks/close_check.h"

#include <vector>

#include "pos/core/drawer.h"
#include "pos/core/journal_events.h"
#include "pos/entry/tab_file.h"
#include "pos/tabs/table_status.h"
#include "shared/screen/keys.h"
#include "shared/screen/windows.h"

namespace velp::pos {
namespace {

// The journal's record of the payment: the tender as read back, what was due (the tab's
// running total), handed over and tipped, and the change as the window showed it.
JournalEntry PaymentRecordOf(const Station& st, const PaymentTender& given) {
  const float due = st.entry.running_total;
  JournalEntry e = StationEvent(st, JournalKind::kTabPayment)
                       .Check(st.tape.check_number())
                       .Amount(CentsOf(due))
                       .Text(given.tender);
  if (given.handed_over) {
    e.Tendered(CentsOf(*given.handed_over)).Change(CentsOf(*given.handed_over - due));
  }
  if (given.tip) e.Tip(CentsOf(*given.tip));
  return e;
}

// The tab's lines to the tape, the tab emptied, the table freed, the payment journaled and the
// check number moved on, as one step under the tab's lock (RegisterTape::PayTab).
void PayTab(TabView& v, const PaymentTender& given) {
  Station& st = v.st;
  std::vector<JournalEntry> journal = {PaymentRecordOf(st, given)};
  // The drawer opens for the check paid: its record names that check, as the tender's does.
  if (std::optional<JournalEntry> kick = DrawerKickRecord(st, DrawerReason::kPayment)) {
    journal.push_back(kick->Check(st.tape.check_number()));
  }
  st.tape.PayTab(*v.tab, CurrentTabName(st), st.files.table_file, st.entry.table(), journal);
  v.next_free = 2;
}

}  // namespace

void CloseCheck(TabView& v, const PaymentTender& given) {
  Station& st = v.st;
  const CheckLineRecord header = ReadLine(v, 1);
  if (TabHeader(header).NextFree() > 2) {
    PayTab(v, given);
    OpenDrawer(st);  // its opening is journaled with the payment
  } else {
    SetTableStatus(st, st.entry.table(), ' ');
    OpenDrawerFor(st, DrawerReason::kPayment);
  }
  st.console.Send(ShowWindowCommand(window::kPaymentDone, CommandCase::kUpper));
  st.console.AskEsc();
}

}  // namespace velp::pos
