// The amount a special price or coupon is typed as: up to 6 characters of digits and at most
// one ".". A seventh character or a second "." starts the entry again from nothing.
#ifndef VELP_POS_ENTRY_AMOUNT_ENTRY_H_
#define VELP_POS_ENTRY_AMOUNT_ENTRY_H_

#include <string>

namespace velp::pos {

class AmountEntry {
 public:
  enum class Step {
    kTyped,      // the character was added; show text()
    kRestarted,  // the character broke a rule; the entry is empty again
    kIgnored,    // not a digit or "."
  };

  Step Feed(char c);
  void Clear() { text_.clear(); }
  const std::string& text() const { return text_; }
  // The text's numeric value (leading-number rule; empty is 0).
  float Value() const;

  static constexpr size_t kMaxLength = 6;

 private:
  std::string text_;
};

// Whether a typed value is taken: never 0, and a special price (not a coupon) at most the
// Special Price Limit.
bool SpecialAmountAccepted(float value, bool coupon, float limit);

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_AMOUNT_ENTRY_H_
