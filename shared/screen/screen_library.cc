/*
 * Parses the text of a screen library into windows of drawing directives and looks them up by name
 * and position. The parser goes line by line: a window line opens a section, directives collect in
 * current_, and end moves the section into the list. A section with an error is reported once and
 * dropped, while parsing goes on with the next one. Names are lower-cased both when stored and
 * when searched, so case does not matter in a lookup.
 */
#include "shared/screen/screen_library.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "shared/base/cp437.h"
#include "shared/base/text.h"
#include "shared/screen/scanner.h"
#include "shared/screen/screen.h"

namespace velp {
namespace {

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// Reads a library's text into window sections, reporting problems as "file:line: message".
class LibraryParser {
 public:
  // The diagnostics vector is held by reference and must outlive the parser.
  LibraryParser(std::string file, std::vector<std::string>& diagnostics)
      : file_(std::move(file)), diagnostics_(diagnostics) {}

  std::vector<ScreenLibrary::Window> Parse(std::string_view text) {
    // A UTF-8 byte order mark would otherwise become part of the first word.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int number = 0;
    while (!text.empty()) {
      const size_t eol = text.find('\n');
      std::string_view line = text.substr(0, eol);
      // A last line without a newline gives npos, so the whole rest is removed and the loop ends.
      text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
      Line(line, ++number);
    }
    // Such a section is only reported: windows enter the list in Finish alone.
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

  // The order of the tests lets a bad section recover: its remaining directives are skipped
  // unparsed, but window and end are still acted on.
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
      // Failing before Finish makes it discard the section, even if its directives were good.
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
    current_ = ScreenLibrary::Window{};
    s.SkipBlanks();
    const std::string_view name = s.Run(IsNameChar);
    current_.name = ToLower(name);
    // The section stays open though it is bad, so its lines up to end are not each reported as
    // outside a window.
    if (name.empty()) return Fail(number, "window without a name");
    s.SkipBlanks();
    // A name alone leaves placed false, which makes this the general window for that name.
    if (s.AtEnd()) return;
    const bool bracket = s.Take('[');
    const auto pos = s.Pair(true);
    s.SkipBlanks();
    // Both "menu 5,10" and "menu [5,10]" are accepted. A closing bracket without an opening one is
    // left over and fails the check for trailing text.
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
    // One name may have a general window and several placed ones; only two general ones, or two at
    // the same row and column, clash.
    for (const ScreenLibrary::Window& w : windows_) {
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
    // Only upper bounds need a test, as the scanner reads no sign. For 30,1 the attribute is 0x80
    // | 0x10 | 0x0E = 0x9E; a background of 9 ends up as 1.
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
    // The directive is built apart and appended only when its whole line has parsed. Fields are
    // read in a fixed order: frame style or text position, then colours, then quoted text.
    ScreenLibrary::Directive d{};
    if (word == "fill") {
      d.draw = ScreenLibrary::Draw::kFill;
    } else if (word == "frame") {
      const std::string style = ToLower(s.Word());
      if (style == "single") {
        d.draw = ScreenLibrary::Draw::kFrameSingle;
      } else if (style == "double") {
        d.draw = ScreenLibrary::Draw::kFrameDouble;
      } else {
        return Fail(number, "frame must be single or double");
      }
    } else if (word == "text") {
      d.draw = ScreenLibrary::Draw::kText;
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
    if (d.draw == ScreenLibrary::Draw::kText) {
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
      // Peek gives '\0' at the end of the line, so the end has to be tested first.
      if (s.AtEnd()) {
        Fail(number, "missing quote after the text");
        return std::nullopt;
      }
      const char c = s.Peek();
      s.Take(c);
      if (c == '"') break;
      if (c == '\\') {
        // A backslash ending the line peeks as '\0' and is reported as an unknown escape.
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
    // Conversion waits for the complete string because one glyph may take several UTF-8 bytes. On
    // failure the empty optional makes the caller drop the directive.
    auto bytes = Utf8ToCp437(utf8);
    if (!bytes) Fail(number, "text has a character that is not a code page 437 glyph");
    return bytes;
  }

  std::string file_;
  std::vector<std::string>& diagnostics_;
  std::vector<ScreenLibrary::Window> windows_;
  ScreenLibrary::Window current_;
  bool open_ = false;
  bool bad_ = false;
  int start_line_ = 0;
};

}  // namespace

ScreenLibrary ScreenLibrary::Parse(std::string_view text, std::string file,
                                   std::vector<std::string>& diagnostics) {
  ScreenLibrary library;
  library.windows_ = LibraryParser(std::move(file), diagnostics).Parse(text);
  return library;
}

// An exact position wins over the general window wherever either stands in the list, so the loop
// goes on after finding a general one. The result is nullptr when the name exists only at other
// positions. The pointer refers into windows_ and lasts no longer than the library.
const ScreenLibrary::Window* ScreenLibrary::Find(std::string_view name, int row, int col) const {
  const std::string key = ToLower(name);
  const Window* general = nullptr;
  for (const Window& w : windows_) {
    if (w.name != key) continue;
    if (w.placed && w.row == row && w.col == col) return &w;
    if (!w.placed) general = &w;
  }
  return general;
}

// Position is ignored, so this can be true where Find returns nullptr.
bool ScreenLibrary::Holds(std::string_view name) const {
  const std::string key = ToLower(name);
  return std::any_of(windows_.begin(), windows_.end(),
                     [&](const Window& w) { return w.name == key; });
}

}  // namespace velp
