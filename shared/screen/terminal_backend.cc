// The ncursesw back end: draws the cells that changed since the last Present, reads keys in PC
// form and gives the terminal back around child programs and at the end.
#include "shared/screen/terminal_backend.h"

#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "shared/base/cp437.h"
#include "shared/screen/key_decoder.h"
#include "shared/screen/keys.h"
#include "shared/screen/screen.h"

// curses.h last: it defines macros with common names.
#include <curses.h>

namespace velp {
namespace {

// PC colour numbers 0-7 in curses numbering: the PC puts blue at 1, curses at 4.
constexpr std::array<short, 8> kPcToCurses = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                              COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                              COLOR_YELLOW, COLOR_WHITE};

constexpr int kCells = Screen::kRows * Screen::kCols;

// ncursesw needs a UTF-8 character type to draw the code page glyphs. Only the character type
// is set: numbers must not take the locale's decimal comma.
void UseUtf8CharacterType() {
  setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset != nullptr && strcmp(codeset, "UTF-8") == 0) return;
  if (setlocale(LC_CTYPE, "C.UTF-8") == nullptr) setlocale(LC_CTYPE, "en_US.UTF-8");
}

enum class ColorMode { kNone, k8, k16 };

class TerminalBackend;
// The back end that holds the terminal, so that exit() and an uncaught exception can give the
// terminal back too.
TerminalBackend* g_live = nullptr;
std::terminate_handler g_previous_terminate = nullptr;
bool g_atexit_registered = false;

void GiveBackLive();

[[noreturn]] void OnTerminate() {
  GiveBackLive();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

class TerminalBackend : public Backend {
 public:
  TerminalBackend();
  ~TerminalBackend() override;

  void Present(const Screen& screen) override;
  std::string ReadKey(bool wait) override;
  void Suspend() override;
  void Resume() override;
  void Beep() override {
    if (active_) beep();
  }
  // ncurses' own queue and the terminal's input buffer both.
  void DiscardTypedAhead() override {
    if (active_) flushinp();
  }

  // Leaves curses mode (the terminal is as before) without freeing anything.
  void LeaveCursesMode() {
    if (active_) {
      endwin();
      fflush(stdout);
      active_ = false;
    }
  }

 private:
  static bool TooSmall() { return LINES < Screen::kRows || COLS < Screen::kCols; }
  void SetUpColors();
  int PairFor(int fg, int bg) const;
  void DrawCell(int index, Cell cell);
  // Brings the terminal up to the model (everything when `full`) and refreshes once.
  void Draw(bool full);
  void ShowTooSmall();
  void SetBlocking(bool wait);
  void CheckTerminalAlive();

  SCREEN* screen_ = nullptr;
  bool active_ = false;
  KeyProfile profile_ = KeyProfile::kXterm;
  ColorMode color_mode_ = ColorMode::kNone;
  int fg_colors_ = 8;           // curses foreground colours used: 8 or 16
  bool use_pair_zero_ = false;  // too few pairs: white on black is pair 0
  int blocking_ = -1;           // the nodelay state set last (-1: not yet)
  int failed_reads_ = 0;

  std::array<Cell, kCells> model_{};
  int model_row_ = 1;
  int model_col_ = 1;
  std::array<Cell, kCells> shown_{};
  bool shown_valid_ = false;  // shown_ holds what the terminal shows
};

void GiveBackLive() {
  if (g_live != nullptr) g_live->LeaveCursesMode();
}

TerminalBackend::TerminalBackend() {
  if (g_live != nullptr) throw TerminalError("the terminal is already in use");
  UseUtf8CharacterType();
  const char* term = getenv("TERM");
  if (term == nullptr || *term == '\0') throw TerminalError("TERM is not set");
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    throw TerminalError(std::string("cannot use the terminal type \"") + term + "\"");
  }
  set_term(screen_);
  // Until the screen has once been left and taken again, ncurses writes every cursor
  // movement to the terminal at once; left here, before anything is shown, each update goes
  // out whole (up to ncurses' output buffer of about 2 KB). The first Draw takes it again.
  endwin();
  active_ = true;
  // No look at the keyboard in the middle of an update: it would only cut the update short.
  typeahead(-1);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  leaveok(stdscr, FALSE);
  curs_set(1);
  // A lone Esc is told from the start of a key sequence after this many milliseconds.
  set_escdelay(25);
  RegisterExtraKeySequences();
  profile_ = KeyProfileForTerm(term);
  SetUpColors();

  g_live = this;
  g_previous_terminate = std::set_terminate(OnTerminate);
  if (!g_atexit_registered) {
    g_atexit_registered = true;
    atexit(GiveBackLive);
  }
  Draw(true);
}

TerminalBackend::~TerminalBackend() {
  LeaveCursesMode();
  if (g_live == this) {
    g_live = nullptr;
    std::set_terminate(g_previous_terminate);
    g_previous_terminate = nullptr;
  }
  if (screen_ != nullptr) delscreen(screen_);
}

void TerminalBackend::SetUpColors() {
  if (!has_colors() || start_color() != OK) return;
  if (COLORS >= 16 && COLOR_PAIRS >= 16 * 8) {
    color_mode_ = ColorMode::k16;
    fg_colors_ = 16;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 8 * 8) {
    color_mode_ = ColorMode::k8;
    fg_colors_ = 8;
  } else {
    return;
  }
  use_pair_zero_ = COLOR_PAIRS <= fg_colors_ * 8;
  if (use_pair_zero_) assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < fg_colors_; ++fg) {
      int pair = PairFor(fg, bg);
      if (pair != 0)
        init_pair(static_cast<short>(pair), static_cast<short>(fg), static_cast<short>(bg));
    }
  }
}

// The pair of curses colours (fg, bg). Pair 0 cannot be changed, so with exactly as many pairs
// as combinations it is white on black and black on black takes pair 7.
int TerminalBackend::PairFor(int fg, int bg) const {
  int n = bg * fg_colors_ + fg;
  if (!use_pair_zero_) return n + 1;
  if (n == COLOR_WHITE) return 0;
  if (n == 0) return COLOR_WHITE;
  return n;
}

void TerminalBackend::DrawCell(int index, Cell cell) {
  const int fg = cell.attr & 0x0F;
  const int bg = (cell.attr >> 4) & 0x07;
  attr_t attrs = A_NORMAL;
  int pair = 0;
  switch (color_mode_) {
    case ColorMode::k16: pair = PairFor(kPcToCurses[fg & 7] + (fg & 8), kPcToCurses[bg]); break;
    case ColorMode::k8:
      pair = PairFor(kPcToCurses[fg & 7], kPcToCurses[bg]);
      if (fg & 8) attrs |= A_BOLD;
      break;
    case ColorMode::kNone:
      if (fg & 8) attrs |= A_BOLD;
      if (bg != 0) attrs |= A_REVERSE;
      break;
  }
  if (cell.attr & 0x80) attrs |= A_BLINK;
  wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
  cchar_t cc;
  setcchar(&cc, text, attrs, static_cast<short>(pair), nullptr);
  // The bottom right cell reports ERR (the cursor cannot advance past it) but is drawn.
  mvadd_wch(index / Screen::kCols, index % Screen::kCols, &cc);
}

void TerminalBackend::Draw(bool full) {
  if (!active_) return;
  if (TooSmall()) {
    ShowTooSmall();
    return;
  }
  if (full || !shown_valid_) {
    clear();  // the next refresh repaints the whole terminal
    full = true;
  }
  for (int i = 0; i < kCells; ++i) {
    if (full || !(model_[i] == shown_[i])) {
      DrawCell(i, model_[i]);
      shown_[i] = model_[i];
    }
  }
  shown_valid_ = true;
  move(model_row_ - 1, model_col_ - 1);
  refresh();
}

void TerminalBackend::ShowTooSmall() {
  erase();
  attrset(A_NORMAL);
  mvaddstr(0, 0, kTerminalTooSmall);
  const std::string now =
      "(now " + std::to_string(COLS) + " columns by " + std::to_string(LINES) + " rows)";
  mvaddstr(2, 0, now.c_str());
  refresh();
  shown_valid_ = false;
}

void TerminalBackend::Present(const Screen& screen) {
  model_ = screen.cells();
  model_row_ = screen.row();
  model_col_ = screen.col();
  Draw(false);
}

void TerminalBackend::SetBlocking(bool wait) {
  if (blocking_ == static_cast<int>(wait)) return;
  nodelay(stdscr, wait ? FALSE : TRUE);
  blocking_ = wait;
}

// A blocking read that fails again and again with input "ready" means the terminal is at its
// end (hung up or closed); waiting on would spin.
void TerminalBackend::CheckTerminalAlive() {
  struct pollfd p {
    STDIN_FILENO, POLLIN, 0
  };
  if (poll(&p, 1, 0) <= 0) {
    failed_reads_ = 0;  // interrupted by a signal: wait again
    return;
  }
  if (++failed_reads_ >= 3 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    throw TerminalError("the terminal has gone away");
  }
}

std::string TerminalBackend::ReadKey(bool wait) {
  if (!active_) Resume();
  SetBlocking(wait);
  for (;;) {
    wint_t ch = 0;
    int r = get_wch(&ch);
    if (r == ERR) {
      if (!wait) return "";
      CheckTerminalAlive();
      continue;
    }
    failed_reads_ = 0;
    const bool is_code = r == KEY_CODE_YES;
    if (is_code && ch == KEY_RESIZE) {
      Draw(true);
      if (!wait) return "";
      continue;
    }
    // Keys typed while the screen cannot be seen are dropped.
    if (TooSmall()) {
      if (!wait) return "";
      continue;
    }
    std::string key = DecodeCursesKey(is_code, static_cast<uint32_t>(ch), profile_);
    if (!key.empty() || !wait) return key;
  }
}

void TerminalBackend::Suspend() { LeaveCursesMode(); }

void TerminalBackend::Resume() {
  if (active_) return;
  // One refresh takes the terminal back (its modes, the keypad) and draws the whole model on
  // a cleared screen; a refresh of its own first would draw the old screen once more.
  active_ = true;
  Draw(true);
}

}  // namespace

std::unique_ptr<Backend> MakeTerminalBackend() { return std::make_unique<TerminalBackend>(); }

}  // namespace velp
