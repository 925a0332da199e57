/*
 * Builds the blocks of a guest check as strings of text mixed with printer codes; sending them is
 * left to the caller. The caller passes one `first_amount` flag through all lines of a check, so
 * the dollar sign appears on one of them only. Each block that turns highlighting on turns it off
 * before it ends, so blocks can be joined without affecting each other.
 */
#include "pos/checks/guest_check.h"

#include "shared/base/numtext.h"

namespace velp::pos {
namespace {

using R = CheckLineRecord;
using namespace printer;

const std::string kTildes(40, '~');

std::string Pic(std::string_view picture, float v) { return FormatPicture(picture, v); }

}  // namespace

std::string CheckHeaderText(const CheckHeader& h) {
  std::string out = kHighlightOn;
  out += h.bar_name + kLineEnd;
  out += h.address1 + kLineEnd;
  out += h.address2 + kLineEnd;
  out += h.address3 + kLineEnd;
  out += std::string(" ") + kLineEnd;
  out += kExpandedOff;
  out += kTildes + kLineEnd;
  out += kHighlightOff;
  out += "Oper.: " + Pic("##", static_cast<float>(h.operator_number));
  out += "  Table No: " + Pic("##", static_cast<float>(h.table));
  out += "  Guests: " + Pic("##", h.guests) + kLineEnd;
  // No line end follows the number, so the opening time lands on the same printed line.
  out += "  Check No: " + PrintForm(static_cast<float>(h.check_number));
  out += "Opened @ " + h.open_time + kLineEnd;
  out += kUnderlineOn;
  out += std::string("Qty     Description               Amount") + kUnderlineOff + kLineEnd;
  return out;
}

std::string CheckLineText(const CheckLineRecord& line, bool& first_amount) {
  const std::string description = line.Text(R::kDescription);
  // Eight blanks put the text under the descriptions of other lines, which follow two digits and
  // six blanks. Returning here, as for a free line, leaves `first_amount` set for the first priced
  // line.
  if (IsModifierLine(line)) return "  " + std::string(6, ' ') + description + kLineEnd;
  const float quantity = static_cast<float>(line.Int(R::kQuantity));
  // Both conditions must hold: quantity 2 with amount 0 goes on below and prints its price.
  if (quantity == 1 && line.Decimal(R::kAmount) == 0) {
    return Pic("##", 1) + std::string(6, ' ') + description + std::string(6, ' ') + kHighlightOn +
           " FREE" + kLineEnd + kHighlightOff;
  }
  std::string out = description.starts_with("Coupon/") ? kHighlightOn : "";
  out += Pic("##", quantity) + std::string(6, ' ') + description;
  // Both choices are six characters wide, so prices stay aligned with or without the dollar sign.
  out += first_amount ? "   $  " : std::string(6, ' ');
  first_amount = false;
  out += Pic("##.##", static_cast<float>(line.Decimal(R::kPrice))) + kLineEnd + kHighlightOff;
  return out;
}

std::string CheckTotalsText(float price, float tax, float amount) {
  std::string out = LineFeed(1);
  // Underlined blanks draw the rule: 21 plain ones, then 18 underlined, in columns 22 to 39.
  out += std::string(21, ' ') + kUnderlineOn;
  out += std::string(18, ' ') + kLineEnd;
  out += kUnderlineOff;
  out += "                    Sub Total $  " + Pic("###.##", price) + kLineEnd;
  out += LineFeed(1);
  out += "                    Tax       $  " + Pic("###.##", tax) + kLineEnd;
  out += std::string("   ") + kHighlightOn + kLineEnd;
  // Highlighting stops before the amount, so only the label stands out.
  out += std::string("                    Total     $  ") + kHighlightOff + Pic("###.##", amount) +
         kLineEnd;
  out += std::string(21, ' ') + kUnderlineOn;
  out += std::string(18, ' ') + kLineEnd;
  out += kUnderlineOff;
  return out;
}

std::string CheckFooterText(const PrintTime& when, const std::string& check_memo) {
  std::string out = "Date: " + when.date + kLineEnd;
  out += "Time: " + when.time + kLineEnd;
  out += std::string("   ") + kHighlightOn + kLineEnd;
  out += std::string(kExpandedOn) + "Thank You. " + kExpandedOff + kLineEnd;
  out += kTildes + kLineEnd;
  out += LineFeed(2);
  // Highlighting is off for the memo alone; the tilde rules on either side of it are highlighted.
  out += kHighlightOff;
  out += check_memo + kLineEnd;
  out += kHighlightOn;
  out += LineFeed(3);
  out += kTildes + kLineEnd;
  out += kHighlightOff;
  out += LineFeed(6);
  return out;
}

// 9998 gives 9999, then 1; a number already above 9999 also restarts at 1.
int NextPrintedCheckNumber(int n) { return n >= 9999 ? 1 : n + 1; }

}  // namespace velp::pos
