// Row 25, the prompt line: one-line prompts and messages are written there, at column 3 (the
// operator request at column 20), and removed by writing blanks over a stretch of the row. How
// far a place blanks is part of what it shows (a message further right may stay), so each
// stretch the programs clear has a name here.
#ifndef VELP_SHARED_SCREEN_PROMPT_LINE_H_
#define VELP_SHARED_SCREEN_PROMPT_LINE_H_

#include <string_view>

#include "shared/screen/colors.h"
#include "shared/screen/console.h"

namespace velp::prompt {

inline constexpr int kRow = 25;
inline constexpr int kCol = 3;  // where prompts and messages start

struct Stretch {
  int col;
  int width;
};

inline constexpr Stretch kWholeLine{1, 79};         // the main screen redraw
inline constexpr Stretch kSeventy{1, 70};           // a view or prompt closed
inline constexpr Stretch kFifty{1, 50};             // a field typed at a prompt
inline constexpr Stretch kMessage{3, 75};           // the message line of the error handlers
inline constexpr Stretch kWaitMessage{3, 50};       // "Tab in use..... Please Wait"
inline constexpr Stretch kOperatorRequest{20, 28};  // "Please enter Operator Number"

// Writes blanks over `stretch` of row 25 in the colour in force.
void Clear(Console& console, Stretch stretch);

// Writes `text` at row 25 from `col`, in `pair` when given, else in the colour in force.
void Show(Console& console, std::string_view text, int col = kCol);
void Show(Console& console, std::string_view text, ColorPair pair, int col = kCol);

}  // namespace velp::prompt

#endif  // VELP_SHARED_SCREEN_PROMPT_LINE_H_
