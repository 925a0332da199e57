/*
 * Collects a typed amount character by character and turns the text into a number. Feed judges
 * each character, and the read loop acts on the step it returns.
 */
#include "pos/entry/amount_entry.h"

#include <algorithm>

#include "shared/base/numtext.h"
#include "shared/screen/keys.h"

namespace velp::pos {

AmountEntry::Step AmountEntry::Feed(char c) {
  if (!(c >= '0' && c <= '9') && c != '.') return Step::kIgnored;
  text_ += c;
  // Tested after the character is added, so the one that breaks a rule is dropped with the rest:
  // at width 6 a seventh digit leaves nothing.
  if (text_.size() > width_ || std::count(text_.begin(), text_.end(), '.') > 1) {
    text_.clear();
    return Step::kRestarted;
  }
  return Step::kTyped;
}

float AmountEntry::Value() const { return AmountOf(text_); }

std::optional<std::string> ReadAmountText(Console& console, int row, int col, size_t width,
                                          const std::function<void()>& restart,
                                          const std::function<bool(float)>& accept) {
  AmountEntry entry(width);
  restart();
  for (;;) {
    const std::string key = console.WaitKey();
    if (IsChar(key, kEsc)) return std::nullopt;
    if (IsChar(key, kEnter)) {
      // Enter on an empty entry offers 0 to accept; without accept the empty text is returned,
      // which is distinct from the nullopt of Esc.
      if (!accept || accept(entry.Value())) return entry.text();
      entry.Clear();
      restart();
      continue;
    }
    if (key.size() != 1) continue;
    switch (entry.Feed(key[0])) {
      case AmountEntry::Step::kTyped: console.WriteAt(row, col, entry.text()); break;
      case AmountEntry::Step::kRestarted: restart(); break;
      case AmountEntry::Step::kIgnored: break;
    }
  }
}

float AmountOf(const std::string& text) { return static_cast<float>(LeadingNumber(text)); }

bool SpecialAmountAccepted(float value, bool coupon, float limit) {
  // Comes before the coupon test, so 0 is refused for coupons too; with a limit of 5, 7.50 passes
  // only as a coupon.
  if (value == 0) return false;
  return coupon || value <= limit;
}

}  // namespace velp::pos
