/*
 * Reads a number key by key at the cursor and turns the finished text into a value.
 * ReadTypedNumber collects and echoes the characters without judging them, and ParseTypedNumber
 * accepts or rejects the whole text when Enter is pressed.
 */
#include "pos/entry/typed_number.h"

#include "shared/base/numtext.h"
#include "shared/screen/keys.h"

namespace velp::pos {

std::optional<float> ParseTypedNumber(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::nullopt;
  text = text.substr(b, text.find_last_not_of(' ') - b + 1);
  size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  int digits = 0;
  int points = 0;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      ++digits;
    } else if (text[i] == '.' && points == 0) {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  // Catches a lone sign or point, such as "-" or "-.", which passes the loop above.
  if (digits == 0) return std::nullopt;
  return static_cast<float>(LeadingNumber(text));
}

std::optional<float> ReadTypedNumber(Console& console, size_t max_length) {
  Screen& s = console.screen();
  const int row = s.row();
  const int col = s.col();
  std::string typed;
  auto show = [&] {
    // Pads to one cell more than the longest text, so whatever Backspace or a rejected number
    // leaves behind is blanked; the cursor then returns to the end of the text.
    console.WriteAt(row, col, typed + std::string(max_length - typed.size() + 1, ' '));
    console.Locate(row, col + static_cast<int>(typed.size()));
  };
  for (;;) {
    const std::string key = console.WaitKey();
    if (IsChar(key, kEsc)) return std::nullopt;
    if (IsChar(key, kEnter)) {
      if (std::optional<float> value = ParseTypedNumber(typed)) return value;
      typed.clear();
    } else if (IsChar(key, '\b') || IsChar(key, 127)) {
      if (!typed.empty()) typed.pop_back();
    } else if (key.size() == 1 && key[0] >= ' ' && key[0] < 127 && typed.size() < max_length) {
      typed += key[0];
    }
    show();
  }
}

}  // namespace velp::pos
