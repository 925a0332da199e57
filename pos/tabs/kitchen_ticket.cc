/*
 * Builds the text of kitchen tickets, repeat headings and order printer lines as strings and sends
 * nothing itself. The header lines come back without line ends, which the caller adds; the other
 * texts carry their own.
 */
#include "pos/tabs/kitchen_ticket.h"

#include "shared/base/numtext.h"

namespace velp::pos {

using namespace printer;

using R = CheckLineRecord;

std::vector<std::string> KitchenHeaderLines(const TicketHeader& h) {
  return {" ",
          h.station_name,
          h.when.date,
          h.when.time,
          "TABLE    " + FormatPicture("##", static_cast<float>(h.table)),
          "Operator " + FormatPicture("##", static_cast<float>(h.operator_number)),
          FitText(h.operator_name, 30),
          " "};
}

std::string KitchenFoodLine(const CheckLineRecord& line) {
  std::string out;
  if (IsModifierLine(line)) {
    // A condiment shows no quantity; the three blanks are as wide as "## ", so its description
    // starts in the same column as the others.
    out = std::string("   ") + kHighlightOn;
  } else {
    out = FormatPicture("## ", static_cast<float>(line.Int(R::kQuantity)));
  }
  return out + line.Text(R::kDescription) + kLineEnd + kHighlightOff;
}

std::string KitchenTicketEnd(int food_lines) {
  std::string out;
  if (food_lines <= 15) {
    // Short tickets are filled up to 8 lines: 3 food lines get 5 blank ones, 7 get 1. From 8 on
    // the loop adds nothing and just the 10 below follow.
    for (int i = food_lines; i <= 7; ++i) out += kLineEnd;
  }
  for (int i = 0; i < 10; ++i) out += kLineEnd;
  return out;
}

std::string RepeatHeading(int table, const PrintTime& first_sent) {
  return std::string(kHighlightOn) + "REPRINT" + kLineEnd + "TABLE    " +
         FormatPicture("##", static_cast<float>(table)) + kLineEnd + "SENT " + first_sent.date +
         " " + first_sent.time + kLineEnd + kHighlightOff;
}

std::string OrderPrinterLine(const std::string& time, float quantity,
                             const std::string& description, int table, bool highlight) {
  std::string out = highlight ? kHighlightOn : "";
  out += time + " " + PrintForm(quantity) + " " + FitText(description, 20) + " " +
         PrintForm(static_cast<float>(table)) + kLineEnd + kHighlightOff;
  return out;
}

}  // namespace velp::pos
