// End-to-end tests of the pseudo-terminal harness and of the ncursesw terminal back end.
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "shared/screen/keys.h"
#include "shared/screen/screen.h"
#include "shared/screen/terminal_backend.h"
#include "tests/pty_harness.h"
#include "tests/test_util.h"

namespace velp {
namespace {

using std::chrono::milliseconds;

TEST(PtyHarness, ShowsTextColoursAndKeepsStderrApart) {
  const testing::TempDir tmp("velp-term");
  const std::string& dir = tmp.path();
  // The shell clears the screen, goes to row 3, column 5 and writes in blinking red, then resets
  // the colours. The octal bytes are the UTF-8 form of one box-drawing line. The final read keeps
  // the shell alive until the test has looked at the screen.
  PtySession s({"/bin/sh", "-c",
                "printf '\\033[2J\\033[3;5H\\033[5;31mRED\\033[0m \\342\\224\\200 %s %s %s' "
                "\"$TERM\" \"$VELP_PROBE\" \"$(pwd)\"; echo oops >&2; read x; exit 3"},
               dir, {"VELP_PROBE=probe"});
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("RED")) << s.ScreenText();
  // The directory is the last thing printed, so waiting for it as well makes sure that the whole
  // line has arrived.
  ASSERT_TRUE(s.WaitForText(dir)) << s.ScreenText();
  // Text counts cells, not bytes: the line character is three bytes long but takes one of the five
  // columns.
  EXPECT_EQ(s.Text(3, 5, 5), "RED ─");
  EXPECT_NE(s.Row(3).find("xterm-256color probe " + dir), std::string::npos) << s.Row(3);
  EXPECT_EQ(s.Row(1), std::string(80, ' '));
  PtyCell red = s.Cell(3, 5);
  EXPECT_EQ(red.text, "R");
  EXPECT_EQ(red.fg, 1);
  EXPECT_TRUE(red.blink);
  EXPECT_FALSE(red.bold);
  PtyCell plain = s.Cell(3, 8);
  // After the reset the cell has no colour of its own, which the harness reports as -1; a plain 0
  // would mean black.
  EXPECT_EQ(plain.fg, -1);
  EXPECT_FALSE(plain.blink);

  s.SendText("go");
  s.SendEnter();
  EXPECT_EQ(s.WaitExit(), 3);
  // The program's error output is collected on its own, so it can be compared exactly and does not
  // disturb the screen.
  EXPECT_EQ(s.Stderr(), "oops\n");
  EXPECT_EQ(s.Row(3).find("oops"), std::string::npos);
}

TEST(PtyHarness, BoundedWaitsOnAProgramThatDoesNothing) {
  PtySession s({"/bin/sleep", "30"});
  ASSERT_TRUE(s.started()) << s.error();
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(s.WaitForText("never shown", milliseconds(200)));
  // A wait that times out returns -1 and leaves no running program behind: exited() is true at
  // once, though the sleep itself would take 30 seconds.
  EXPECT_EQ(s.WaitExit(milliseconds(200)), -1);
  EXPECT_TRUE(s.exited());
  // The bound is generous for a slow machine yet well under 30 seconds, so a wait that lasted
  // until the program's own end would fail.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(PtyHarness, ReportsAProgramThatCannotStart) {
  PtySession s({"/nonexistent/velp-program"});
  ASSERT_TRUE(s.started());  // the fork worked; the exec did not
  // 127 is the status a shell gives for a command it cannot run. The failure appears in the child
  // after the fork, so it shows up here and not in started().
  EXPECT_EQ(s.WaitExit(), 127);
  EXPECT_NE(s.Stderr().find("cannot start"), std::string::npos);
}

TEST(PtyHarness, SendsKeysAsATerminalDoes) {
  // The shell echoes what arrives byte by byte in hex.
  PtySession s({"/bin/sh", "-c",
                "stty raw -echo; printf ready; "
                "dd bs=1 count=11 2>/dev/null | od -An -tx1 | tr -d ' \\n'; "
                "printf ' done'; sleep 1"});
  ASSERT_TRUE(s.started()) << s.error();
  // The keys must not be sent earlier: until stty has run, the terminal would echo them and hold
  // them back until a line end.
  ASSERT_TRUE(s.WaitForText("ready"));
  // Shift+F5 is 7 bytes, F1 is 3 and the letter is 1, together the 11 that dd waits for. A key
  // sent with another length would leave dd waiting or cut the output.
  s.SendFunctionKey(5, true);  // ESC [ 1 5 ; 2 ~
  s.SendFunctionKey(1);        // ESC O P
  s.SendText("a");
  ASSERT_TRUE(s.WaitForText("done")) << s.ScreenText();
  EXPECT_NE(s.Row(1).find("1b5b31353b327e1b4f5061"), std::string::npos) << s.Row(1);
}

TEST(PtyHarness, RunsAProgramOfTheSuite) {
  PtySession s({std::string(VELP_BIN_DIR) + "/velpsite", "keys"});
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("Press keys to see their codes; Esc twice to end"))
      << s.ScreenText() << s.Stderr();
  EXPECT_NE(s.Row(1).find("TERM=xterm-256color"), std::string::npos) << s.Row(1);
  s.SendFunctionKey(1);
  // F1 is reported as two codes, 0 and then 59, while an ordinary letter has one.
  EXPECT_TRUE(s.WaitForRowText(5, "Key 1: 0 + 59  F1 ")) << s.ScreenText();
  s.SendText("a");
  EXPECT_TRUE(s.WaitForRowText(5, "Key 2: 97  a ")) << s.ScreenText();
  EXPECT_TRUE(s.Cell(14, 54).blink);  // the flashing sample
  EXPECT_EQ(s.Cell(14, 54).fg, 1);
  // One Esc is shown like other keys; the second in a row ends the program.
  s.SendEsc();
  s.SendEsc();
  EXPECT_EQ(s.WaitExit(), 0) << s.Stderr();
  EXPECT_EQ(s.Stderr(), "");
}

// The terminal back end runs in a child: this test binary started again on a pseudo-terminal
// with VELP_TERMINAL_CHILD naming what to do. It draws a sample screen and shows each key.

constexpr char kChildVariable[] = "VELP_TERMINAL_CHILD";

Screen SampleScreen() {
  Screen s;
  // Colours are set before the text is written, and each call sets its own, so the pieces do not
  // depend on each other's order.
  auto put = [&s](int row, int col, std::string_view text, int fg, int bg) {
    s.Locate(row, col);
    s.SetColor(fg, bg);
    s.Write(text);
  };
  put(1, 1, "velp terminal sample", 7, 0);
  // Colour numbers follow the PC text mode: 4 is red, 8 more makes it bright, as in 12, and 16
  // more makes it flash, as in 20. Blue is 1 here but 4 in the ANSI order that the tests compare
  // with.
  put(3, 5, "ALERT", 20, 0);   // flashing red
  put(4, 5, "BRIGHT", 12, 0);  // light red
  put(5, 5, "BLUE", 15, 1);    // bright white on blue
  // These bytes are code page 437 characters. 0x01 and 0x7F are control codes to a terminal, so
  // the back end has to turn them into glyphs and not pass them on.
  put(6, 5, "\xC9\xCD\xBB\xB3\xC4\xDA\xBF\xC0\xD9\xB0\xB1\xB2\xDB\x01\x7F", 7, 0);
  // Writing the last cell can make a terminal scroll by a row, which would move the whole sample
  // up.
  put(25, 80, "Z", 7, 0);  // the bottom right cell
  s.SetColor(7, 0);
  // The cursor is left at a place away from the text, and a test checks that it ends up exactly
  // there.
  s.Locate(12, 34);
  return s;
}

std::string TerminalModeText() {
  struct termios t;
  // Both flags are on in a shell's normal mode and off while the back end reads single keys, so
  // this text tells whether the terminal has been given back.
  if (tcgetattr(STDIN_FILENO, &t) != 0) return "modes unknown";
  return std::string("echo=") + ((t.c_lflag & ECHO) ? "1" : "0") +
         " icanon=" + ((t.c_lflag & ICANON) ? "1" : "0");
}

[[noreturn]] void ChildExit(int status, const std::string& line) {
  // The carriage return puts the following output at column 1 even where the terminal does not add
  // one itself.
  printf("%s\r\n", line.c_str());
  fflush(stdout);
  // _exit runs no exit handlers and flushes no buffers, hence the fflush before it. It also keeps
  // the test framework from printing its own report over the line.
  _exit(status);
}

// Shows keys as "key: 00 3b" on row 10 until Esc. "n" presents the same screen again; "s"
// gives the terminal back, reads a line in the terminal's own mode, then takes it again.
void RunShowChild() {
  std::unique_ptr<Backend> backend = MakeTerminalBackend();
  Screen screen = SampleScreen();
  backend->Present(screen);
  for (;;) {
    // The loop sleeps here between keys. A key is one byte, or a zero byte and a second code for
    // function and arrow keys.
    std::string key = backend->ReadKey(true);
    if (IsChar(key, kEsc)) break;
    if (IsChar(key, 'n')) {
      backend->Present(screen);
      continue;
    }
    if (IsChar(key, 's')) {
      // From here to Resume the back end must not draw: the terminal is in its normal mode and
      // plain printf is used, flushed by hand.
      backend->Suspend();
      printf("outside the screen %s\n", TerminalModeText().c_str());
      fflush(stdout);
      char line[80];
      // This returns once a whole line has been entered. The test sends "go" and a carriage
      // return, which the terminal's normal mode turns into the line end.
      if (fgets(line, sizeof line, stdin) == nullptr) ChildExit(4, "no line");
      backend->Resume();
      continue;
    }
    std::string text = "key:";
    // Through a signed char a byte such as 0x82 would be widened to a negative number and print as
    // ffffff82, which does not fit the four characters of the buffer.
    for (unsigned char c : key) {
      char hex[4];
      snprintf(hex, sizeof hex, " %02x", c);
      text += hex;
    }
    screen.Locate(10, 1);
    // The blanks cover what a longer key left behind: "key: 61" is three characters shorter than
    // "key: 00 3b".
    screen.Write(text + "      ");
    screen.Locate(12, 34);
    backend->Present(screen);
  }
  // The back end has to go first, because ChildExit skips destructors and the modes are read while
  // its argument is built.
  backend.reset();
  ChildExit(0, "after " + TerminalModeText());
}

void ThrowFromTheScreen() {
  std::unique_ptr<Backend> backend = MakeTerminalBackend();
  backend->Present(SampleScreen());
  // The back end is still alive at this point. If the exception is caught, unwinding destroys it
  // on the way; if not, that is not guaranteed and the terminal must be restored some other way.
  throw std::runtime_error("boom");
}

// Waits for a key on a terminal that hangs up, with SIGHUP ignored as under nohup.
void RunHangupChild() {
  // Without this the hangup signal would kill the process by default, before ReadKey could report
  // the loss.
  signal(SIGHUP, SIG_IGN);
  std::unique_ptr<Backend> backend = MakeTerminalBackend();
  backend->Present(SampleScreen());
  try {
    backend->ReadKey(true);
  } catch (const TerminalError& e) {
    backend.reset();
    // The terminal is gone, so the message goes to standard error, which the harness collects
    // separately.
    fprintf(stderr, "terminal error: %s\n", e.what());
    _exit(7);
  }
  // Reached when ReadKey returns instead of throwing; the status differs from 7 so that the test
  // can tell.
  _exit(8);
}

void RunChild(const std::string& mode) {
  // This call and the next do not return, as both end the process themselves.
  if (mode == "show") RunShowChild();
  if (mode == "hangup") RunHangupChild();
  if (mode == "throw") {
    try {
      ThrowFromTheScreen();
    } catch (const std::exception& e) {
      // When the handler runs, unwinding has already destroyed the back end, so the modes printed
      // here are those it left behind.
      ChildExit(3, std::string("caught ") + e.what() + " " + TerminalModeText());
    }
  }
  if (mode == "exit") {
    std::unique_ptr<Backend> backend = MakeTerminalBackend();
    backend->Present(SampleScreen());
    // std::exit does not destroy local objects, so the back end's destructor does not run here,
    // and the terminal has to be restored by something that runs at exit.
    std::exit(4);
  }
  if (mode == "terminate") {
    ThrowFromTheScreen();  // nobody catches it (the child runs without gtest's catching)
  }
  ChildExit(5, "unknown mode");
}

// The child's test exists only in the child, so ordinary runs do not list it.
class TerminalBackendChild : public ::testing::Test {
 public:
  // getenv cannot return null here, since the test is registered just when the variable is set.
  void TestBody() override { RunChild(getenv(kChildVariable)); }
};

// The initializer runs before main, early enough for the framework to know the test when it starts
// running them. The constant itself is not needed.
[[maybe_unused]] const bool kChildRegistered = [] {
  if (getenv(kChildVariable) == nullptr) return false;
  ::testing::RegisterTest("TerminalBackendChild", "Run", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> ::testing::Test* { return new TerminalBackendChild; });
  return true;
}();

std::string SelfPath() {
  char path[PATH_MAX];
  // readlink does not end the string, so one byte is kept free for the zero written below.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  path[n] = '\0';
  return path;
}

std::unique_ptr<PtySession> StartChild(const std::string& mode, const std::string& term,
                                       int rows = 25, int cols = 80) {
  PtyOptions options;
  options.term = term;
  options.rows = rows;
  options.cols = cols;
  // The mode travels in the environment because the registration above looks for it before main
  // has seen the command line. The flag that turns off exception catching is there for
  // "terminate", whose exception must reach the runtime and not the framework.
  options.env = {std::string(kChildVariable) + "=" + mode, "LC_ALL=", "LANG=C"};
  return std::make_unique<PtySession>(
      std::vector<std::string>{SelfPath(), "--gtest_filter=TerminalBackendChild.Run",
                               "--gtest_catch_exceptions=0"},
      options);
}

bool LocalModes(const PtySession& s, bool* echo, bool* icanon) {
  struct termios t;
  // The modes are read from the test's side of the pseudo-terminal. On failure the two results are
  // left as they were, so callers have to check the return value.
  if (!s.TerminalModes(&t)) return false;
  *echo = (t.c_lflag & ECHO) != 0;
  *icanon = (t.c_lflag & ICANON) != 0;
  return true;
}

TEST(TerminalBackend, DrawsColoursBlinkAndCodePageGlyphs) {
  auto s = StartChild("show", "xterm-256color");
  ASSERT_TRUE(s->started()) << s->error();
  ASSERT_TRUE(s->WaitForText("ALERT")) << s->ScreenText() << s->Stderr();
  // "ALERT" is on row 3 and the rest of the sample may still be on its way, so the test waits
  // until the output stops.
  ASSERT_TRUE(s->WaitForQuiet());
  // Fifteen bytes of the sample must appear as fifteen glyphs of one cell each.
  EXPECT_EQ(s->Text(6, 5, 15), "╔═╗│─┌┐└┘░▒▓█☺⌂");
  EXPECT_EQ(s->Cell(25, 80).text, "Z");
  struct Expect {
    const char* name;
    int row, col;
    int fg, bg;
    bool bold, blink;
  };
  // ANSI order: 1 red, 4 blue, 7 white, 9 bright red, 15 bright white.
  for (const Expect& e : {Expect{"flashing red", 3, 5, 1, 0, false, true},
                          Expect{"light red", 4, 5, 9, 0, false, false},
                          Expect{"bright white on blue", 5, 5, 15, 4, false, false},
                          Expect{"normal text", 1, 1, 7, 0, false, false}}) {
    SCOPED_TRACE(e.name);
    PtyCell c = s->Cell(e.row, e.col);
    // Light red 12 becomes 9, ANSI red 1 plus 8, without bold; flashing red 20 stays 1 and gets
    // the blink attribute.
    EXPECT_EQ(c.fg, e.fg);
    EXPECT_EQ(c.bg, e.bg);
    EXPECT_EQ(c.bold, e.bold);
    EXPECT_EQ(c.blink, e.blink);
  }
  EXPECT_EQ(s->CursorRow(), 12);
  EXPECT_EQ(s->CursorCol(), 34);
  s->SendEsc();
  EXPECT_EQ(s->WaitExit(), 0) << s->Stderr();
}

TEST(TerminalBackend, EightColourTerminalsShowBrightAsBold) {
  auto s = StartChild("show", "xterm");
  ASSERT_TRUE(s->started()) << s->error();
  ASSERT_TRUE(s->WaitForText("BLUE")) << s->ScreenText() << s->Stderr();
  ASSERT_TRUE(s->WaitForQuiet());
  // With eight colours there is no bright red to choose, so 12 becomes red 1 with bold, and bright
  // white becomes 7 with bold on the same blue.
  PtyCell bright = s->Cell(4, 5);
  EXPECT_EQ(bright.fg, 1);
  EXPECT_TRUE(bright.bold);
  PtyCell blue = s->Cell(5, 5);
  EXPECT_EQ(blue.fg, 7);
  EXPECT_EQ(blue.bg, 4);
  EXPECT_TRUE(blue.bold);
  PtyCell alert = s->Cell(3, 5);
  EXPECT_EQ(alert.fg, 1);
  EXPECT_TRUE(alert.blink);
  // Flashing must not be taken for brightness: 20 is plain red that blinks.
  EXPECT_FALSE(alert.bold);
  EXPECT_EQ(s->Text(6, 5, 3), "╔═╗");
  s->SendEsc();
  EXPECT_EQ(s->WaitExit(), 0) << s->Stderr();
}

TEST(TerminalBackend, ReadsKeysAndSendsOnlyWhatChanged) {
  auto s = StartChild("show", "xterm-256color");
  ASSERT_TRUE(s->started()) << s->error();
  ASSERT_TRUE(s->WaitForText("ALERT")) << s->ScreenText() << s->Stderr();
  struct KeyCase {
    const char* name;
    std::function<void(PtySession&)> send;
    const char* shown;
  };
  // The expected bytes are what programs get from ReadKey: Shift+F5 is 00 58, Backspace is 08, and
  // the letter é, two bytes in UTF-8, arrives as the single code page byte 82.
  const KeyCase cases[] = {
      {"letter", [](PtySession& p) { p.SendText("a"); }, "key: 61 "},
      {"Enter", [](PtySession& p) { p.SendEnter(); }, "key: 0d "},
      {"F1", [](PtySession& p) { p.SendFunctionKey(1); }, "key: 00 3b "},
      {"Shift+F5", [](PtySession& p) { p.SendFunctionKey(5, true); }, "key: 00 58 "},
      {"Home", [](PtySession& p) { p.SendHome(); }, "key: 00 47 "},
      {"Left", [](PtySession& p) { p.SendLeft(); }, "key: 00 4b "},
      {"Backspace", [](PtySession& p) { p.SendBackspace(); }, "key: 08 "},
      {"code page letter", [](PtySession& p) { p.SendText("é"); }, "key: 82 "},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.send(*s);
    // Waiting after each key keeps the cases apart, since all of them write to the same row.
    EXPECT_TRUE(s->WaitForRowText(10, c.shown)) << s->Row(10);
  }
  ASSERT_TRUE(s->WaitForQuiet());
  // The same screen presented again sends nothing.
  uint64_t before = s->bytes_received();
  s->SendText("n");
  ASSERT_TRUE(s->WaitForQuiet());
  EXPECT_EQ(s->bytes_received(), before);
  // Waiting for a key, the program sleeps.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s->ProcessState(), 'S');
  s->SendEsc();
  EXPECT_EQ(s->WaitExit(), 0) << s->Stderr();
  // The child prints this after its back end is gone, so it shows that a normal end restores echo
  // and line input.
  EXPECT_TRUE(s->WaitForText("after echo=1 icanon=1")) << s->ScreenText();
}

TEST(TerminalBackend, SuspendGivesTheTerminalBackAndResumeRedraws) {
  auto s = StartChild("show", "xterm-256color");
  ASSERT_TRUE(s->started()) << s->error();
  ASSERT_TRUE(s->WaitForText("ALERT")) << s->ScreenText() << s->Stderr();
  s->SendText("s");
  ASSERT_TRUE(s->WaitForText("outside the screen echo=1 icanon=1")) << s->ScreenText();
  s->SendText("go\r");
  // Both conditions are needed: the sample must be back and the text printed in between must be
  // gone, which takes a full redraw and not just the changed cells.
  ASSERT_TRUE(s->WaitUntil([&] {
    return s->Text(3, 5, 5) == "ALERT" && s->ScreenText().find("outside") == std::string::npos;
  })) << s->ScreenText();
  // The start values are the opposite of what is expected, so a result that was not filled in
  // cannot pass.
  bool echo = true, icanon = true;
  ASSERT_TRUE(LocalModes(*s, &echo, &icanon));
  EXPECT_FALSE(echo);
  EXPECT_FALSE(icanon);
  EXPECT_TRUE(s->Cell(3, 5).blink);
  // A function key after Resume shows that the terminal's key sequences are still recognised, not
  // just plain letters.
  s->SendFunctionKey(2);
  EXPECT_TRUE(s->WaitForRowText(10, "key: 00 3c ")) << s->Row(10);
  s->SendEsc();
  EXPECT_EQ(s->WaitExit(), 0) << s->Stderr();
}

TEST(TerminalBackend, SmallTerminalShowsARequestUntilLargeEnough) {
  // 20 rows by 70 columns is too small both ways. Further down 25 by 79 is refused as well, so one
  // missing column is enough, while exactly 25 by 80 will do.
  auto s = StartChild("show", "xterm-256color", 20, 70);
  ASSERT_TRUE(s->started()) << s->error();
  ASSERT_TRUE(s->WaitForText(kTerminalTooSmall)) << s->ScreenText() << s->Stderr();
  EXPECT_TRUE(s->WaitForText("(now 70 columns by 20 rows)")) << s->ScreenText();
  s->Resize(25, 80);
  ASSERT_TRUE(s->WaitForText("ALERT")) << s->ScreenText();
  EXPECT_EQ(s->ScreenText().find(kTerminalTooSmall), std::string::npos);
  s->Resize(25, 79);
  ASSERT_TRUE(s->WaitForText(kTerminalTooSmall)) << s->ScreenText();
  s->SendText("x");  // not seen, so not taken
  ASSERT_TRUE(s->WaitForQuiet());
  s->Resize(30, 100);
  ASSERT_TRUE(s->WaitForText("ALERT")) << s->ScreenText();
  EXPECT_EQ(s->Text(6, 5, 3), "╔═╗");
  // Had the "x" been kept, the child would have drawn "key: 78" here once the screen was back.
  EXPECT_EQ(s->Row(10).find("key:"), std::string::npos) << s->Row(10);
  s->SendText("y");
  EXPECT_TRUE(s->WaitForRowText(10, "key: 79 ")) << s->Row(10);
  s->SendEsc();
  EXPECT_EQ(s->WaitExit(), 0) << s->Stderr();
}

TEST(TerminalBackend, AHungUpTerminalEndsTheWaitForAKey) {
  auto s = StartChild("hangup", "xterm-256color");
  ASSERT_TRUE(s->started()) << s->error();
  ASSERT_TRUE(s->WaitForText("ALERT")) << s->ScreenText() << s->Stderr();
  // The child should have finished drawing and be waiting in ReadKey before the terminal is
  // closed, as that wait is what is tested.
  ASSERT_TRUE(s->WaitForQuiet());
  s->CloseTerminal();
  EXPECT_EQ(s->WaitExit(), 7) << s->Stderr();
  EXPECT_NE(s->Stderr().find("terminal error: the terminal has gone away"), std::string::npos)
      << s->Stderr();
}

TEST(TerminalBackend, GivesTheTerminalBackWhenTheProgramEndsAnyWay) {
  for (const char* mode : {"throw", "terminate", "exit"}) {
    SCOPED_TRACE(mode);
    auto s = StartChild(mode, "xterm-256color");
    ASSERT_TRUE(s->started()) << s->error();
    int status = s->WaitExit();
    bool echo = false, icanon = false;
    // The child has ended, but the pseudo-terminal is still open on this side and keeps the modes
    // in which the child left it.
    ASSERT_TRUE(LocalModes(*s, &echo, &icanon));
    EXPECT_TRUE(echo);
    EXPECT_TRUE(icanon);
    if (std::string(mode) == "throw") {
      EXPECT_EQ(status, 3) << s->Stderr();
      EXPECT_TRUE(s->WaitForText("caught boom echo=1 icanon=1")) << s->ScreenText();
    } else if (std::string(mode) == "terminate") {
      // A process ended by a signal is reported as 128 plus the signal's number, as shells do, so
      // this shows that the uncaught exception led to abort.
      EXPECT_EQ(status, 128 + SIGABRT) << s->Stderr();
    } else {
      EXPECT_EQ(status, 4) << s->Stderr();
    }
  }
}

}  // namespace
}  // namespace velp

#endif  // VELP_HAVE_VTERM
