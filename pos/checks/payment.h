// Enter on the tab screen: the PAYMENT window, a mode of its own. The operator points at a
// tender (A-G), keys in an amount handed over (M) or picks a quick tender amount (F1-F10) and
// sees the change; Enter closes the check. The tender last highlighted (as read back from the
// screen), the amounts keyed and the change go into the owner's journal with the payment.
// Either way the tab screen is left afterwards.
#ifndef VELP_POS_CHECKS_PAYMENT_H_
#define VELP_POS_CHECKS_PAYMENT_H_

#include <optional>
#include <span>
#include <string>

#include "pos/checks/close_check.h"
#include "pos/core/outcome.h"
#include "pos/tabs/tab_view.h"
#include "shared/screen/key_table.h"

namespace velp::pos {

struct PaymentView {
  explicit PaymentView(TabView& t) : tab(t) {}

  TabView& tab;
  int tender_row = 12;
  std::string entry;    // the text typed after "T" or "M"
  PaymentTender given;  // the tender text, what was handed over and the tip
};

using PaymentRule = KeyRule<PaymentView, Outcome>;

// The PAYMENT window's key table, in dispatch order.
std::span<const PaymentRule> PaymentRules();

// Shows the PAYMENT window and runs it until Esc (nothing is written) or Enter (the check is
// closed and the PROC window waits for Esc).
void Payment(TabView& v);

}  // namespace velp::pos

#endif  // VELP_POS_CHECKS_PAYMENT_H_
