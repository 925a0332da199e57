/*
 * Turns six digits into a checked date and a date back into text. TapeDate tests only the shape of
 * a file name and leaves its digits to ParseDate, so names and options accept the same dates.
 */
#include "report/business_date.h"

#include <cctype>
#include <cstdio>

namespace velp::report {
namespace {

// The caller must have checked both characters as digits: "26" gives 2 * 10 + 6.
int TwoDigits(std::string_view s, size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

}  // namespace

std::string BusinessDate::Text() const {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", month, day, year % 100);
  return text;
}

std::optional<BusinessDate> ParseDate(std::string_view mmddyy) {
  if (mmddyy.size() != 6) return std::nullopt;
  for (char c : mmddyy) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  BusinessDate d;
  d.month = TwoDigits(mmddyy, 0);
  d.day = TwoDigits(mmddyy, 2);
  const int yy = TwoDigits(mmddyy, 4);
  // So 70 becomes 1970 and 69 becomes 2069.
  d.year = yy >= 70 ? 1900 + yy : 2000 + yy;
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
  return d;
}

std::optional<BusinessDate> TapeDate(std::string_view file_name) {
  if (file_name.size() < 7 || !std::isalpha(static_cast<unsigned char>(file_name[0]))) {
    return std::nullopt;
  }
  // The date ends the name or stands before its extension: "a122326.TAP", "a122326".
  if (file_name.size() > 7 && file_name[7] != '.') return std::nullopt;
  return ParseDate(file_name.substr(1, 6));
}

}  // namespace velp::report
