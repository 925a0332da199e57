// The export's numbers written straight into its output, without printf: 2-byte integers, the
// key index single and the re-written decimal texts, each exactly as the number-to-text rule
// writes it (NumberToText, StoredDecimalText), which stays the fallback for the rare forms.
#ifndef VELP_TAPEEXPORT_NUMBER_TEXT_H_
#define VELP_TAPEEXPORT_NUMBER_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velp::tapeexport {

// Room enough for any text the functions below write.
inline constexpr size_t kNumberTextBytes = 32;

// NumberToText(static_cast<float>(value)) into `out`; returns its length.
size_t IntegerText(int value, char* out);

// NumberToText(value) into `out`; returns its length.
size_t SingleText(float value, char* out);

// StoredDecimalText(LeadingNumber(stored)) into `out` for the decimal text `stored` of a
// record field (at most 15 characters); returns its length. A plain decimal (blanks, a sign,
// digits and a point) is written again from its own digits: with at most 15 significant
// digits its double, taken at 15 digits, gives them back unchanged.
size_t StoredDecimal(std::string_view stored, char* out);

}  // namespace velp::tapeexport

#endif  // VELP_TAPEEXPORT_NUMBER_TEXT_H_
