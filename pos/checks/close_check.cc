#include "pos/checks/close_check.h"

#include "pos/core/drawer.h"
#include "pos/tabs/table_status.h"
#include "shared/records/payment_redo.h"
#include "shared/screen/windows.h"

namespace velp::pos {
namespace {

using R = CheckLineRecord;

// The tab's lines to the tape, the tab emptied, the table freed and the check number moved on,
// as one step under the tab's lock (shared/records/payment_redo.h). Each file step runs under
// the handler on its own; applying the payment again after a repeated failure writes the same
// bytes, or nothing once stat.dat counts the lines.
void PayTab(TabView& v) {
  Station& st = v.st;
  RecordFile& tab = *v.tab;
  const PaymentRecord payment = st.handlers.Run([&] {
    return PlanPayment(tab, TapeFileName(st), st.files.table_file, st.entry.table(),
                       st.files.check_number);
  });
  st.handlers.Run([&] { WritePaymentRecord(tab.path(), payment); });
  st.handlers.Run([&] { ApplyPayment(payment, tab, &*st.files.tape); });
  st.handlers.Run([&] { RemovePaymentRecord(tab.path()); });
  // The tape record buffer holds the last line written, as after any tape append.
  st.files.tape_record = payment.lines.back();
  st.files.check_number = payment.next_check;
  v.next_free = 2;
}

}  // namespace

void CloseCheck(TabView& v) {
  Station& st = v.st;
  if (ReadLine(v, 1).Int(R::kProductPage) > 2) {
    PayTab(v);
  } else {
    SetTableStatus(st, st.entry.table(), ' ');
  }
  OpenDrawer(st);
  st.console.Send(ShowWindowCommand(window::kPaymentDone, CommandCase::kUpper));
  st.console.AskEsc();
}

}  // namespace velp::pos
