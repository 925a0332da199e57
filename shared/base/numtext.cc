// Numbers to text and back. Every conversion goes through the value's decimal digits at its
// precision (7 significant digits for a single, 16 for a double), so a single such as 2.675f
// (stored as 2.67499995...) is seen as 2.675, as the stored files and printouts expect.
#include "shared/base/numtext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "shared/base/errors.h"

namespace velp {
namespace {

constexpr int kSingleDigits = 7;
constexpr int kDoubleDigits = 16;
// Enough for any decimal text of a record field (at most 8 characters) to come back digit for
// digit, and few enough to drop the binary noise a double carries (9.54 is 9.5399999999999991).
constexpr int kStoredDigits = 15;

// |value| rounded to `precision` significant digits: the digits without trailing zeros (at
// least one) and the decimal exponent of the first digit (value = d.ddd x 10^exponent).
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal ToDecimal(double magnitude, int precision) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", precision - 1, magnitude);
  Decimal d;
  const char* p = buf;
  for (; *p != 'e' && *p != '\0'; ++p) {
    if (*p >= '0' && *p <= '9') d.digits += *p;
  }
  if (*p == 'e') d.exponent = std::atoi(p + 1);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

std::string FormatNumber(double value, int precision) {
  if (std::isnan(value)) return " NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : " INF";
  std::string out = value < 0 ? "-" : " ";
  if (value == 0) return " 0";  // also -0.0
  Decimal d = ToDecimal(std::fabs(value), precision);
  const int n = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  if (e >= 0 && e + 1 <= precision) {
    // Whole part of e + 1 digits, then any fraction digits.
    if (n <= e + 1) {
      out += d.digits;
      out.append(static_cast<size_t>(e + 1 - n), '0');
    } else {
      out += d.digits.substr(0, static_cast<size_t>(e + 1));
      out += '.';
      out += d.digits.substr(static_cast<size_t>(e + 1));
    }
    return out;
  }
  if (e < 0 && (-e - 1) + n <= precision) {
    // Below 1: no zero before the point, leading zeros after it.
    out += '.';
    out.append(static_cast<size_t>(-e - 1), '0');
    out += d.digits;
    return out;
  }
  out += d.digits[0];
  if (n > 1) {
    out += '.';
    out += d.digits.substr(1);
  }
  char exp[16];
  std::snprintf(exp, sizeof exp, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
  out += exp;
  return out;
}

// The numeric field of a picture: the run of '#' with at most one '.', holding a '#'.
struct PictureField {
  size_t begin = 0;
  size_t end = 0;  // one past the last position
  bool has_point = false;
  int decimals = 0;
};

bool FindField(std::string_view picture, PictureField* field) {
  size_t hash = picture.find('#');
  if (hash == std::string_view::npos) return false;
  size_t begin = hash;
  bool point = false;
  if (begin > 0 && picture[begin - 1] == '.') {
    --begin;
    point = true;
  }
  size_t end = hash;
  int decimals = 0;
  while (end < picture.size()) {
    char c = picture[end];
    if (c == '#') {
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    ++end;
  }
  *field = PictureField{begin, end, point, decimals};
  return true;
}

// |value| at `precision` significant digits, rounded to `decimals` places, halves away from
// zero: the whole digits (no leading zeros, "0" when none) and exactly `decimals` fraction
// digits.
void RoundToPlaces(double magnitude, int precision, int decimals, std::string* whole,
                   std::string* fraction) {
  std::string digits;
  int point;  // number of digits before the point
  if (magnitude == 0 || !std::isfinite(magnitude)) {
    digits = "0";
    point = 1;
  } else {
    Decimal d = ToDecimal(magnitude, precision);
    digits = d.digits;
    point = d.exponent + 1;
  }
  if (point <= 0) {
    digits.insert(0, static_cast<size_t>(1 - point), '0');
    point = 1;
  }
  if (static_cast<int>(digits.size()) < point + decimals + 1) {
    digits.append(static_cast<size_t>(point + decimals + 1) - digits.size(), '0');
  }
  const char next = digits[static_cast<size_t>(point + decimals)];
  std::string kept = digits.substr(0, static_cast<size_t>(point + decimals));
  if (next >= '5') {
    int i = static_cast<int>(kept.size()) - 1;
    for (; i >= 0; --i) {
      if (kept[static_cast<size_t>(i)] == '9') {
        kept[static_cast<size_t>(i)] = '0';
      } else {
        ++kept[static_cast<size_t>(i)];
        break;
      }
    }
    if (i < 0) kept.insert(0, 1, '1');
  }
  *fraction = kept.substr(kept.size() - static_cast<size_t>(decimals));
  std::string w = kept.substr(0, kept.size() - static_cast<size_t>(decimals));
  size_t first = w.find_first_not_of('0');
  *whole = first == std::string::npos ? "0" : w.substr(first);
}

std::string FormatPictureAt(std::string_view picture, double value, int precision) {
  PictureField f;
  if (!FindField(picture, &f)) return std::string(picture);
  if (!std::isfinite(value)) {
    std::string text = FormatNumber(value, precision);  // " INF", "-INF", " NAN"
    if (text[0] == ' ') text.erase(0, 1);
    return std::string(picture.substr(0, f.begin)) + "%" + text +
           std::string(picture.substr(f.end));
  }
  std::string whole, fraction;
  RoundToPlaces(std::fabs(value), precision, f.decimals, &whole, &fraction);
  // A value that rounds to zero is written without a minus sign.
  bool negative =
      value < 0 && (whole != "0" || fraction.find_first_not_of('0') != std::string::npos);
  std::string number = negative ? "-" : "";
  number += whole;
  if (f.has_point) number += "." + fraction;

  const size_t width = f.end - f.begin;
  if (number.size() == width + 1 && whole == "0" && f.has_point) {
    number.erase(negative ? 1 : 0, 1);  // ".50", "-.25"
  }
  std::string out(picture.substr(0, f.begin));
  if (number.size() <= width) {
    out.append(width - number.size(), ' ');
    out += number;
  } else {
    out += "%" + number;
  }
  out += picture.substr(f.end);
  return out;
}

}  // namespace

std::string NumberToText(float value) { return FormatNumber(value, kSingleDigits); }
std::string NumberToText(double value) { return FormatNumber(value, kDoubleDigits); }

std::string StoredDecimalText(double value) { return FormatNumber(value, kStoredDigits); }

namespace {

// The leading number of `text` without a library conversion when its digits fit a double
// exactly: up to 15 significant digits and a power of ten up to 22, whose one product or
// quotient is rounded as the library rounds it (so the value is the same). nullopt otherwise.
std::optional<double> ExactLeadingNumber(std::string_view text) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint64_t mantissa = 0;
  int significant = 0;
  int exponent = 0;
  bool any_digit = false;
  auto take_digits = [&](bool fraction) {
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      const int digit = text[i++] - '0';
      any_digit = true;
      if (mantissa == 0 && digit == 0) {
        if (fraction) --exponent;
        continue;
      }
      if (++significant > 15) return false;
      mantissa = mantissa * 10 + static_cast<uint64_t>(digit);
      if (fraction) --exponent;
    }
    return true;
  };
  if (!take_digits(false)) return std::nullopt;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!take_digits(true)) return std::nullopt;
  }
  if (!any_digit) return 0.0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    bool negative_exponent = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negative_exponent = text[j++] == '-';
    int written = 0;
    bool digits = false;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      written = written * 10 + (text[j++] - '0');
      digits = true;
      if (written > 1000) return std::nullopt;
    }
    if (digits) exponent += negative_exponent ? -written : written;
  }
  double value = static_cast<double>(mantissa);
  if (mantissa != 0) {
    if (exponent < -22 || exponent > 22) return std::nullopt;
    value = exponent < 0 ? value / kPowers[-exponent] : value * kPowers[exponent];
  }
  return negative ? -value : value;
}

}  // namespace

double LeadingNumber(std::string_view text) {
  if (const std::optional<double> exact = ExactLeadingNumber(text)) return *exact;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool any_digit = false;
  auto take_digits = [&] {
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      number += text[i++];
      any_digit = true;
    }
  };
  take_digits();
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    take_digits();
  }
  if (!any_digit) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') exponent += text[j++];
      number += exponent;
    }
  }
  return std::strtod(number.c_str(), nullptr);
}

std::string FormatPicture(std::string_view picture, float value) {
  return FormatPictureAt(picture, value, kSingleDigits);
}

std::string FormatPicture(std::string_view picture, double value) {
  return FormatPictureAt(picture, value, kDoubleDigits);
}

std::string PrintForm(float value) { return NumberToText(value) + " "; }

int16_t RoundToInt16(double value) {
  if (std::isnan(value)) throw Error(kErrOverflow, "integer field");
  double lower = std::floor(value);
  double diff = value - lower;
  double rounded;
  if (diff > 0.5) {
    rounded = lower + 1;
  } else if (diff < 0.5) {
    rounded = lower;
  } else {
    rounded = std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
  }
  if (rounded < -32768 || rounded > 32767) throw Error(kErrOverflow, "integer field");
  return static_cast<int16_t>(rounded);
}

std::string FitText(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

}  // namespace velp
