// Amounts as the report shows them: the sum rounded to cents, two decimals, a minus sign for
// a negative amount and never for one that rounds to zero ("1234.56", "-5.00", "0.00").
#ifndef VELP_REPORT_CENTS_H_
#define VELP_REPORT_CENTS_H_

#include <string>

namespace velp::report {

// Rounded as the numeric pictures round: halves away from zero, on the value's decimal digits
// (a sum of 2.675 shows 2.68, though the double is just below it).
std::string Cents(double amount);

}  // namespace velp::report

#endif  // VELP_REPORT_CENTS_H_
