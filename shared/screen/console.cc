// The console: commands to the screen manager, screen images, key waits and the field input
// routine that every input field of the suite goes through.
#include "shared/screen/console.h"

#include <algorithm>
#include <utility>

#include "shared/screen/keys.h"

namespace velp {

Console::Console(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

void Console::Send(std::string_view command) { manager_.Execute(CompleteScreenCommand(command)); }

void Console::LoadImage(std::string_view name) { LoadScreenImage(screen_, name); }

std::string Console::WaitKey() {
  for (;;) {
    Present();
    std::string key = backend_->ReadKey(true);
    if (!key.empty()) return key;
  }
}

std::string Console::FieldInput(int row, int col, int width, bool echo) {
  width = std::max(width, 0);
  for (;;) {  // the erase key on the first position starts the field again
    std::string text(static_cast<size_t>(width), ' ');
    // An echoing field starts blank on screen too, so what stands there is what was typed.
    screen_.Locate(row, col);
    if (echo) {
      screen_.Write(text);
      screen_.Locate(row, col);
    }
    bool restart = false;
    int p = 1;
    while (p <= width && !restart) {
      std::string key = WaitKey();
      if (IsChar(key, kEnter)) return text;
      if (IsChar(key, kEsc)) return std::string(1, kEsc);
      // Backspace and Delete erase as the Left arrow does; they are never stored.
      if (IsExtended(key, scan::kLeft) || IsChar(key, kBackspace) || IsChar(key, kDeleteChar)) {
        if (p == 1) {
          restart = true;
          continue;
        }
        // One cell back from the cursor (the end of the previous row from column 1), blank it
        // and leave the cursor there, whether or not the field echoes.
        int r = screen_.row();
        int c = screen_.col();
        if (c > 1) {
          --c;
        } else if (r > 1) {
          --r;
          c = Screen::kCols;
        }
        screen_.Locate(r, c);
        screen_.Write(" ");
        screen_.Locate(r, c);
        --p;
        text[static_cast<size_t>(p - 1)] = ' ';
        continue;
      }
      if (echo) screen_.Write(key);
      // An extended key's two characters go in from p on, cut at the field's end.
      size_t at = static_cast<size_t>(p - 1);
      size_t n = std::min(key.size(), text.size() - at);
      text.replace(at, n, key, 0, n);
      ++p;
    }
    if (!restart) return text;
  }
}

}  // namespace velp
