#include "report/cents.h"

#include <algorithm>
#include <cmath>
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

float AsSingle(double amount) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (amount > kLargest) return std::numeric_limits<float>::infinity();
  if (amount < -kLargest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(amount);
}

int64_t AskedCents(float total) {
  if (!std::isfinite(total)) return 0;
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

}  // namespace velp::report
