// Closing a paid check: one step that a restart completes and never repeats. A redo record
// beside the tab names the whole payment and is on disk first; then the tab's lines go to the
// register tape in one write (each with the check number in force and the table number), the
// tab is emptied, the table freed and the check number advanced. Whoever opens the tab next,
// or the station's start-up, completes a payment that was stopped. Every record is on disk
// before the drawer opens, the owner's journal records of the payment with them: the tender,
// the amounts and the drawer's opening, kept in the redo record and appended with it.
#ifndef VELP_POS_CHECKS_CLOSE_CHECK_H_
#define VELP_POS_CHECKS_CLOSE_CHECK_H_

#include <optional>
#include <string>

#include "pos/tabs/tab_view.h"

namespace velp::pos {

// What the PAYMENT window took: the tender text last highlighted, as the screen shows it, and
// the amounts keyed in (nothing when none was).
struct PaymentTender {
  std::string tender = " CASH ";
  std::optional<float> handed_over;
  std::optional<float> tip;
};

// Closes the shown tab's check, opens the drawer and waits on the PROC window until Esc. A tab
// without lines writes nothing to the tape and keeps the check number, but still frees the
// table and opens the drawer; only the drawer's opening is journaled then.
void CloseCheck(TabView& v, const PaymentTender& given = {});

}  // namespace velp::pos

#endif  // VELP_POS_CHECKS_CLOSE_CHECK_H_
