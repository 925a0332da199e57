// Amounts as the report shows them: the sum rounded to cents, two decimals, a minus sign for
// a negative amount and never for one that rounds to zero ("1234.56", "-5.00", "0.00").
#ifndef VELP_REPORT_CENTS_H_
#define VELP_REPORT_CENTS_H_

#include <cstdint>
#include <string>

namespace velp::report {

// Rounded as the numeric pictures round: halves away from zero, on the value's decimal digits
// (a sum of 2.675 shows 2.68, though the double is just below it).
std::string Cents(double amount);

// Whole cents as the same text, exactly: 2550 is "25.50", -105 is "-1.05".
std::string CentsText(int64_t cents);

// A check's total in whole cents as the station's cash sale and PAYMENT windows show it to the
// guest: the single-precision sum of its lines through a picture of two decimals (8.904 is
// 890, 2.675 is 268).
// A sum that is no finite single (a damaged tape's) counts 0.
int64_t AskedCents(float total);

// A line's amount as the station holds it in single precision; one too large for a single is
// infinite.
float AsSingle(double amount);

}  // namespace velp::report

#endif  // VELP_REPORT_CENTS_H_
