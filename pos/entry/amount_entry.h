// An amount typed where a prompt stands: digits and at most one ".", up to a width (6 for a
// special price or coupon, 7 at the cash prompts). A character past the width or a second "."
// starts the entry again from nothing, without a word.
#ifndef VELP_POS_ENTRY_AMOUNT_ENTRY_H_
#define VELP_POS_ENTRY_AMOUNT_ENTRY_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "shared/screen/console.h"

namespace velp::pos {

inline constexpr size_t kSpecialAmountWidth = 6;  // a special price or coupon
inline constexpr size_t kCashAmountWidth = 7;     // starting cash, cash out, overring, tender

class AmountEntry {
 public:
  enum class Step {
    kTyped,      // the character was added; show text()
    kRestarted,  // the character broke a rule; the entry is empty again
    kIgnored,    // not a digit or "."
  };

  explicit AmountEntry(size_t width) : width_(width) {}

  Step Feed(char c);
  void Clear() { text_.clear(); }
  const std::string& text() const { return text_; }
  // The text's numeric value (leading-number rule; empty is 0).
  float Value() const;

 private:
  size_t width_;
  std::string text_;
};

// Reads an amount of up to `width` characters at `row`, `col`. `restart` clears the place and
// runs before the first key and at every restart; each digit or "." is added and the text
// written at the place in the colour in force; other keys are ignored. Enter gives the text
// when `accept` (if given) takes its value, and otherwise starts the entry again; Esc gives
// nothing.
std::optional<std::string> ReadAmountText(Console& console, int row, int col, size_t width,
                                          const std::function<void()>& restart,
                                          const std::function<bool(float)>& accept = {});

// The amount of an entry text by the leading-number rule; an empty text is 0.
float AmountOf(const std::string& text);

// Whether a typed value is taken: never 0, and a special price (not a coupon) at most the
// Special Price Limit.
bool SpecialAmountAccepted(float value, bool coupon, float limit);

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_AMOUNT_ENTRY_H_
