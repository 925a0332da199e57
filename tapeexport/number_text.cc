#include "tapeexport/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "shared/base/numtext.h"

namespace velp::tapeexport {
namespace {

size_t CopyText(const std::string& text, char* out) {
  const size_t n = text.size() < kNumberTextBytes ? text.size() : kNumberTextBytes;
  std::memcpy(out, text.data(), n);
  return n;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

size_t IntegerText(int value, char* out) {
  out[0] = value < 0 ? '-' : ' ';
  const unsigned magnitude =
      value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  const auto end = std::to_chars(out + 1, out + kNumberTextBytes, magnitude).ptr;
  return static_cast<size_t>(end - out);
}

size_t SingleText(float value, char* out) {
  // A whole number of at most 7 digits (a key index is one) is written as an integer is.
  if (std::fabs(value) < 1e7f && value == std::trunc(value)) {
    return IntegerText(static_cast<int>(value), out);
  }
  return CopyText(NumberToText(value), out);
}

size_t StoredDecimal(std::string_view stored, char* out) {
  // The leading-number rule: blanks, a sign, digits, a point and digits.
  size_t i = 0;
  while (i < stored.size() && stored[i] == ' ') ++i;
  bool negative = false;
  if (i < stored.size() && (stored[i] == '+' || stored[i] == '-')) negative = stored[i++] == '-';
  const size_t whole_begin = i;
  while (i < stored.size() && IsDigit(stored[i])) ++i;
  const size_t whole_end = i;
  size_t fraction_begin = i;
  size_t fraction_end = i;
  if (i < stored.size() && stored[i] == '.') {
    fraction_begin = ++i;
    while (i < stored.size() && IsDigit(stored[i])) ++i;
    fraction_end = i;
  }
  const bool any_digit = whole_end > whole_begin || fraction_end > fraction_begin;
  const bool exponent =
      any_digit && i < stored.size() &&
      (stored[i] == 'E' || stored[i] == 'e' || stored[i] == 'D' || stored[i] == 'd');
  if (exponent || stored.size() > 15) {
    return CopyText(StoredDecimalText(LeadingNumber(stored)), out);
  }
  // The significant digits: no zeros before the whole part, none after the fraction.
  size_t w = whole_begin;
  while (w < whole_end && stored[w] == '0') ++w;
  size_t f = fraction_end;
  while (f > fraction_begin && stored[f - 1] == '0') --f;
  if (w == whole_end && f == fraction_begin) {
    // No digit, or only zeros: 0, written without a sign (-0 included).
    out[0] = ' ';
    out[1] = '0';
    return 2;
  }
  size_t n = 0;
  out[n++] = negative ? '-' : ' ';
  std::memcpy(out + n, stored.data() + w, whole_end - w);
  n += whole_end - w;
  if (f > fraction_begin) {
    out[n++] = '.';
    std::memcpy(out + n, stored.data() + fraction_begin, f - fraction_begin);
    n += f - fraction_begin;
  }
  return n;
}

}  // namespace velp::tapeexport
