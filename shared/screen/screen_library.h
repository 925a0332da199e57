// A screen library: the window sections of a library text ("window NAME [ROW,COL]" ... "end")
// whose directives (fill, frame, text) a ScreenCommand draws relative to the area it names. A
// section with a position is used only by a command whose area starts there; one without is
// used by any other. A malformed section is left out and reported as "file:line: message";
// the rest of the library stays usable.
#ifndef VELP_SHARED_SCREEN_SCREEN_LIBRARY_H_
#define VELP_SHARED_SCREEN_SCREEN_LIBRARY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velp {

class ScreenLibrary {
 public:
  enum class Draw { kFill, kFrameSingle, kFrameDouble, kText };
  struct Directive {
    Draw draw;
    uint8_t attr;
    int row = 1;  // text only: where it starts inside the area, from 1
    int col = 1;
    std::string text;  // code page 437 bytes
  };
  struct Window {
    std::string name;  // lower case
    bool placed = false;
    int row = 0;  // the top-left a placed section is used for
    int col = 0;
    std::vector<Directive> directives;
  };

  // The sections of `text` (UTF-8, a byte order mark allowed), named `file` in the problems
  // appended to `diagnostics`.
  static ScreenLibrary Parse(std::string_view text, std::string file,
                             std::vector<std::string>& diagnostics);

  // The section for window `name` (any case) that a command whose top-left is (row, col)
  // uses: the one placed there, else the one without a position; nullptr when none.
  const Window* Find(std::string_view name, int row, int col) const;
  // Whether any usable section is named `name` (any case).
  bool Holds(std::string_view name) const;

 private:
  std::vector<Window> windows_;
};

}  // namespace velp

#endif  // VELP_SHARED_SCREEN_SCREEN_LIBRARY_H_
