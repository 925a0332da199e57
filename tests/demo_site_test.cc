// The demo site as the build assembles it in build/demo-site: every screen image and window
// the programs use is there and leaves the cells the programs write free, the data files have
// the shapes the station reads, and Setup.Var passes the setup parser's checks.
//
// Each test works on a copy of the site in a temporary directory that is also the current
// directory, because the programs find their files there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "setup/parser.h"
#include "shared/base/cp437.h"
#include "shared/io/dospath.h"
#include "shared/records/checkline_record.h"
#include "shared/records/keyindex_record.h"
#include "shared/records/operator_record.h"
#include "shared/records/product_record.h"
#include "shared/records/status_record.h"
#include "shared/records/table_record.h"
#include "shared/screen/screen.h"
#include "shared/screen/screen_manager.h"
#include "shared/screen/windows.h"
#include "tests/test_util.h"
#ifdef VELP_HAVE_VTERM
#include "tests/pty_harness.h"
#endif

namespace velp {
namespace {

namespace fs = std::filesystem;

using testing::ReadFileBytes;
using testing::RecordAt;

const fs::path kBuiltSite = fs::path(VELP_BIN_DIR) / ".." / "demo-site";

class DemoSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::is_directory(kBuiltSite)) << kBuiltSite << " is not built";
    fs::copy(kBuiltSite, dir_, fs::copy_options::recursive);
  }

  std::string Read(const std::string& name) const { return ReadFileBytes(dir_ / name); }

  static std::string Cells(const Screen& s, int row, int col, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += static_cast<char>(s.at(row, col + i).ch);
    return text;
  }

  testing::TempDir tmp_{"velp-demo-site"};
  const fs::path dir_ = tmp_.path();
  testing::ScopedCwd cwd_{dir_};
};

TEST_F(DemoSiteTest, ScreenImagesAreWholeScreens) {
  const char* const images[] = {"posbar.scr",  "layout.scr",  "Layout.Scr",   "help1.scr",
                                "help3.scr",   "TABHELP.SCR", "VELPTITL.SCR", "VELPTPRT.SCR",
                                "Recall1.scr", "velptbcr.scr"};
  for (const char* name : images) {
    SCOPED_TRACE(name);
    const std::string path = TranslatePath(name);
    const std::string bytes = Read(fs::path(path).filename());
    ASSERT_EQ(bytes.size(), 4007u);
    // 0xFD, segment 0xB800, offset 0, length 4000, little-endian words.
    EXPECT_EQ(bytes.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7));
    Screen screen;
    EXPECT_NO_THROW(LoadScreenImage(screen, name));
  }
}

TEST_F(DemoSiteTest, MainScreenLabelsStandBeforeTheirFields) {
  Screen s;
  LoadScreenImage(s, "posbar.scr");
  struct Row {
    const char* name;
    int row, col;
    const char* text;
  };
  const Row labels[] = {
      {"check number label", 2, 50, "Check #"},
      {"operator label", 2, 66, "Oper"},
      {"price label", 4, 60, "Price"},
      {"tax label", 5, 62, "Tax"},
      {"amount label", 6, 59, "Amount"},
      {"total label", 8, 52, "TOTAL"},
      {"special price label", 19, 12, "  Special Price  "},
  };
  for (const Row& l : labels) {
    SCOPED_TRACE(l.name);
    EXPECT_EQ(Cells(s, l.row, l.col, static_cast<int>(std::string(l.text).size())), l.text);
  }
  const Row blank[] = {
      {"bar name", 2, 7, "                                       "},
      {"check number", 2, 57, "     "},
      {"operator number", 2, 70, "   "},
      {"help hint", 10, 6, "                       "},
      {"price", 4, 66, "        "},
      {"total", 8, 66, "          "},
      {"price level, a blank either side", 7, 51, "               "},
      {"display lines", 12, 14, "               "},
      {"prompt line", 25, 1,
       "                                                                                "},
  };
  for (const Row& b : blank) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(Cells(s, b.row, b.col, static_cast<int>(std::string(b.text).size())), b.text);
  }
  for (int row = 4; row <= 8; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Cells(s, row, 6, 39), std::string(39, ' ')) << "line list";
  }
}

// A place the programs write into a window after showing it: `rows` rows of `width` cells
// from (row, col). A number is written right-aligned through a picture.
struct Field {
  int row, col, width;
  int rows = 1;
  bool number = false;
};
Field Num(int row, int col, int width, int rows = 1) { return {row, col, width, rows, true}; }

struct WindowFields {
  WindowArea window;
  std::vector<Field> fields;
};

// Every window of the window table with the places the programs write into it.
const std::vector<WindowFields>& StationFields() {
  namespace w = window;
  static const std::vector<WindowFields> table = {
      {w::kItem, {{10, 34, 20}, {11, 34, 20, 13}, {11, 57, 20, 13}}},
      {w::kPosbar, {{12, 14, 15, 4}}},
      {w::kAltkey, {}},
      {w::kPassword, {{13, 45, 30}, {18, 65, 8}}},
      {w::kPasswordAccepted, {}},
      {w::kPasswordRefused, {}},
      {w::kOverring, {{15, 46, 8}, {16, 46, 30}}},
      {w::kCashPrompt1, {}},
      {w::kUtility, {}},
      {w::kCheckMemo, {{15, 34, 40}, {18, 34, 40}, {20, 34, 30}}},
      {w::kPriceLevel, {{22, 71, 1}}},
      {w::kTabLines,
       {Num(3, 32, 4),
        {4, 32, 12},
        Num(5, 32, 4),
        {8, 9, 1, 10},
        {8, 11, 34, 10},
        Num(8, 37, 7, 10),
        {20, 40, 4}}},
      {w::kTabPanel, {Num(13, 58, 3), {17, 49, 28, 4}}},
      {w::kPayment, {Num(20, 69, 7, 3)}},
      {w::kPaymentDone, {}},
      {w::kBlankTab, {{8, 11, 34, 10}}},
      {w::kBlankMenu, {{12, 34, 39}}},
      {w::kDrawerOpening,
       {{14, 63, 11}, {15, 63, 11}, {17, 47, 6}, {17, 64, 10}, Num(18, 50, 2), Num(18, 67, 7)}},
      {w::kCashOut, {{15, 46, 8}, {16, 46, 30}}},
      {w::kCashPrompt2, {}},
      {w::kCashPrompt3, {}},
      {w::kTender, {Num(8, 58, 6), {12, 56, 1}, {12, 58, 7}, Num(15, 58, 9)}},
      {w::kOperatorMenu, {}},
      {w::kAddOperator, {{16, 45, 30}, {17, 45, 8}, Num(18, 45, 2), Num(18, 71, 2)}},
      {w::kChangeOperator, {{16, 45, 30}, Num(18, 45, 2), Num(18, 71, 2)}},
      {w::kDeleteOperator, {{16, 45, 30}, Num(18, 45, 2), Num(18, 71, 2)}},
      {w::kShowOperator, {{16, 45, 30}, Num(18, 45, 2), Num(18, 71, 2)}},
      {w::kAddOperator1, {}},
      {w::kAddOperator2, {}},
      {w::kAddOperator3, {}},
      {w::kAddOperator4, {}},
      {w::kChangeOperator1, {}},
      {w::kChangeOperatorField, {}},
      {w::kDeleteOperator1, {}},
      {w::kShowOperator1, {}},
      {w::kRecallList, {{3, 2, 78, 21}}},
  };
  return table;
}

bool SameWindow(const WindowArea& a, const WindowArea& b) {
  return a.name == b.name && a.r1 == b.r1 && a.c1 == b.c1;
}

const std::vector<Field>& FieldsOf(const WindowArea& area) {
  for (const WindowFields& w : StationFields()) {
    if (SameWindow(w.window, area)) return w.fields;
  }
  ADD_FAILURE() << area.name << " is not in the table of fields";
  static const std::vector<Field> none;
  return none;
}

std::string WindowLabel(const WindowArea& w) {
  return std::string(w.name) + " at " + std::to_string(w.r1) + "," + std::to_string(w.c1);
}

// Every window the programs show, at the area they show it, with the places they write into
// it afterwards: those must be blank once the window is drawn.
TEST_F(DemoSiteTest, EveryWindowShowsAndLeavesItsFieldsFree) {
  Screen screen;
  ScreenManager manager(screen);
  manager.Execute(LoadLibraryCommand("posbar"));
  EXPECT_TRUE(manager.diagnostics().empty()) << manager.diagnostics().front();
  constexpr uint8_t kMark = 0xB1;  // what lies under a window before it is shown
  constexpr uint8_t kMarkAttr = 0x4E;
  EXPECT_EQ(StationFields().size(), WindowAreas().size());
  for (const WindowArea& w : WindowAreas()) {
    SCOPED_TRACE(WindowLabel(w));
    EXPECT_TRUE(manager.HasWindow(w.name, w.r1, w.c1));
    for (int r = 1; r <= Screen::kRows; ++r) {
      for (int c = 1; c <= Screen::kCols; ++c) screen.PutCell(r, c, kMark, kMarkAttr);
    }
    manager.Execute(ShowWindowCommand(w));
    int covered = 0, outside_changed = 0;
    for (int r = 1; r <= Screen::kRows; ++r) {
      for (int c = 1; c <= Screen::kCols; ++c) {
        const bool inside = r >= w.r1 && r <= w.r2 && c >= w.c1 && c <= w.c2;
        const bool marked = screen.at(r, c).ch == kMark && screen.at(r, c).attr == kMarkAttr;
        if (inside && !marked) ++covered;
        if (!inside && !marked) ++outside_changed;
      }
    }
    // The window draws its whole area, so nothing of the screen below shows through it.
    EXPECT_EQ(covered, (w.r2 - w.r1 + 1) * (w.c2 - w.c1 + 1));
    EXPECT_EQ(outside_changed, 0);
    for (const Field& f : FieldsOf(w)) {
      for (int r = f.row; r < f.row + f.rows; ++r) {
        EXPECT_EQ(Cells(screen, r, f.col, f.width), std::string(f.width, ' '))
            << "field at " << r << "," << f.col;
      }
    }
  }
  EXPECT_TRUE(manager.diagnostics().empty());
}

// The directions in which the line of a code page 437 box character leaves its cell.
enum Arm : uint8_t { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };

// The box characters of code page 437 by the arms they have: single, double and mixed lines.
struct LineGlyphs {
  const char* bytes;
  uint8_t arms;
};
constexpr LineGlyphs kLineGlyphs[] = {
    {"\xB3\xBA", kUp | kDown},                           // │ ║
    {"\xC4\xCD", kLeft | kRight},                        // ─ ═
    {"\xDA\xC9\xD5\xD6", kRight | kDown},                // ┌ ╔ ╒ ╓
    {"\xBF\xBB\xB8\xB7", kLeft | kDown},                 // ┐ ╗ ╕ ╖
    {"\xC0\xC8\xD4\xD3", kUp | kRight},                  // └ ╚ ╘ ╙
    {"\xD9\xBC\xBE\xBD", kUp | kLeft},                   // ┘ ╝ ╛ ╜
    {"\xC3\xCC\xC6\xC7", kUp | kDown | kRight},          // ├ ╠ ╞ ╟
    {"\xB4\xB9\xB5\xB6", kUp | kDown | kLeft},           // ┤ ╣ ╡ ╢
    {"\xC2\xCB\xD1\xD2", kLeft | kRight | kDown},        // ┬ ╦ ╤ ╥
    {"\xC1\xCA\xCF\xD0", kLeft | kRight | kUp},          // ┴ ╩ ╧ ╨
    {"\xC5\xCE\xD8\xD7", kUp | kDown | kLeft | kRight},  // ┼ ╬ ╪ ╫
};

uint8_t Arms(uint8_t ch) {
  for (const LineGlyphs& g : kLineGlyphs) {
    if (std::string_view(g.bytes).find(static_cast<char>(ch)) != std::string_view::npos) {
      return g.arms;
    }
  }
  return 0;
}

// The block characters █ ▄ ▌ ▐ ▀ ░ ▒ ▓, on which a line may end (a door post on a floor plan).
bool IsBlock(uint8_t ch) { return (ch >= 0xB0 && ch <= 0xB2) || (ch >= 0xDB && ch <= 0xDF); }

// What is wrong with the lines of a screen as it stands:
// - a line that runs up or down into nothing (a frame left open, a border under a field);
//   it may end on a line that lies across it, or on a block;
// - a line that runs into another line whose character does not take it (a corner or tee
//   turned the wrong way);
// - a line running sideways that meets an upright line without joining it (a title row that
//   stops against a frame, "╟── TITLE ──║", where the frame's tee belongs); an upright line
//   may end against a line that lies across it (the windows that reach the main screen's
//   lines on rows 9 and 24 cannot draw the tees there, outside their areas);
// - two lines side by side, or one above the other, that do not join (a doubled border).
// A line running sideways into a blank or a text is not wrong: rules and titled frames do.
// Faults of a screen: what is wrong, and the places (row,column) where it is.
using Faults = std::map<std::string, std::vector<std::string>>;

std::string Place(int r, int c) { return std::to_string(r) + "," + std::to_string(c); }

Faults LineFaults(const Screen& s) {
  Faults faults;
  const auto on_screen = [](int r, int c) {
    return r >= 1 && r <= Screen::kRows && c >= 1 && c <= Screen::kCols;
  };
  const auto arms = [&](int r, int c) -> uint8_t {
    return on_screen(r, c) ? Arms(s.at(r, c).ch) : 0;
  };
  const auto fault = [&](int r, int c, const std::string& what) {
    faults[what].push_back(Place(r, c) +
                           Cp437ToUtf8(std::string(1, static_cast<char>(s.at(r, c).ch))));
  };
  constexpr uint8_t kUpright = kUp | kDown, kAcross = kLeft | kRight;
  struct Way {
    Arm arm;
    int dr, dc;
    Arm back;
    const char* name;
  };
  constexpr Way kWays[] = {{kUp, -1, 0, kDown, "up"},
                           {kDown, 1, 0, kUp, "down"},
                           {kLeft, 0, -1, kRight, "left"},
                           {kRight, 0, 1, kLeft, "right"}};
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const uint8_t a = arms(r, c);
      if (a == 0) continue;
      for (const Way& w : kWays) {
        if (!(a & w.arm)) continue;
        const int nr = r + w.dr, nc = c + w.dc;
        const uint8_t n = arms(nr, nc);
        if (n & w.back) continue;
        const bool upright = w.dr != 0;
        // Where a line may stop: across a line that goes the other way and has no arm
        // towards it, or, for an upright line, on a block; a sideways line on any text.
        const uint8_t crossing = upright ? kAcross : kUpright;
        if (n != 0 && (n & ~crossing) == 0) {
          if (!upright)
            fault(r, c, std::string("runs ") + w.name + " into a line without joining it");
          continue;
        }
        if (n == 0 && !upright) continue;
        if (n == 0 && on_screen(nr, nc) && IsBlock(s.at(nr, nc).ch)) continue;
        fault(r, c,
              std::string("runs ") + w.name +
                  (n == 0 ? " into nothing" : " into a line that does not take it"));
      }
      const uint8_t right = arms(r, c + 1);

      if ((a & kUpright) && (right & kUpright) && !((a & kRight) && (right & kLeft))) {
        fault(r, c, "stands beside another upright line (a doubled border)");
      }
      const uint8_t below = arms(r + 1, c);
      if ((a & kAcross) && (below & kAcross) && !((a & kDown) && (below & kUp))) {
        fault(r, c, "lies on top of another line (a doubled border)");
      }
    }
  }
  return faults;
}

using CellSet = std::set<std::pair<int, int>>;  // (row, column)

// Whether a line of text that ends in `text` stops where no sentence can: on an article, a
// conjunction or a preposition that needs a word after it, or on "the next" (of what?).
bool EndsOnNothing(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (text.ends_with(" the next")) return true;
  const std::string word = text.substr(text.find_last_of(' ') + 1);
  static const std::set<std::string> kWords = {"a",  "an", "and", "by", "for", "from",
                                               "of", "or", "the", "to", "with"};
  return kWords.count(word) > 0;
}

// What is wrong with the text of a screen's images and windows (the cells in `fields`, which
// the programs write, aside):
// - a letter or sign right beside an upright line, with no blank between (a text that runs
//   into its frame);
// - a line of text that stops on a word such as "the" or "next" while the row below does not
//   go on with it (indented under it): the text was cut to fit.
// Text is read in the stretches between lines, so the two halves of a page are apart.
Faults TextFaults(const Screen& s, const CellSet& fields) {
  Faults faults;
  const auto text_at = [&](int r, int c) {
    const uint8_t ch = s.at(r, c).ch;
    return ch != ' ' && ch != 0 && Arms(ch) == 0 && !IsBlock(ch) && !fields.count({r, c});
  };
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      if (!(Arms(s.at(r, c).ch) & (kUp | kDown))) continue;
      for (int nc : {c - 1, c + 1}) {
        if (nc >= 1 && nc <= Screen::kCols && text_at(r, nc)) {
          faults["text touches an upright line"].push_back(
              Place(r, nc) + Cp437ToUtf8(std::string(1, static_cast<char>(s.at(r, nc).ch))));
        }
      }
    }
  }
  // The stretches of a row between line characters: [first, last] columns.
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols;) {
      if (Arms(s.at(r, c).ch) != 0) {
        ++c;
        continue;
      }
      const int first = c;
      while (c <= Screen::kCols && Arms(s.at(r, c).ch) == 0) ++c;
      const int last = c - 1;
      std::string text;
      for (int k = first; k <= last; ++k) {
        text += fields.count({r, k}) ? ' ' : static_cast<char>(s.at(r, k).ch);
      }
      const size_t end = text.find_last_not_of(' ');
      const size_t begins = text.find_first_not_of(' ');
      if (end == std::string::npos) continue;
      const size_t start = text.find_last_of(' ', end);
      // A single word (a key letter, a label) is no line of text.
      if (start == std::string::npos || start < begins) continue;
      const std::string word = text.substr(start + 1, end - start);
      if (!EndsOnNothing(text.substr(0, end + 1))) continue;
      // Where the text of row `row` starts in the stretch, or 0 for none.
      const auto starts = [&](int row) {
        for (int k = first; k <= last; ++k) {
          const uint8_t ch = s.at(row, k).ch;
          if (Arms(ch) != 0) return 0;
          if (ch != ' ' && !fields.count({row, k})) return k;
        }
        return 0;
      };
      // The margin of the block of rows the line stands in; the row below goes on with it
      // when it starts right of that margin, as the lines under a key's first line do.
      int margin = first + static_cast<int>(begins);
      for (int row = r - 1; row >= 1 && starts(row) != 0; --row) {
        margin = std::min(margin, starts(row));
      }
      const int below = r < Screen::kRows ? starts(r + 1) : 0;
      if (below == 0 || below <= margin) {
        faults["a line of text cut short"].push_back(Place(r, first + static_cast<int>(end)) +
                                                     " \"" + word + "\"");
      }
    }
  }
  return faults;
}

std::string ScreenPicture(const Screen& s) {
  std::string text;
  for (int r = 1; r <= Screen::kRows; ++r) text += Cp437ToUtf8(s.RowText(r)) + "\n";
  return text;
}

struct Rect {
  int r1, c1, r2, c2;
};

// A screen as a program builds it: an image (none: a cleared screen) with the places the
// program writes into it, the windows already on it, then the windows of the step shown in
// order. A step that stands for a screen of its own names the places below it must cover.
struct View {
  const char* name;
  const char* image;
  std::vector<WindowArea> under;
  std::vector<WindowArea> windows;
  std::vector<Rect> covers = {};
};

// The places the station writes into the main screen image.
const std::vector<Field> kMainScreenFields = {
    {2, 7, 39},       Num(2, 58, 4), Num(2, 71, 2), {4, 6, 39, 5},
    Num(4, 67, 7, 3), {7, 52, 13},   Num(8, 66, 8), {10, 6, 23},
};

const std::vector<View>& Views() {
  namespace w = window;
  const std::vector<WindowArea> main = {w::kItem, w::kPosbar};
  const std::vector<WindowArea> menu = {w::kItem, w::kPosbar, w::kUtility};
  // The tab screen stands in for the main screen: none of the main screen's lines, key
  // panel or items show beside it.
  const std::vector<Rect> tab_covers = {
      {2, 7, 2, 45}, {4, 6, 8, 44}, {10, 6, 22, 28}, {10, 32, 23, 76}};
  const std::vector<WindowArea> tab = {w::kTabLines, w::kTabPanel, w::kBlankTab};
  std::vector<WindowArea> payment = tab;
  payment.push_back(w::kPayment);
  std::vector<WindowArea> closed = payment;
  closed.push_back(w::kPaymentDone);
  static const std::vector<View> views = {
      {"main screen", "posbar.scr", {}, main},
      {"shifted key panel", "posbar.scr", main, {w::kAltkey}},
      {"sign-on", "posbar.scr", {w::kPosbar}, {w::kPassword}},
      {"password accepted", "posbar.scr", {w::kPosbar}, {w::kPassword, w::kPasswordAccepted}},
      {"password refused", "posbar.scr", {w::kPosbar}, {w::kPassword, w::kPasswordRefused}},
      {"utility menu", "posbar.scr", main, {w::kUtility}},
      {"drawer opening", "posbar.scr", menu, {w::kDrawerOpening}},
      {"check memo", "posbar.scr", menu, {w::kCheckMemo}},
      {"price level", "posbar.scr", menu, {w::kPriceLevel}},
      {"loading operator maintenance", "posbar.scr", menu, {w::kBlankMenu}},
      {"cash out amount", "posbar.scr", menu, {w::kCashOut, w::kCashPrompt1}},
      {"cash out reason", "posbar.scr", menu, {w::kCashOut, w::kCashPrompt2}},
      {"cash out confirmation", "posbar.scr", menu, {w::kCashOut, w::kCashPrompt3}},
      {"overring amount", "posbar.scr", menu, {w::kOverring, w::kCashPrompt1}},
      {"overring reason", "posbar.scr", menu, {w::kOverring, w::kCashPrompt2}},
      {"overring confirmation", "posbar.scr", menu, {w::kOverring, w::kCashPrompt3}},
      {"cash sale tender", "posbar.scr", main, {w::kTender}},
      {"tab screen", "posbar.scr", main, tab, tab_covers},
      {"payment", "posbar.scr", main, payment, tab_covers},
      {"check closed", "posbar.scr", main, closed, tab_covers},
      {"operator menu", nullptr, {}, {w::kOperatorMenu}},
      {"add: name", nullptr, {}, {w::kAddOperator, w::kAddOperator1}},
      {"add: password", nullptr, {}, {w::kAddOperator, w::kAddOperator2}},
      {"add: level", nullptr, {}, {w::kAddOperator, w::kAddOperator3}},
      {"add: save", nullptr, {}, {w::kAddOperator, w::kAddOperator4}},
      {"change: number", nullptr, {}, {w::kChangeOperator, w::kChangeOperator1}},
      {"change: field", nullptr, {}, {w::kChangeOperator, w::kChangeOperatorField}},
      {"change: name", nullptr, {}, {w::kChangeOperator, w::kAddOperator1}},
      {"change: password", nullptr, {}, {w::kChangeOperator, w::kAddOperator2}},
      {"change: level", nullptr, {}, {w::kChangeOperator, w::kAddOperator3}},
      {"delete: number", nullptr, {}, {w::kDeleteOperator, w::kChangeOperator1}},
      {"delete: question", nullptr, {}, {w::kDeleteOperator, w::kDeleteOperator1}},
      {"list operators", nullptr, {}, {w::kShowOperator, w::kShowOperator1}},
      {"check recall", "Recall1.scr", {}, {w::kRecallList}},
      {"floor plan", "layout.scr", {}, {}},
      {"main screen help", "help1.scr", {}, {}},
      {"utility menu help", "help3.scr", {}, {}},
      {"tab screen help", "TABHELP.SCR", {}, {}},
      {"setup title", "VELPTITL.SCR", {}, {}},
      {"tape viewer", "VELPTPRT.SCR", {}, {}},
      {"table file builder", "velptbcr.scr", {}, {}},
  };
  return views;
}

// The utility menu and the windows shown over it stand between the main screen's lines on
// rows 9 and 24. Each closes its own frame inside its area: no line of it runs up out of its
// top row or down out of its bottom row (a frame that leaned on the main screen's lines
// showed no top or bottom border of its own).
bool ClosesItsOwnFrame(const WindowArea& w) {
  namespace win = window;
  for (const WindowArea& closed :
       {win::kUtility, win::kDrawerOpening, win::kCheckMemo, win::kPriceLevel, win::kBlankMenu,
        win::kCashOut, win::kOverring, win::kCashPrompt1, win::kCashPrompt2, win::kCashPrompt3}) {
    if (SameWindow(w, closed)) return true;
  }
  return false;
}

// Every screen the programs build from the demo's images and windows: its lines closed and
// joined where they meet, never doubled, nothing the programs write lands on a line, a
// number never stands against an upright line, no text runs into a line or is cut short,
// the utility menu's windows close their own frames, and a screen of its own hides what lies
// under it.
TEST_F(DemoSiteTest, EveryScreenHasClosedLinesAndFieldsOffTheBorders) {
  std::set<std::string> shown;
  for (const View& view : Views()) {
    SCOPED_TRACE(view.name);
    Screen screen;
    ScreenManager manager(screen);
    manager.Execute(LoadLibraryCommand("posbar"));
    if (view.image != nullptr) LoadScreenImage(screen, view.image);
    Faults faults;
    CellSet written;
    // The programs' text goes in as a mark that is no line, so a line it breaks shows open.
    const auto write = [&](const std::vector<Field>& fields, const std::string& owner) {
      for (const Field& f : fields) {
        for (int r = f.row; r < f.row + f.rows; ++r) {
          for (int c = f.col; c < f.col + f.width; ++c) {
            if (Arms(screen.at(r, c).ch) != 0)
              faults[owner + " writes on a line"].push_back(Place(r, c));
            screen.PutCell(r, c, 'X', screen.at(r, c).attr);
            written.insert({r, c});
          }
          for (int c : {f.col - 1, f.col + f.width}) {
            if (f.number && c >= 1 && c <= Screen::kCols &&
                (Arms(screen.at(r, c).ch) & (kUp | kDown))) {
              faults[owner + " writes a number against an upright line"].push_back(Place(r, c));
            }
          }
        }
      }
    };
    if (view.image != nullptr && view.image == std::string_view("posbar.scr")) {
      write(kMainScreenFields, "the main screen");
    }
    for (const std::vector<WindowArea>* step : {&view.under, &view.windows}) {
      for (const WindowArea& w : *step) {
        manager.Execute(ShowWindowCommand(w));
        std::erase_if(written, [&](const std::pair<int, int>& cell) {
          return cell.first >= w.r1 && cell.first <= w.r2 && cell.second >= w.c1 &&
                 cell.second <= w.c2;
        });
        write(FieldsOf(w), WindowLabel(w));
        shown.insert(WindowLabel(w));
      }
    }
    for (const std::vector<WindowArea>* step : {&view.under, &view.windows}) {
      for (const WindowArea& w : *step) {
        if (!ClosesItsOwnFrame(w)) continue;
        for (int c = w.c1; c <= w.c2; ++c) {
          if (Arms(screen.at(w.r1, c).ch) & kUp) {
            faults[WindowLabel(w) + " leaves its frame open at the top"].push_back(Place(w.r1, c));
          }
          if (Arms(screen.at(w.r2, c).ch) & kDown) {
            faults[WindowLabel(w) + " leaves its frame open at the bottom"].push_back(
                Place(w.r2, c));
          }
        }
      }
    }
    for (const Faults& found : {LineFaults(screen), TextFaults(screen, written)}) {
      for (const auto& [what, places] : found) {
        faults[what].insert(faults[what].end(), places.begin(), places.end());
      }
    }
    for (const Rect& hidden : view.covers) {
      for (int r = hidden.r1; r <= hidden.r2; ++r) {
        for (int c = hidden.c1; c <= hidden.c2; ++c) {
          const auto covers = [&](const WindowArea& w) {
            return r >= w.r1 && r <= w.r2 && c >= w.c1 && c <= w.c2;
          };
          if (std::none_of(view.windows.begin(), view.windows.end(), covers)) {
            faults["the screen below shows"].push_back(Place(r, c));
          }
        }
      }
    }
    std::string listed;
    for (const auto& [what, places] : faults) {
      listed += what + " (" + std::to_string(places.size()) + "):";
      for (size_t i = 0; i < std::min<size_t>(places.size(), 8); ++i) listed += " " + places[i];
      listed += "\n";
    }
    EXPECT_TRUE(faults.empty()) << listed << ScreenPicture(screen);
  }
  for (const WindowArea& w : WindowAreas()) {
    EXPECT_TRUE(shown.count(WindowLabel(w))) << WindowLabel(w) << " is in no screen here";
  }
}

// The shifted key panel lists each key at window column 1 and what it does from column 9.
TEST_F(DemoSiteTest, AltkeyPanelLinesUpItsKeys) {
  Screen screen;
  ScreenManager manager(screen);
  manager.Execute("~x:l=posbar/");
  manager.Execute("~X:S=altkey,(11,6),(22,28),(11,6)/");
  for (int n = 1; n <= 10; ++n) {
    const int row = 12 + n;  // window rows 3-12
    const std::string key = "S-F" + std::to_string(n);
    SCOPED_TRACE(key);
    EXPECT_EQ(Cells(screen, row, 6, static_cast<int>(key.size())), key);
    EXPECT_EQ(screen.at(row, 13).ch, ' ');
    EXPECT_NE(screen.at(row, 14).ch, ' ');
  }
  EXPECT_EQ(Cells(screen, 19, 14, 14), "Coupon/Comp/Pr");
}

// Payment reads the five characters at column 53 of the chosen tender row back from the
// screen, and starts with " CASH " on row 12.
TEST_F(DemoSiteTest, PaymentShowsSevenTenderNames) {
  Screen screen;
  ScreenManager manager(screen);
  manager.Execute("~x:l=posbar/");
  manager.Execute("~x:s=PAYMENT,(9,49),(23,76),(9,49)/");
  std::set<std::string> names;
  for (int row = 12; row <= 18; ++row) {
    SCOPED_TRACE(row);
    const std::string name = Cells(screen, row, 53, 5);
    EXPECT_EQ(name[0], ' ');
    EXPECT_NE(name.find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(screen.at(row, 58).ch, ' ');
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 7u);
  EXPECT_EQ(Cells(screen, 12, 53, 6), " CASH ");
}

// Tables.dat has the 20 tables of the floor plan, each where the station writes its number.
TEST_F(DemoSiteTest, TableFileMatchesTheFloorPlan) {
  const std::string tables = Read("Tables.dat");
  ASSERT_EQ(tables.size(), 100u * TableRecord::kSize);
  Screen layout;
  LoadScreenImage(layout, "layout.scr");
  for (long n = 1; n <= 100; ++n) {
    SCOPED_TRACE(n);
    const TableRecord t = RecordAt<TableRecord>(tables, n);
    if (n > 20) {
      EXPECT_EQ(t.Text(TableRecord::kStatus), "X");
      continue;
    }
    EXPECT_EQ(t.Text(TableRecord::kStatus), " ");
    char want[3];
    std::snprintf(want, sizeof want, "%2ld", n);
    EXPECT_EQ(Cells(layout, t.Int(TableRecord::kRow), t.Int(TableRecord::kColumn), 2), want);
  }
  // The table numbers are the only digits of the plan: 9 one-digit and 11 two-digit marks.
  int digits = 0;
  for (int r = 1; r <= 24; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) digits += std::isdigit(layout.at(r, c).ch) ? 1 : 0;
  }
  EXPECT_EQ(digits, 9 + 11 * 2);
  // The table prompt reads the number blind at row 15, columns 46-48; row 25 lists operators.
  EXPECT_EQ(Cells(layout, 15, 46, 3), "   ");
  EXPECT_EQ(Cells(layout, 25, 1, 80), std::string(80, ' '));
  EXPECT_NE(layout.RowText(23).find("Type a table number and Enter - Esc returns"),
            std::string::npos);
}

// ProdDB.DAT is whole pages; every page the key index names is in it; the home page exists;
// the modifier pages of categories 1-4 hold condiments of the class the category stands for.
TEST_F(DemoSiteTest, ProductsAndKeyIndexFitTogether) {
  const std::string prod = Read("ProdDB.DAT");
  const size_t page_bytes = ProductRecord::kPageRecords * ProductRecord::kSize;
  ASSERT_GT(prod.size(), 0u);
  ASSERT_EQ(prod.size() % page_bytes, 0u);
  const long pages = static_cast<long>(prod.size() / page_bytes);
  const std::string index = Read("Index.dat");
  ASSERT_EQ(index.size(), 5u * KeyIndexRecord::kSize);
  const char modifier_class[] = {'B', 'D', 'F', 'M'};
  for (long c = 1; c <= 5; ++c) {
    const KeyIndexRecord k = RecordAt<KeyIndexRecord>(index, c);
    SCOPED_TRACE("category " + std::to_string(c));
    EXPECT_NE(k.Int(KeyIndexRecord::Page(1)), KeyIndexRecord::kEndOfList);
    for (int p = 1; p <= KeyIndexRecord::kPages; ++p) {
      const int16_t page = k.Int(KeyIndexRecord::Page(p));
      if (page == KeyIndexRecord::kEndOfList) continue;
      SCOPED_TRACE("page " + std::to_string(p));
      ASSERT_GE(page, 0);
      ASSERT_LT(page, pages);
      if (c == 5 || p < 14) continue;
      int condiments = 0;
      for (int key = 1; key <= 26; ++key) {
        const ProductRecord r = RecordAt<ProductRecord>(prod, ProductRecord::RecordOf(page, key));
        const std::string cls = r.Text(ProductRecord::kClass);
        if (cls == "T" || cls == " ") continue;
        EXPECT_EQ(std::toupper(static_cast<unsigned char>(cls[0])), modifier_class[c - 1])
            << r.Text(ProductRecord::kName);
        EXPECT_EQ(r.Text(ProductRecord::kCondiment), "COND") << r.Text(ProductRecord::kName);
        ++condiments;
      }
      EXPECT_GT(condiments, 0);
    }
  }
}

TEST_F(DemoSiteTest, OperatorsOfEveryAccessLevel) {
  const std::string ops = Read("PASSWORD.DAT");
  ASSERT_EQ(ops.size() % OperatorRecord::kSize, 0u);
  std::set<int> levels;
  for (long n = 1; n <= static_cast<long>(ops.size() / OperatorRecord::kSize); ++n) {
    const OperatorRecord r = RecordAt<OperatorRecord>(ops, n);
    if (!r.IsFree()) levels.insert(r.Int(OperatorRecord::kAccessLevel));
  }
  EXPECT_EQ(levels, (std::set<int>{1, 2, 3}));
}

// Setup.Var has 28 value lines, each line ended by CR LF, and passes the parser's checks; the
// tape path, the tab files and stat.dat's tape are where the station looks for them.
TEST_F(DemoSiteTest, SetupAndFirstDayState) {
  const std::string text = Read("Setup.Var");
  int values = 0, lines = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "last line without a line end";
    ASSERT_GT(end, at);
    EXPECT_EQ(text[end - 1], '\r') << "line " << lines + 1;
    if (text[at] != '\'') ++values;
    ++lines;
    at = end + 1;
  }
  EXPECT_EQ(values, setup::kValueLines);

  const setup::ParseResult parsed = setup::ParseSetupFile();
  ASSERT_FALSE(parsed.failure) << parsed.failure->Message();
  EXPECT_TRUE(parsed.report_lines.empty()) << parsed.report_lines.front();
  const SetupBlock& b = parsed.block;
  EXPECT_FLOAT_EQ(b.number_of_tables, 20);
  EXPECT_FLOAT_EQ(b.drawer_open_code, 7);
  EXPECT_EQ(b.waitress_mode, "N");
  EXPECT_EQ(b.network_tables, "N");
  EXPECT_EQ(b.tape_path, "C:\\TAPES\\");

  const std::string stat = Read("stat.dat");
  ASSERT_EQ(stat.size(), StatusRecord::kSize);
  const StatusRecord status = RecordAt<StatusRecord>(stat, 1);
  EXPECT_EQ(status.Int(StatusRecord::kRecordCount), 1);
  EXPECT_EQ(status.Int(StatusRecord::kCheckNumber), 1);
  const std::string tape = TranslatePath(b.tape_path + status.Text(StatusRecord::kTapeName));
  ASSERT_TRUE(fs::exists(tape)) << tape;
  EXPECT_EQ(fs::file_size(tape), 54000u);

  for (int n = 1; n <= 20; ++n) {
    SCOPED_TRACE(n);
    const std::string tab = TranslatePath("c:\\PROD\\tab" + std::to_string(n) + ".chk");
    ASSERT_EQ(fs::file_size(tab), CheckLineRecord::kSize);
    const CheckLineRecord header = RecordAt<CheckLineRecord>(ReadFileBytes(tab), 1);
    EXPECT_EQ(header, CheckLineRecord::EmptyTabHeader());
  }
  for (const std::string* device :
       {&b.check_printer, &b.kitchen_printer, &b.order_printer, &b.drawer_device}) {
    EXPECT_EQ(device->find_first_of(":\\/"), std::string::npos) << *device << " is a spool file";
  }
}

#ifdef VELP_HAVE_VTERM
// Passes the title screen of a station started on the demo site and signs the demo's manager
// on, up to the home page.
void SignOnTheManager(PtySession& s) {
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("Press any key to start the station")) << s.ScreenText();
  s.SendText("x");
  ASSERT_TRUE(s.WaitForRowText(25, "Please enter Operator Number")) << s.ScreenText();
  s.SendText("1");
  s.SendEnter();
  ASSERT_TRUE(s.WaitForText("MARIA MANAGER")) << s.ScreenText();
  s.SendText("boss1");
  s.SendEnter();
  ASSERT_TRUE(s.WaitForText("Password accepted - press any key")) << s.ScreenText();
  s.SendText("x");
  ASSERT_TRUE(s.WaitForText("THE DEMO BAR - HOME")) << s.ScreenText();
}

// A station started on the demo site in `dir`, the manager signed on at the home page.
std::unique_ptr<PtySession> StartTheManager(const fs::path& dir) {
  auto s = std::make_unique<PtySession>(
      std::vector<std::string>{std::string(VELP_BIN_DIR) + "/velparse", "velppos"},
      PtyOptions{.working_dir = dir.string(),
                 .env = {"VELP_DRIVE_C=" + dir.string(), "VELP_DEVICE_TIMEOUT=2"}});
  SignOnTheManager(*s);
  return s;
}

// The station started on the demo site the way scripts/demo.sh starts it: the title screen
// reports no doubtful setting, the demo's manager signs on with her password, the home page
// and the floor plan show, and a table of the plan can be chosen.
TEST_F(DemoSiteTest, StationStartsOnTheDemoSite) {
  const std::string bin = VELP_BIN_DIR;
  if (!fs::exists(bin + "/velppos")) GTEST_SKIP() << "velppos is not built";
  PtySession s({bin + "/velparse", "velppos"},
               PtyOptions{.working_dir = dir_.string(),
                          .env = {"VELP_DRIVE_C=" + dir_.string(), "VELP_SUPPORT_PHONE=555-0100",
                                  "VELP_DEVICE_TIMEOUT=2"}});
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("Press any key to start the station")) << s.ScreenText();
  for (int row = 1; row <= 11; ++row) {
    EXPECT_EQ(s.Row(row), std::string(80, ' ')) << "setup report on row " << row;
  }
  s.SendText("x");
  ASSERT_TRUE(s.WaitForRowText(25, "Please enter Operator Number")) << s.ScreenText();
  s.SendText("1");
  s.SendEnter();
  ASSERT_TRUE(s.WaitForText("MARIA MANAGER")) << s.ScreenText();
  EXPECT_EQ(s.Text(2, 66, 7), "Oper   ") << "nobody is signed on while the password is asked";
  s.SendText("boss1");
  s.SendEnter();
  ASSERT_TRUE(s.WaitForText("Password accepted - press any key")) << s.ScreenText();
  EXPECT_EQ(s.Text(2, 66, 7), "Oper  1");
  s.SendText("x");
  ASSERT_TRUE(s.WaitForText("THE DEMO BAR - HOME")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Press SHIFT+F1 for help")) << s.ScreenText();
  EXPECT_EQ(s.Text(2, 50, 12), "Check #    1");
  EXPECT_EQ(s.Text(2, 66, 7), "Oper  1");
  EXPECT_EQ(s.Text(12, 32, 12), "b Pint Lager");
  EXPECT_EQ(s.Text(12, 6, 7), "F1 Beer");
  EXPECT_EQ(s.Text(12, 6, 22), "F1 Beer HAPPY HOUR 5-7") << "display lines from the start";
  s.SendEnd();
  ASSERT_TRUE(s.WaitForText("S-F10   Z-out total")) << s.ScreenText();
  s.SendEnd();
  ASSERT_TRUE(s.WaitForText("F1 Beer HAPPY HOUR 5-7")) << s.ScreenText();

  s.SendHome();
  ASSERT_TRUE(s.WaitForText("Type a table number and Enter - Esc returns")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForRowText(25, "Active Operators - 1")) << s.ScreenText();
  s.SendText("12");
  s.SendEnter();
  ASSERT_TRUE(s.WaitForRowText(2, "Adding to Tab 12")) << s.ScreenText();
  EXPECT_EQ(s.Text(2, 50, 7), "Check #");

  s.SendFunctionKey(2, true);
  EXPECT_EQ(s.WaitExit(), 0) << s.Stderr();
}

// The main screen of the demo after the utility menu and at a table: a price level other than
// the first stands above TOTAL, flashing red, over the floor plan, operator maintenance and a
// table's banner alike, and goes at level 1; the check number comes back bright after
// operator maintenance; a special price typed at a table goes once its line is written.
TEST_F(DemoSiteTest, TheMainScreenSaysThePriceLevelAndKeepsItsPlaces) {
  const std::string bin = VELP_BIN_DIR;
  if (!fs::exists(bin + "/velppos")) GTEST_SKIP() << "velppos is not built";
  const std::unique_ptr<PtySession> station = StartTheManager(dir_);
  if (HasFatalFailure()) return;
  PtySession& s = *station;
  const std::string row2 = s.Row(2), row8 = s.Row(8);
  const auto level_shown = [&](const std::string& text) {
    return s.WaitUntil([&] { return s.Text(7, 52, 13) == text; });
  };

  s.SendFunctionKey(9);
  s.SendText("6");
  ASSERT_TRUE(s.WaitForText("Staff prices")) << s.ScreenText();
  s.SendText("3");
  ASSERT_TRUE(level_shown("PRICE LEVEL 3")) << s.ScreenText();
  EXPECT_TRUE(s.Cell(7, 52).blink);
  EXPECT_EQ(s.Cell(7, 52).fg, 1) << "red";
  EXPECT_EQ(s.Row(2), row2);
  EXPECT_EQ(s.Row(8), row8);
  EXPECT_EQ(s.Text(7, 66, 8), "────────") << "the rule beside it";

  s.SendFunctionKey(9);
  s.SendText("4");
  ASSERT_TRUE(s.WaitForText("OPERATOR MAINTENANCE")) << s.ScreenText();
  s.SendEsc();
  ASSERT_TRUE(s.WaitUntil([&] {
    return s.ScreenText().find("Loading Operator Routines") == std::string::npos &&
           s.Text(2, 50, 12) == "Check #    1";
  })) << s.ScreenText();
  EXPECT_EQ(s.Cell(2, 61).fg, 15) << "the check number bright again";
  EXPECT_EQ(s.Text(7, 52, 13), "PRICE LEVEL 3");

  s.SendHome();
  ASSERT_TRUE(s.WaitForText("Type a table number and Enter - Esc returns")) << s.ScreenText();
  s.SendText("12");
  s.SendEnter();
  ASSERT_TRUE(s.WaitForRowText(2, "Adding to Tab 12")) << s.ScreenText();
  EXPECT_EQ(s.Text(7, 52, 13), "PRICE LEVEL 3");
  s.SendFunctionKey(7);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Text(8, 52, 5) == "Price"; })) << s.ScreenText();
  s.SendText("5");
  ASSERT_TRUE(s.WaitUntil([&] { return s.Text(8, 66, 1) == "5"; })) << s.ScreenText();
  s.SendEnter();
  ASSERT_TRUE(s.WaitUntil([&] { return s.Text(8, 10, 13) == "Special Price"; })) << s.ScreenText();
  ASSERT_TRUE(s.WaitUntil([&] { return s.Text(8, 52, 5) == "TOTAL"; })) << s.ScreenText();
  EXPECT_EQ(s.Text(8, 66, 8), std::string(8, ' ')) << "the amount typed beside TOTAL is gone";
  s.SendEsc();
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(2).find("Adding to Tab") == std::string::npos; }))
      << s.ScreenText();

  s.SendFunctionKey(9);
  s.SendText("6");
  ASSERT_TRUE(s.WaitForText("Staff prices")) << s.ScreenText();
  s.SendText("1");
  ASSERT_TRUE(level_shown(std::string(13, ' '))) << s.ScreenText();
  s.SendFunctionKey(2, true);
  EXPECT_EQ(s.WaitExit(), 0) << s.Stderr();
}

// scripts/demo.sh run as `make demo` runs it, in a copy of the repository's layout with stub
// programs: every line it prints, the warnings included, fits an 80-column terminal.
TEST(DemoScript, EveryLineItPrintsFitsEightyColumns) {
  testing::TempDir tmp{"velp-demo-script"};
  const fs::path root = tmp.path();
  fs::create_directories(root / "scripts");
  fs::copy_file(fs::path(VELP_SOURCE_DIR) / "scripts" / "demo.sh", root / "scripts" / "demo.sh");
  fs::create_directories(root / "build" / "demo-site");
  fs::create_directories(root / "build" / "bin");
  for (const char* program : {"velparse", "velppos"}) {
    testing::WriteExecutable((root / "build" / "bin" / program).string(),
                             "#!/bin/sh\necho stub $(basename \"$0\") done\n");
  }
  // A terminal too small for the station (24 rows), wide enough to show any overlong line.
  PtySession s({"/bin/bash", (root / "scripts" / "demo.sh").string()},
               PtyOptions{.working_dir = root.string(),
                          .env = {"VELP_BUILD_DIR=" + (root / "build").string(), "TMUX="},
                          .rows = 24,
                          .cols = 200});
  ASSERT_TRUE(s.started()) << s.error();
  EXPECT_EQ(s.WaitExit(std::chrono::milliseconds(10000)), 0) << s.ScreenText();
  s.Pump();
  ASSERT_NE(s.ScreenText().find("stub velparse done"), std::string::npos) << s.ScreenText();
  // The warnings go to stderr, the rest to the terminal.
  ASSERT_NE(s.Stderr().find("the station needs at least 80x25"), std::string::npos) << s.Stderr();
  std::istringstream printed(s.ScreenText() + "\n" + s.Stderr());
  for (std::string line; std::getline(printed, line);) {
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_LE(line.size(), 80u) << line;
  }
}

// What the demo guide's round asks of the demo's products: a pint rung and turned into a shot in
// a cash sale, and on table 12 a burger whose cooking page opens by itself.
TEST_F(DemoSiteTest, DemoProductsRingModifyAndShoot) {
  const std::string bin = VELP_BIN_DIR;
  if (!fs::exists(bin + "/velppos")) GTEST_SKIP() << "velppos is not built";
  const std::unique_ptr<PtySession> station = StartTheManager(dir_);
  if (HasFatalFailure()) return;
  PtySession& s = *station;

  s.SendText("2b");
  ASSERT_TRUE(s.WaitUntil([&] { return s.Text(8, 6, 14) == "  2 Pint Lager"; })) << s.ScreenText();
  EXPECT_TRUE(s.WaitUntil([&] { return s.Text(8, 66, 8) == "    9.54"; })) << s.ScreenText();
  s.SendText("`");
  ASSERT_TRUE(s.WaitUntil([&] { return s.Text(8, 10, 20) == "Pint Lager         S"; }))
      << s.ScreenText();
  EXPECT_TRUE(s.WaitUntil([&] { return s.Text(8, 37, 7) == "  14.00"; })) << s.ScreenText();
  s.SendEsc();
  ASSERT_TRUE(s.WaitUntil([&] { return s.Text(8, 10, 10) != "Pint Lager"; })) << s.ScreenText();

  s.SendHome();
  ASSERT_TRUE(s.WaitForText("Type a table number and Enter - Esc returns")) << s.ScreenText();
  s.SendText("12");
  s.SendEnter();
  ASSERT_TRUE(s.WaitForRowText(2, "Adding to Tab 12")) << s.ScreenText();
  s.SendFunctionKey(3);
  s.SendText(" ");
  ASSERT_TRUE(s.WaitForText("MAINS")) << s.ScreenText();
  s.SendText("b");
  ASSERT_TRUE(s.WaitForText("FOOD - COOKING")) << s.ScreenText();
  s.SendText("d");
  ASSERT_TRUE(s.WaitUntil([&] { return s.Text(8, 10, 6) == "Medium"; })) << s.ScreenText();
  s.SendText("+");
  ASSERT_TRUE(s.WaitForText("MAINS")) << s.ScreenText();
  s.SendLeft();
  ASSERT_TRUE(s.WaitForText("THE DEMO BAR - HOME")) << s.ScreenText();
  const std::string tab = testing::ReadFileBytes((dir_ / "PROD" / "tab12.chk").string());
  ASSERT_EQ(tab.size(), 3 * 108u);
  EXPECT_EQ(tab.substr(108 + 60, 10), "Bar Burger");
  EXPECT_EQ(tab.substr(216 + 60, 6), "Medium");
  s.SendEsc();
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(2).find("Adding to Tab") == std::string::npos; }))
      << s.ScreenText();
  s.SendFunctionKey(2, true);
  EXPECT_EQ(s.WaitExit(), 0) << s.Stderr();
}
#endif  // VELP_HAVE_VTERM

}  // namespace
}  // namespace velp
