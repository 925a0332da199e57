// The guest check as the check printer receives it, block by block: the header, one line per
// tab line, the totals and the footer. Lines end with carriage return and line feed; the
// control sequences are sent as they stand, whatever the printer makes of them.
#ifndef VELP_POS_CHECKS_GUEST_CHECK_H_
#define VELP_POS_CHECKS_GUEST_CHECK_H_

#include <string>

#include "pos/tabs/print_time.h"
#include "pos/tabs/printer_codes.h"
#include "shared/records/checkline_record.h"

namespace velp::pos {

struct CheckHeader {
  std::string bar_name;
  std::string address1;
  std::string address2;
  std::string address3;
  int operator_number = 0;
  int table = 0;
  float guests = 0;
  int check_number = 0;   // the printed check number
  std::string open_time;  // "hh:mm" of the tab's first line
};

std::string CheckHeaderText(const CheckHeader& h);

// One tab line of the check: a condiment line shows its description only, a free line (quantity
// 1, amount 0) " FREE" highlighted, any other its price, after "   $  " on the first priced
// line of the check (`first_amount` is then cleared).
std::string CheckLineText(const CheckLineRecord& line, bool& first_amount);

std::string CheckTotalsText(float price, float tax, float amount);

std::string CheckFooterText(const PrintTime& when, const std::string& check_memo);

// The printed check number after `n`: n + 1, and 1 after 9999.
int NextPrintedCheckNumber(int n);

}  // namespace velp::pos

#endif  // VELP_POS_CHECKS_GUEST_CHECK_H_
