/*
 * Runs the payment window as a table of key rules, each pairing a test on the key with an action.
 * The actions share one PaymentView, which gathers the tender text, the tip and the amount handed
 * over as keys come in. Enter passes what was gathered to CloseCheck and leaves, while Esc leaves
 * without calling it.
 */
#include "pos/checks/payment.h"

#include <optional>

#include "pos/core/screen_mode.h"
#include "shared/base/numtext.h"
#include "shared/screen/colors.h"
#include "shared/screen/keys.h"
#include "shared/screen/windows.h"

namespace velp::pos {
namespace {

constexpr int kTenderCol = 53;
constexpr char kAmountPicture[] = "####.##";
// The amounts at column 69 have the window's columns up to its edge, column 76.
constexpr int kAmountRoom = 8;

int TenderLetter(const std::string& k) {
  if (k.size() != 1) return 0;
  const char ch = k[0];
  if (ch >= 'A' && ch <= 'G') return ch - 'A' + 1;
  if (ch >= 'a' && ch <= 'g') return ch - 'a' + 1;
  return 0;
}

// F1-F10 by number, 0 for any other key.
int QuickTenderKey(const std::string& k) {
  // Function keys come as two characters, a zero byte and then a scan code; the unsigned cast
  // keeps codes above 127 from turning negative.
  if (k.size() != 2 || k[0] != '\0') return 0;
  const int n = static_cast<unsigned char>(k[1]) - scan::kF1 + 1;
  return n >= 1 && n <= 10 ? n : 0;
}

// Needs n of at least 1, which the rule's key test ensures; a key beyond the end of kQuickTenders
// hands over 0.
float QuickTender(int n) {
  return n <= static_cast<int>(kQuickTenders.size()) ? kQuickTenders[n - 1] : 0;
}

void ShowAmount(PaymentView& p, int row, float value) {
  p.tab.st.console.WriteField(row, 69, kAmountRoom, FormatPicture(kAmountPicture, value));
}

// Handed over at row 21 and the change at row 22.
void ShowHandedOver(PaymentView& p, float value) {
  p.given.handed_over = value;
  ShowAmount(p, 21, value);
  // With a running total of 13.50, 20.00 handed over shows 6.50; too small an amount shows a
  // negative change.
  ShowAmount(p, 22, value - p.tab.st.entry.running_total);
}

// The typed text at (row, 69), read as a number by the leading-number rule.
float TypedAmount(PaymentView& p, int row) {
  p.entry = p.tab.st.console.FieldInput(row, 69, 7, true);
  // Esc inside the field only drops the typed text; it does not leave the window.
  if (IsChar(p.entry, kEsc)) p.entry.clear();
  return static_cast<float>(LeadingNumber(p.entry));
}

const PaymentRule kPaymentRules[] = {
    {"leave", OnChar(kEsc),
     [](PaymentView&, const std::string&) -> Result { return Outcome::kLeave; }},
    {"tender", [](const PaymentView&, const std::string& k) { return TenderLetter(k) != 0; },
     [](PaymentView& p, const std::string& k) -> Result {
       Console& c = p.tab.st.console;
       c.Color(color::kNormal);
       // The old tender is redrawn in normal colour first, while its row and text are still held.
       // "C" then gives 3 + 11, row 14, whose five characters from column 53 become the tender.
       c.WriteAt(p.tender_row, kTenderCol, p.given.tender);
       p.tender_row = TenderLetter(k) + 11;
       p.given.tender = c.screen().RowText(p.tender_row).substr(kTenderCol - 1, 5);
       c.Color(color::kBrightOnBlue);
       c.WriteAt(p.tender_row, kTenderCol, p.given.tender);
       c.Color(color::kNormal);
       return Outcome::kStay;
     }},
    {"tendered", OnLetter('T'),
     [](PaymentView& p, const std::string&) -> Result {
       p.given.tip = TypedAmount(p, 20);
       ShowAmount(p, 20, *p.given.tip);
       return Outcome::kStay;
     }},
    {"handed over", OnLetter('M'),
     [](PaymentView& p, const std::string&) -> Result {
       ShowHandedOver(p, TypedAmount(p, 21));
       return Outcome::kStay;
     }},
    {"quick tender",
     [](const PaymentView&, const std::string& k) { return QuickTenderKey(k) != 0; },
     [](PaymentView& p, const std::string& k) -> Result {
       ShowHandedOver(p, QuickTender(QuickTenderKey(k)));
       return Outcome::kStay;
     }},
    {"close check", OnChar(kEnter),
     [](PaymentView& p, const std::string&) -> Result {
       CloseCheck(p.tab, p.given);
       return Outcome::kLeave;
     }},
};

}  // namespace

std::span<const PaymentRule> PaymentRules() { return kPaymentRules; }

void Payment(TabView& v) {
  v.st.console.Send(ShowWindowCommand(window::kPayment));
  PaymentView p(v);
  RunRules<NoConditions>(PaymentRules(), p, Outcome::kStay, [&] { return v.st.console.WaitKey(); });
}

}  // namespace velp::pos
