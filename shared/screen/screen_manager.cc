// The screen manager: the "~x:" commands, the window library they show from, and the two
// whole-screen buffers.
//
// A library is a text file of window sections ("window NAME [ROW,COL]" ... "end") whose
// directives (fill, frame, text) are drawn relative to the area a command names and clipped
// to it. A malformed section is left out and reported as "file:line: message"; the rest of
// the library stays usable.
#include "shared/screen/screen_manager.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>

#include "shared/base/cp437.h"
#include "shared/base/errors.h"
#include "shared/base/text.h"
#include "shared/io/dospath.h"
#include "shared/io/whole_file.h"

namespace velp {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A cursor over one line or one command argument.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  std::string_view Rest() const { return text_.substr(std::min(pos_, text_.size())); }

  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
  }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  // A run of characters for which `keep` holds.
  template <typename Pred>
  std::string_view Run(Pred keep) {
    const size_t start = pos_;
    while (!AtEnd() && keep(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  std::string_view Word() {
    SkipBlanks();
    return Run([](char c) { return !IsBlank(c); });
  }
  // An unsigned decimal number of at most four digits.
  std::optional<int> Number() {
    const std::string_view digits =
        Run([](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    if (digits.empty() || digits.size() > 4) return std::nullopt;
    int n = 0;
    for (const char d : digits) n = n * 10 + (d - '0');
    return n;
  }
  // "A,B", blanks allowed around the comma (library lines only).
  std::optional<std::pair<int, int>> Pair(bool blanks) {
    if (blanks) SkipBlanks();
    const auto a = Number();
    if (blanks) SkipBlanks();
    if (!a || !Take(',')) return std::nullopt;
    if (blanks) SkipBlanks();
    const auto b = Number();
    if (!b) return std::nullopt;
    return std::pair{*a, *b};
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// The box characters of a frame: corners top-left, top-right, bottom-left, bottom-right, then
// horizontal and vertical.
struct Box {
  uint8_t tl, tr, bl, br, h, v;
};
constexpr Box kSingleBox{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr Box kDoubleBox{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

}  // namespace

std::string CompleteScreenCommand(std::string_view text) {
  std::string out(text);
  if (out.empty() || out.back() != '/') out += '/';
  if (out.front() != '~') out.insert(out.begin(), '~');
  return out;
}

// Reads a library's text into window sections, reporting problems as "file:line: message".
class ScreenManager::LibraryParser {
 public:
  LibraryParser(std::string file, std::vector<std::string>& diagnostics)
      : file_(std::move(file)), diagnostics_(diagnostics) {}

  std::vector<Window> Parse(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int number = 0;
    while (!text.empty()) {
      const size_t eol = text.find('\n');
      std::string_view line = text.substr(0, eol);
      text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
      Line(line, ++number);
    }
    if (open_) Report(start_line_, "window \"" + current_.name + "\" has no end");
    return std::move(windows_);
  }

 private:
  void Report(int line, const std::string& message) {
    diagnostics_.push_back(file_ + ":" + std::to_string(line) + ": " + message);
  }
  // Marks the open section unusable; only its first problem is reported.
  void Fail(int line, const std::string& message) {
    if (!bad_) Report(line, message);
    bad_ = true;
  }

  void Line(std::string_view line, int number) {
    Scanner s(line);
    s.SkipBlanks();
    if (s.AtEnd() || s.Peek() == '#') return;
    const std::string word = ToLower(s.Word());
    if (word == "window") {
      if (open_) Report(start_line_, "window \"" + current_.name + "\" has no end");
      Begin(s, number);
    } else if (!open_) {
      Report(number, "\"" + word + "\" outside a window section");
    } else if (word == "end") {
      s.SkipBlanks();
      if (!s.AtEnd()) Fail(number, "unexpected text after end");
      Finish();
    } else if (!bad_) {
      ParseDirective(s, word, number);
    }
  }

  void Begin(Scanner& s, int number) {
    open_ = true;
    bad_ = false;
    start_line_ = number;
    current_ = Window{};
    s.SkipBlanks();
    const std::string_view name = s.Run(IsNameChar);
    current_.name = ToLower(name);
    if (name.empty()) return Fail(number, "window without a name");
    s.SkipBlanks();
    if (s.AtEnd()) return;
    const bool bracket = s.Take('[');
    const auto pos = s.Pair(true);
    s.SkipBlanks();
    if (!pos || (bracket && !s.Take(']'))) return Fail(number, "expected ROW,COL after the name");
    s.SkipBlanks();
    if (!s.AtEnd()) return Fail(number, "unexpected text after the position");
    if (pos->first < 1 || pos->first > Screen::kRows || pos->second < 1 ||
        pos->second > Screen::kCols) {
      return Fail(number, "position off the screen (rows 1-25, columns 1-80)");
    }
    current_.placed = true;
    current_.row = pos->first;
    current_.col = pos->second;
  }

  void Finish() {
    open_ = false;
    if (bad_) return;
    for (const Window& w : windows_) {
      if (w.name == current_.name && w.placed == current_.placed &&
          (!w.placed || (w.row == current_.row && w.col == current_.col))) {
        Report(start_line_, "window \"" + current_.name + "\" is defined twice; the first is used");
        return;
      }
    }
    windows_.push_back(std::move(current_));
  }

  // FG,BG: FG 0-31 (16 and up flash), BG 0-15.
  std::optional<uint8_t> Colour(Scanner& s, int number) {
    const auto pair = s.Pair(true);
    if (!pair) {
      Fail(number, "expected colours FG,BG");
      return std::nullopt;
    }
    if (pair->first > 31 || pair->second > 15) {
      Fail(number, "colours out of range (FG 0-31, BG 0-15)");
      return std::nullopt;
    }
    return MakeAttribute(pair->first, pair->second);
  }

  bool EndOfLine(Scanner& s, int number) {
    s.SkipBlanks();
    if (s.AtEnd()) return true;
    Fail(number, "unexpected text \"" + std::string(s.Rest()) + "\"");
    return false;
  }

  void ParseDirective(Scanner& s, const std::string& word, int number) {
    Directive d{};
    if (word == "fill") {
      d.draw = Draw::kFill;
    } else if (word == "frame") {
      const std::string style = ToLower(s.Word());
      if (style == "single") {
        d.draw = Draw::kFrameSingle;
      } else if (style == "double") {
        d.draw = Draw::kFrameDouble;
      } else {
        return Fail(number, "frame must be single or double");
      }
    } else if (word == "text") {
      d.draw = Draw::kText;
      const auto pos = s.Pair(true);
      if (!pos) return Fail(number, "expected ROW,COL");
      if (pos->first < 1 || pos->first > Screen::kRows || pos->second < 1 ||
          pos->second > Screen::kCols) {
        return Fail(number, "position out of range (rows 1-25, columns 1-80)");
      }
      d.row = pos->first;
      d.col = pos->second;
    } else {
      return Fail(number, "unknown directive \"" + word + "\"");
    }
    const auto attr = Colour(s, number);
    if (!attr) return;
    d.attr = *attr;
    if (d.draw == Draw::kText) {
      const auto text = Quoted(s, number);
      if (!text) return;
      d.text = *text;
    }
    if (!EndOfLine(s, number)) return;
    current_.directives.push_back(std::move(d));
  }

  // "TEXT" with \" and \\, as code page 437 bytes.
  std::optional<std::string> Quoted(Scanner& s, int number) {
    s.SkipBlanks();
    if (!s.Take('"')) {
      Fail(number, "missing quote before the text");
      return std::nullopt;
    }
    std::string utf8;
    while (true) {
      if (s.AtEnd()) {
        Fail(number, "missing quote after the text");
        return std::nullopt;
      }
      const char c = s.Peek();
      s.Take(c);
      if (c == '"') break;
      if (c == '\\') {
        const char e = s.Peek();
        if (e != '"' && e != '\\') {
          Fail(number, "unknown escape in the text (only \\\" and \\\\)");
          return std::nullopt;
        }
        s.Take(e);
        utf8 += e;
      } else {
        utf8 += c;
      }
    }
    auto bytes = Utf8ToCp437(utf8);
    if (!bytes) Fail(number, "text has a character that is not a code page 437 glyph");
    return bytes;
  }

  std::string file_;
  std::vector<std::string>& diagnostics_;
  std::vector<Window> windows_;
  Window current_;
  bool open_ = false;
  bool bad_ = false;
  int start_line_ = 0;
};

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
  read_failure_.reset();
  windows_ = LibraryParser(label, diagnostics_).Parse(text);
  return true;
}

const ScreenManager::Window* ScreenManager::Find(std::string_view name, int row, int col) const {
  const std::string key = ToLower(name);
  const Window* general = nullptr;
  for (const Window& w : windows_) {
    if (w.name != key) continue;
    if (w.placed && w.row == row && w.col == col) return &w;
    if (!w.placed) general = &w;
  }
  return general;
}

bool ScreenManager::HasWindow(std::string_view name) const {
  const std::string key = ToLower(name);
  return std::any_of(windows_.begin(), windows_.end(),
                     [&](const Window& w) { return w.name == key; });
}

bool ScreenManager::HasWindow(std::string_view name, int row, int col) const {
  return Find(name, row, col) != nullptr;
}

void ScreenManager::Show(const Window& window, int r1, int c1, int r2, int c2) {
  // Every cell goes through here: outside the area (or the screen) nothing is written.
  const auto plot = [&](int r, int c, uint8_t ch, uint8_t attr) {
    if (r < r1 || r > r2 || c < c1 || c > c2) return;
    screen_.PutCell(r, c, ch, attr);
  };
  for (const Directive& d : window.directives) {
    switch (d.draw) {
      case Draw::kFill:
        for (int r = r1; r <= std::min(r2, Screen::kRows); ++r) {
          for (int c = c1; c <= std::min(c2, Screen::kCols); ++c) plot(r, c, ' ', d.attr);
        }
        break;
      case Draw::kFrameSingle:
      case Draw::kFrameDouble: {
        const Box& b = d.draw == Draw::kFrameSingle ? kSingleBox : kDoubleBox;
        if (r1 == r2) {  // one row: a line
          for (int c = c1; c <= std::min(c2, Screen::kCols); ++c) plot(r1, c, b.h, d.attr);
          break;
        }
        if (c1 == c2) {  // one column: a line
          for (int r = r1; r <= std::min(r2, Screen::kRows); ++r) plot(r, c1, b.v, d.attr);
          break;
        }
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
      case Draw::kText: {
        const int r = r1 + d.row - 1;
        int c = c1 + d.col - 1;
        for (const char ch : d.text) {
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
  LoadLibrary(std::string(arg) + ".lib");
}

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
  if (r1 < 1 || c1 < 1 || r1 > r2 || c1 > c2 || r1 > Screen::kRows || c1 > Screen::kCols) {
    return;
  }
  // The third pair is carried by every command but changes nothing here.
  if (const Window* w = Find(name, r1, c1)) Show(*w, r1, c1, r2, c2);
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
  buffers_[*n] = Saved{screen_.cells(), screen_.row(), screen_.col()};
}

void ScreenManager::RestoreCommand(std::string_view arg) {
  const auto n = BufferIndex(arg);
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
