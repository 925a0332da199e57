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

void Console::DiscardTypedAhead() {
  backend_->DiscardTypedAhead();
  discard_before_wait_ = false;
}

std::string Console::WaitKey() {
  if (discard_before_wait_) DiscardTypedAhead();
  for (;;) {
    Present();
    std::string key = backend_->ReadKey(true);
    if (!key.empty()) return key;
  }
}

std::string Console::AskKey() {
  DiscardTypedAhead();
  return WaitKey();
}

void Console::AskEsc() {
  for (std::string key = AskKey(); !IsChar(key, kEsc); key = WaitKey()) {
  }
}

namespace {

// Backspace (either code a terminal sends for it), Delete and Left arrow erase; none is stored.
bool IsEraseKey(const std::string& key) {
  return IsExtended(key, scan::kLeft) || IsExtended(key, scan::kDelete) ||
         IsChar(key, kBackspace) || IsChar(key, kDeleteChar);
}

}  // namespace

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
      if (IsEraseKey(key)) {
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
      // A function key, an arrow or Home pressed by mistake has no place in a field.
      if (key.size() != 1) continue;
      if (echo) screen_.Write(key);
      text[static_cast<size_t>(p - 1)] = key[0];
      ++p;
    }
    if (!restart) {
      // Full without Enter: what was typed past the field is not meant for the next prompt.
      discard_before_wait_ = width > 0;
      return text;
    }
  }
}

void Console::WriteField(int row, int col, int width, std::string_view text) {
  std::string cell(static_cast<size_t>(std::max(width, 0)), ' ');
  cell.replace(0, std::min(text.size(), cell.size()), text.substr(0, cell.size()));
  WriteAt(row, col, cell);
}

}  // namespace velp
