/*
 * Writes prompts to row 25 through the console, and removes them with spaces.
 */
#include "shared/screen/prompt_line.h"

#include <string>

namespace velp::prompt {

void Clear(Console& console, Stretch stretch) {
  console.WriteAt(kRow, stretch.col, std::string(stretch.width, ' '));
}

void Show(Console& console, std::string_view text, int col) { console.WriteAt(kRow, col, text); }

void Show(Console& console, std::string_view text, ColorPair pair, int col) {
  // The earlier colour is not put back afterwards.
  console.Color(pair);
  console.WriteAt(kRow, col, text);
}

}  // namespace velp::prompt
