// The screen manager: the "~x:" commands carried out on the screen model, drawing the windows
// of the library they show from (screen_library.h), and the two whole-screen buffers.
#include "shared/screen/screen_manager.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "shared/base/errors.h"
#include "shared/io/dospath.h"
#include "shared/io/whole_file.h"
#include "shared/screen/scanner.h"

namespace velp {
namespace {

// The box characters of a frame: corners top-left, top-right, bottom-left, bottom-right, then
// horizontal and vertical.
struct Box {
  uint8_t tl, tr, bl, br, h, v;
};
constexpr Box kSingleBox{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr Box kDoubleBox{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

}  // namespace

// The slash goes on first, so front() is never called on an empty string. "x:l=main" becomes
// "x:l=main/" and then "~x:l=main/"; empty text becomes "~/", which Execute ignores as too short.
std::string CompleteScreenCommand(std::string_view text) {
  std::string out(text);
  if (out.empty() || out.back() != '/') out += '/';
  if (out.front() != '~') out.insert(out.begin(), '~');
  return out;
}

// Parsing starts only once the whole file has been read, so a failed read leaves library_ as it
// was. Diagnostics pile up over successive loads, while read_failure_ describes the latest one.
bool ScreenManager::LoadLibrary(std::string_view dos_path) {
  std::string path;
  std::string label(dos_path);
  std::string text;
  try {
    path = TranslatePath(dos_path);
    const size_t slash = path.rfind('/');
    label = slash == std::string::npos ? path : path.substr(slash + 1);
    text = ReadWholeFile(path, kMaxLibraryBytes, label);
  } catch (const Error& e) {
    diagnostics_.push_back(e.what());
    read_failure_ = e;
    return false;
  }
  // Malformed sections found by the parse below do not count as a read failure: the load still
  // returns true.
  read_failure_.reset();
  library_ = ScreenLibrary::Parse(text, label, diagnostics_);
  return true;
}

bool ScreenManager::HasWindow(std::string_view name) const { return library_.Holds(name); }

bool ScreenManager::HasWindow(std::string_view name, int row, int col) const {
  // This is the same lookup ShowCommand makes with its top-left corner.
  return library_.Find(name, row, col) != nullptr;
}

// Coordinates count from 1 and both corners belong to the area. Directives are drawn in library
// order, so a later one overwrites the cells of an earlier one.
void ScreenManager::Show(const ScreenLibrary::Window& window, int r1, int c1, int r2, int c2) {
  // Every cell goes through here: outside the area (or the screen) nothing is written.
  const auto plot = [&](int r, int c, uint8_t ch, uint8_t attr) {
    if (r < r1 || r > r2 || c < c1 || c > c2) return;
    screen_.PutCell(r, c, ch, attr);
  };
  for (const ScreenLibrary::Directive& d : window.directives) {
    switch (d.draw) {
      case ScreenLibrary::Draw::kFill:
        // The area may reach past the screen, so the loops stop at its last row and column instead
        // of counting up to a huge corner value.
        for (int r = r1; r <= std::min(r2, Screen::kRows); ++r) {
          for (int c = c1; c <= std::min(c2, Screen::kCols); ++c) plot(r, c, ' ', d.attr);
        }
        break;
      case ScreenLibrary::Draw::kFrameSingle:
      case ScreenLibrary::Draw::kFrameDouble: {
        const Box& b = d.draw == ScreenLibrary::Draw::kFrameSingle ? kSingleBox : kDoubleBox;
        // With one row the bottom corners would overwrite the top ones, so a plain line is drawn.
        // A single cell also ends up here.
        if (r1 == r2) {  // one row: a line
          for (int c = c1; c <= std::min(c2, Screen::kCols); ++c) plot(r1, c, b.h, d.attr);
          break;
        }
        if (c1 == c2) {  // one column: a line
          for (int r = r1; r <= std::min(r2, Screen::kRows); ++r) plot(r, c1, b.v, d.attr);
          break;
        }
        // The corner columns are left out. With 80 columns, c2 = 80 stops the edge at 79, before
        // the corner, while c2 = 100 lets it run through 80 because the corner lies off the
        // screen.
        for (int c = c1 + 1; c < std::min(c2, Screen::kCols + 1); ++c) {
          plot(r1, c, b.h, d.attr);
          plot(r2, c, b.h, d.attr);
        }
        for (int r = r1 + 1; r < std::min(r2, Screen::kRows + 1); ++r) {
          plot(r, c1, b.v, d.attr);
          plot(r, c2, b.v, d.attr);
        }
        plot(r1, c1, b.tl, d.attr);
        plot(r1, c2, b.tr, d.attr);
        plot(r2, c1, b.bl, d.attr);
        plot(r2, c2, b.br, d.attr);
        break;
      }
      case ScreenLibrary::Draw::kText: {
        // Text positions count from 1 inside the area: with the top-left at (10,32), row 2 and
        // column 3 give screen cell (11,34).
        const int r = r1 + d.row - 1;
        int c = c1 + d.col - 1;
        for (const char ch : d.text) {
          // Text is cut at the right edge, never wrapped.
          if (c > c2 || c > Screen::kCols) break;
          plot(r, c++, static_cast<uint8_t>(ch), d.attr);
        }
        break;
      }
    }
  }
}

void ScreenManager::LoadCommand(std::string_view arg) {
  // A bare name from the current directory: no drive, no directory, not "." or "..".
  if (arg.empty() || arg == "." || arg == ".." ||
      arg.find_first_of("\\:/") != std::string_view::npos ||
      std::any_of(arg.begin(), arg.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    return;
  }
  // "main" loads "main.lib". The result can be dropped because LoadLibrary records a failure
  // itself.
  LoadLibrary(std::string(arg) + ".lib");
}

// Reads "NAME,(r1,c1),(r2,c2),(r,c)". The whole argument must parse before anything is drawn, so a
// malformed command leaves the screen untouched.
void ScreenManager::ShowCommand(std::string_view arg) {
  Scanner s(arg);
  const std::string_view name = s.Run([](char c) { return c != ','; });
  int pairs[3][2];
  for (auto& pair : pairs) {
    if (!s.Take(',') || !s.Take('(')) return;
    const auto p = s.Pair(false);
    if (!p || !s.Take(')')) return;
    pair[0] = p->first;
    pair[1] = p->second;
  }
  if (!s.AtEnd() || name.empty()) return;
  const int r1 = pairs[0][0], c1 = pairs[0][1], r2 = pairs[1][0], c2 = pairs[1][1];
  // Only the top-left must lie on the screen; the bottom-right may go beyond it, and Show clips
  // the rest.
  if (r1 < 1 || c1 < 1 || r1 > r2 || c1 > c2 || r1 > Screen::kRows || c1 > Screen::kCols) {
    return;
  }
  // The third pair is carried by every command but changes nothing here.
  if (const ScreenLibrary::Window* w = library_.Find(name, r1, c1)) Show(*w, r1, c1, r2, c2);
}

namespace {

// "#1" or "#2" as a buffer index 0 or 1.
std::optional<int> BufferIndex(std::string_view arg) {
  if (arg == "#1") return 0;
  if (arg == "#2") return 1;
  return std::nullopt;
}

}  // namespace

void ScreenManager::SaveCommand(std::string_view arg) {
  const auto n = BufferIndex(arg);
  if (!n) return;
  // A second save to the same buffer replaces the first. The cursor position is kept with the
  // cells.
  buffers_[*n] = Saved{screen_.cells(), screen_.row(), screen_.col()};
}

void ScreenManager::RestoreCommand(std::string_view arg) {
  const auto n = BufferIndex(arg);
  // Restoring a buffer that was never saved does nothing. A restore does not empty the buffer, so
  // it can be repeated.
  if (!n || !buffers_[*n]) return;
  screen_.set_cells(buffers_[*n]->cells);
  screen_.Locate(buffers_[*n]->row, buffers_[*n]->col);
}

void ScreenManager::Execute(std::string_view command) {
  // "~x:" LETTER "=" ARGUMENT "/", letters in either case.
  if (command.size() < 6 || command.front() != '~' || command.back() != '/') return;
  const std::string_view body = command.substr(1, command.size() - 2);
  if (std::tolower(static_cast<unsigned char>(body[0])) != 'x' || body[1] != ':' ||
      body[3] != '=') {
    return;
  }
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(body[2])));
  const std::string_view arg = body.substr(4);
  const bool buffer = arg.starts_with('#');

  struct Kind {
    char letter;
    bool buffer;  // the argument is "#n"
    void (ScreenManager::*run)(std::string_view);
  };
  // The letter "s" is listed twice, and the leading "#" decides: "~x:s=#1/" restores buffer 0,
  // while "~x:s=ITEM,.../" shows a window. A pairing not listed, such as "b" without "#", is
  // ignored.
  static constexpr Kind kKinds[] = {
      {'l', false, &ScreenManager::LoadCommand},
      {'s', false, &ScreenManager::ShowCommand},
      {'b', true, &ScreenManager::SaveCommand},
      {'s', true, &ScreenManager::RestoreCommand},
  };
  for (const Kind& k : kKinds) {
    if (k.letter == letter && k.buffer == buffer) return (this->*k.run)(arg);
  }
}

}  // namespace velp
