#include "report/cents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "shared/base/numtext.h"

namespace velp::report {

std::string Cents(double amount) {
  std::string text = FormatPicture("################.##", amount);
  text.erase(0, text.find_first_not_of(' '));
  if (text.starts_with('.')) text.insert(0, "0");
  if (text.starts_with("-.")) text.insert(1, "0");
  if (text == "-0.00") text = "0.00";
  return text;
}

std::string CentsText(int64_t cents) {
  const uint64_t whole =
      cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%llu.%02llu", cents < 0 ? "-" : "",
                static_cast<unsigned long long>(whole / 100),
                static_cast<unsigned long long>(whole % 100));
  return buf;
}

namespace {

// The picture's way, through the value's decimal text: for the totals the quick way leaves.
int64_t CentsThroughThePicture(float total) {
  const std::string shown = FormatPicture("################.##", total);
  if (shown.find('%') != std::string::npos) {
    // Too wide for any window, so no guest was asked it through a picture: plain rounding,
    // kept within what cents can count.
    return std::llround(std::clamp(static_cast<double>(total), -9e16, 9e16) * 100);
  }
  int64_t cents = 0;
  bool negative = false;
  for (char c : shown) {
    if (c == '-') negative = true;
    if (c >= '0' && c <= '9') cents = cents * 10 + (c - '0');
  }
  return negative ? -cents : cents;
}

}  // namespace

int64_t AskedCents(float total) {
  if (!std::isfinite(total)) return 0;
  const double magnitude = std::fabs(static_cast<double>(total));
  // Below 0.001 even its seven digits round to no cent; from 100000 the slow way.
  if (magnitude < 1e-3) return 0;
  if (magnitude >= 1e5) return CentsThroughThePicture(total);
  // The seven significant digits a picture sees: magnitude * 10^k rounded to a whole number
  // (ties to even, as the library's decimal conversion rounds), where 10^e <= magnitude <
  // 10^(e+1) and k = 6 - e. A single times 10^k (k at most 9) is exact in a double.
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  static constexpr double kFloors[] = {1e4, 1e3, 1e2, 1e1, 1e0, 1e-1, 1e-2, 1e-3};
  int k = 2;  // e = 4
  while (magnitude < kFloors[k - 2]) ++k;
  const auto digits = static_cast<int64_t>(std::nearbyint(magnitude * kPowers[k]));
  // Those digits rounded to cents, halves away from zero.
  const auto divisor = static_cast<int64_t>(kPowers[k - 2]);
  const int64_t cents = divisor == 1 ? digits : (digits + divisor / 2) / divisor;
  return total < 0 ? -cents : cents;
}

float AsSingle(double amount) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (amount > kLargest) return std::numeric_limits<float>::infinity();
  if (amount < -kLargest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(amount);
}

}  // namespace velp::report
