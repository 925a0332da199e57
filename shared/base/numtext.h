// How numbers become text and back: the number-to-text rule, the leading-number rule, the
// numeric pictures and the number print form.
//
// Values are single precision (7 significant digits) unless a caller says the value is a
// double (16 digits), as the tab sorter's and the tape export's sums are.
#ifndef VELP_SHARED_BASE_NUMTEXT_H_
#define VELP_SHARED_BASE_NUMTEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace velp {

// Number-to-text rule: " " or "-", then the value with up to 7 (float) or 16 (double)
// significant digits, no trailing zeros, no point for whole numbers, no zero before the point
// (0.25 -> " .25", 2 -> " 2", -3.1 -> "-3.1"); too large or too small for that form gives the
// exponent form (" 1E+07", " 1.234567E-08").
std::string NumberToText(float value);
std::string NumberToText(double value);
// The number-to-text rule on a value read from a record's decimal text, at 15 significant
// digits: " 9.54" comes back as " 9.54", not as the 16 digits of its nearest double.
std::string StoredDecimalText(double value);

// Leading-number rule: leading blanks skipped, conversion stops at the first character that
// cannot continue a number, no number gives 0. Accepts sign, digits, one point and an exponent
// ("E" or "D", either case, with optional sign) as a number would be written.
double LeadingNumber(std::string_view text);

// A numeric picture such as "####", "####.##" or "  Price # ": the value right-aligned in the
// picture's digit positions, rounded to its decimals (halves away from zero, on the value's
// significant digits as NumberToText would show them), a minus sign taking a position, "%" and
// the whole value when it does not fit, other characters copied.
std::string FormatPicture(std::string_view picture, float value);
std::string FormatPicture(std::string_view picture, double value);

// Number print form: " " or "-", the digits, one trailing blank (" 52 ").
std::string PrintForm(float value);

// A single stored in a 2-byte integer field: rounded to the nearest integer, halves to even.
// Throws Error 6 (overflow) outside -32768..32767.
int16_t RoundToInt16(double value);

// Text cut to `width` characters or padded with blanks on the right to it.
std::string FitText(std::string_view text, size_t width);

}  // namespace velp

#endif  // VELP_SHARED_BASE_NUMTEXT_H_
