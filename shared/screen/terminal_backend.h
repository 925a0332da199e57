// The back end that shows the screen model on the terminal through ncursesw and reads its
// keyboard.
//
// Cells in code page 437 are drawn as their Unicode glyphs (a UTF-8 locale is chosen for the
// character type when the environment gives none), PC colours become curses colours (16 where
// the terminal has them, otherwise 8 with bold for the bright ones), the flashing bit becomes
// blink. Present() sends only the cells that changed and refreshes once; a blocking key read
// sleeps in the terminal read. A terminal smaller than 80x25 shows a request to enlarge it
// until it is large enough (keys typed meanwhile are dropped). Suspend() gives the terminal
// back as it was; Resume(), or the next key read, takes it again and redraws everything. The
// terminal is given back when the back end is destroyed, at exit(), and when the program ends
// through an exception nobody caught.
#ifndef VELP_SHARED_SCREEN_TERMINAL_BACKEND_H_
#define VELP_SHARED_SCREEN_TERMINAL_BACKEND_H_

#include <memory>
#include <stdexcept>

#include "shared/screen/console.h"

namespace velp {

// The terminal cannot be used: no terminal description for TERM, or the terminal has gone
// away (hung up) while a key was awaited.
class TerminalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char kTerminalTooSmall[] =
    "Please make the terminal at least 80 columns by 25 rows";

// Takes over the terminal on stdin/stdout. Only one may exist at a time. Throws TerminalError.
std::unique_ptr<Backend> MakeTerminalBackend();

}  // namespace velp

#endif  // VELP_SHARED_SCREEN_TERMINAL_BACKEND_H_
