#include "pos/entry/amount_entry.h"

#include <algorithm>

#include "shared/base/numtext.h"

namespace velp::pos {

AmountEntry::Step AmountEntry::Feed(char c) {
  if (!(c >= '0' && c <= '9') && c != '.') return Step::kIgnored;
  text_ += c;
  if (text_.size() > kMaxLength || std::count(text_.begin(), text_.end(), '.') > 1) {
    text_.clear();
    return Step::kRestarted;
  }
  return Step::kTyped;
}

float AmountEntry::Value() const { return static_cast<float>(LeadingNumber(text_)); }

bool SpecialAmountAccepted(float value, bool coupon, float limit) {
  if (value == 0) return false;
  return coupon || value <= limit;
}

}  // namespace velp::pos
