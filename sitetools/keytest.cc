// The key test screen: a history of the keys pressed and samples of what the screen can show.
#include "sitetools/keytest.h"

#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>

#include "shared/screen/console.h"
#include "shared/screen/keys.h"
#include "shared/screen/screen.h"
#include "shared/screen/terminal_backend.h"

namespace velp::sitetools {
namespace {

// The name tables are indexed by distance from the first code of their range, so each range must
// stay ten consecutive codes in the order of its table. A code with no name gives "?".
const char* ScanName(uint8_t scan_code) {
  static const char* const kFunction[] = {"F1", "F2", "F3", "F4", "F5",
                                          "F6", "F7", "F8", "F9", "F10"};
  static const char* const kShifted[] = {"Shift+F1", "Shift+F2", "Shift+F3", "Shift+F4",
                                         "Shift+F5", "Shift+F6", "Shift+F7", "Shift+F8",
                                         "Shift+F9", "Shift+F10"};
  if (scan_code >= scan::F(1) && scan_code <= scan::F(10)) return kFunction[scan_code - scan::F(1)];
  if (scan_code >= scan::ShiftF(1) && scan_code <= scan::ShiftF(10)) {
    return kShifted[scan_code - scan::ShiftF(1)];
  }
  switch (scan_code) {
    case scan::kHome: return "Home";
    case scan::kUp: return "Up";
    case scan::kPageUp: return "PgUp";
    case scan::kLeft: return "Left";
    case scan::kRight: return "Right";
    case scan::kEnd: return "End";
    case scan::kDown: return "Down";
    case scan::kPageDown: return "PgDn";
    case scan::kInsert: return "Insert";
    case scan::kDelete: return "Delete";
    default: return "?";
  }
}

std::string CharName(uint8_t c) {
  switch (c) {
    case '\b': return "Backspace";
    case '\t': return "Tab";
    case 13: return "Enter";
    case 27: return "Esc";
    case ' ': return "blank";
    default: break;
  }
  // Code 3 gives 'A' + 2, so "Ctrl+C". What is left below 0x20 is 0 and 28 to 31.
  if (c >= 1 && c <= 26) return std::string("Ctrl+") + static_cast<char>('A' + c - 1);
  if (c < 0x20) return "control";
  return std::string(1, static_cast<char>(c));
}

// The history fills rows 8 to 19; DrawFixed puts its frame on rows 7 and 20, so both constants
// move the frame as well.
constexpr int kHistoryTop = 8;
constexpr int kHistoryRows = 12;

void Put(Screen& s, int row, int col, std::string_view text, int fg, int bg) {
  s.Locate(row, col);
  s.SetColor(fg, bg);
  s.Write(text);
}

// A double-line frame from (top, left) to (bottom, right).
void Frame(Screen& s, int top, int left, int bottom, int right) {
  // The corners take one column each: from column 2 to column 40 the inner part is 37 wide.
  const std::string inner(static_cast<size_t>(right - left - 1), '\xCD');
  Put(s, top, left, "\xC9" + inner + "\xBB", 7, 0);
  for (int r = top + 1; r < bottom; ++r) {
    Put(s, r, left, "\xBA", 7, 0);
    Put(s, r, right, "\xBA", 7, 0);
  }
  Put(s, bottom, left, "\xC8" + inner + "\xBC", 7, 0);
}

// Draws what stays the same for the whole test, once; after this RunKeyTest rewrites only row 5
// and the inside of the history frame.
void DrawFixed(Screen& s) {
  s.SetColor(7, 0);
  s.Clear();
  const char* term = std::getenv("TERM");
  std::string title = " velpsite keys: keyboard and screen test   TERM=";
  title += term != nullptr ? term : "(not set)";
  // Pads the title bar to the full width, and cuts it there when TERM is long.
  title.resize(Screen::kCols, ' ');
  Put(s, 1, 1, title, 15, 1);
  Put(s, 3, 3, "Press keys to see their codes; Esc twice to end", 7, 0);
  Frame(s, kHistoryTop - 1, 2, kHistoryTop + kHistoryRows, 40);
  Put(s, kHistoryTop - 1, 4, " Keys pressed ", 7, 0);

  Put(s, 7, 44, "Colours 0-15 on black:", 7, 0);
  for (int fg = 0; fg < 16; ++fg) {
    // Eight samples to a row, four columns apart: colour 10 lands on row 9, column 52. Colour 0
    // gets background 7, as it could not be seen on black.
    Put(s, 8 + fg / 8, 44 + (fg % 8) * 4, std::to_string(fg), fg, fg == 0 ? 7 : 0);
  }
  Put(s, 11, 44, "Backgrounds 0-7:", 7, 0);
  for (int bg = 0; bg < 8; ++bg) Put(s, 12, 44 + bg * 4, " " + std::to_string(bg) + " ", 15, bg);
  Put(s, 14, 44, "Flashing:", 7, 0);
  // These foregrounds are the colours of the samples above plus 16: 20 is 4 + 16, 30 is 14 + 16
  // and 31 is 15 + 16.
  Put(s, 14, 54, "red", 20, 0);
  Put(s, 14, 58, "yellow", 30, 0);
  Put(s, 14, 65, "white", 31, 0);
  Put(s, 16, 44, "Characters:", 7, 0);
  Put(s, 17, 44, "\xDA\xC4\xBF \xC9\xCD\xBB \xB0\xB1\xB2\xDB \x01\x02\x03\x04 \x82\x85\x9C\xE1", 7,
      0);
  Put(s, 18, 44, "\xC0\xC4\xD9 \xC8\xCD\xBC", 7, 0);
}

}  // namespace

// A key is either one character or a zero byte followed by a scan code. Enter gives "13  Enter"; a
// string of any other form gives "".
std::string DescribeKey(const std::string& key) {
  if (key.size() == 2 && key[0] == '\0') {
    const auto scan_code = static_cast<uint8_t>(key[1]);
    return "0 + " + std::to_string(scan_code) + "  " + ScanName(scan_code);
  }
  if (key.size() == 1) {
    const auto c = static_cast<uint8_t>(key[0]);
    return std::to_string(c) + "  " + CharName(c);
  }
  return "";
}

int RunKeyTest() {
  std::unique_ptr<Backend> backend;
  try {
    backend = MakeTerminalBackend();
  } catch (const TerminalError& e) {
    std::cerr << "velpsite keys: " << e.what() << "\n";
    return 1;
  }
  Screen screen;
  DrawFixed(screen);
  std::deque<std::string> history;
  int count = 0;
  bool last_was_esc = false;
  try {
    for (;;) {
      // Drawing leaves the colour and cursor wherever the last Put ended, so both are set again
      // before each Present.
      screen.SetColor(7, 0);
      screen.Locate(5, 3);
      backend->Present(screen);
      const std::string key = backend->ReadKey(true);
      // Tested before last_was_esc is updated, so it compares this key with the one before. Esc,
      // a, Esc does not end the test, and the Esc that does end it is neither counted nor shown.
      if (IsChar(key, kEsc) && last_was_esc) break;
      last_was_esc = IsChar(key, kEsc);
      const std::string text = DescribeKey(key);
      ++count;
      std::string line = "Key " + std::to_string(count) + ": " + text;
      // Blanks cover the rest of a longer line from the key before.
      line.resize(60, ' ');
      Put(screen, 5, 3, line, 14, 0);
      history.push_back(text);
      // The oldest entry drops out at the thirteenth key; the newest is always the lowest one
      // filled.
      if (history.size() > kHistoryRows) history.pop_front();
      for (int i = 0; i < kHistoryRows; ++i) {
        std::string entry = i < static_cast<int>(history.size()) ? history[i] : "";
        // With the blank put before it, an entry covers columns 3 to 39, exactly the space between
        // the frame's sides.
        entry.resize(36, ' ');
        Put(screen, kHistoryTop + i, 3, " " + entry, 7, 0);
      }
    }
  } catch (const TerminalError& e) {
    // Destroys the backend before the message is printed; otherwise that would happen only on
    // return, after it.
    backend.reset();
    std::cerr << "velpsite keys: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace velp::sitetools
