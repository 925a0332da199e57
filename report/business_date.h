// The business date a tape's name carries: a letter, then month, day and year in two digits
// each ("b031496.TAP" is the second tape of 14 March 1996), and the same six digits as
// --from and --to take them.
#ifndef VELP_REPORT_BUSINESS_DATE_H_
#define VELP_REPORT_BUSINESS_DATE_H_

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace velp::report {

struct BusinessDate {
  int year = 0;  // four digits: two-digit years from 70 are 19xx, below 70 20xx
  int month = 0;
  int day = 0;

  auto operator<=>(const BusinessDate&) const = default;

  // "12-23-26", as the Z-out printout writes a date.
  std::string Text() const;
};

// MMDDYY: six digits, a month 01-12 and a day 01-31; nullopt for anything else.
std::optional<BusinessDate> ParseDate(std::string_view mmddyy);

// The date in a tape's file name (without its folder): a letter, then MMDDYY; nullopt when the
// name holds none.
std::optional<BusinessDate> TapeDate(std::string_view file_name);

}  // namespace velp::report

#endif  // VELP_REPORT_BUSINESS_DATE_H_
