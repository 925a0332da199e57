// What the kitchen and order printers receive, byte for byte. A kitchen ticket is a header, a
// line per food line and blank lines at its end; an order printer line is one short job of its
// own. A job printed again after a kill or a printer fault goes after the repeat heading.
// Esc "4" and Esc "5" switch the printer's highlight on and off; every line ends with carriage
// return and line feed.
#ifndef VELP_POS_TABS_KITCHEN_TICKET_H_
#define VELP_POS_TABS_KITCHEN_TICKET_H_

#include <string>
#include <vector>

#include "pos/tabs/print_time.h"
#include "pos/tabs/printer_codes.h"
#include "shared/records/checkline_record.h"

namespace velp::pos {

struct TicketHeader {
  std::string station_name;
  PrintTime when;
  int table = 0;
  int operator_number = 0;
  std::string operator_name;  // the 30-character name field
};

// The eight header lines: a blank, the Station Name, date, time, "TABLE    ##",
// "Operator ##", the operator's name and a blank. Each element is one printed line.
std::vector<std::string> KitchenHeaderLines(const TicketHeader& h);

// One food line: the quantity with "## " (three blanks and highlight on for a condiment line),
// the 20-character description, the line end, then highlight off without a line end.
std::string KitchenFoodLine(const CheckLineRecord& line);

// The ticket's end after `food_lines` lines: a blank line for each count from `food_lines` to
// 7 when there are 15 or fewer, then 10 blank lines.
std::string KitchenTicketEnd(int food_lines);

// The heading of a job printed again, highlighted: "REPRINT", "TABLE    ##" and "SENT " with
// the date and time of the first send, then highlight off without a line end.
std::string RepeatHeading(int table, const PrintTime& first_sent);

// An order printer line: highlight on for a line of amount 0, the time, the quantity, the
// description and the table, the line end, highlight off. `quantity` is printed in the number
// print form, as the table is.
std::string OrderPrinterLine(const std::string& time, float quantity,
                             const std::string& description, int table, bool highlight);

}  // namespace velp::pos

#endif  // VELP_POS_TABS_KITCHEN_TICKET_H_
