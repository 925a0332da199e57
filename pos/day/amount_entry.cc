/*
 * Turns typed keys into an amount in two steps: the text is gathered and echoed key by key, then
 * converted separately, so the caller can tell Esc from an empty entry, which converts to 0.
 */
#include "pos/day/amount_entry.h"

#include <algorithm>

#include "shared/base/numtext.h"
#include "shared/screen/keys.h"

namespace velp::pos {

std::optional<std::string> ReadAmountText(Station& st, int row, int col,
                                          const std::function<void()>& start) {
  Console& c = st.console;
  start();
  std::string text;
  for (;;) {
    std::string key = c.WaitKey();
    if (IsChar(key, kEsc)) return std::nullopt;
    if (IsChar(key, kEnter)) return text;
    if (key.size() != 1 || !((key[0] >= '0' && key[0] <= '9') || key[0] == '.')) continue;
    text += key;
    c.WriteAt(row, col, text);
    // Tested after the echo, so an eighth character has already been drawn when the entry
    // restarts: `start` must blank eight columns, not seven.
    if (text.size() > kAmountWidth || std::count(text.begin(), text.end(), '.') > 1) {
      text.clear();
      start();
    }
  }
}

float AmountOf(const std::string& text) { return static_cast<float>(LeadingNumber(text)); }

}  // namespace velp::pos
