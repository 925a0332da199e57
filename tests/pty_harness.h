// End-to-end harness: runs a real program on a pseudo-terminal of 80x25 and keeps what it shows
// in a libvterm screen, so a test can type keys the way a person does and read the screen back.
//
// The child's stderr goes to a file of its own (not the terminal), so a test can read the line a
// program prints after it has given the terminal back. Every wait is bounded.
//
//   velp::PtySession s({std::string(VELP_BIN_DIR) + "/velpsite", "keys"}, dir);
//   ASSERT_TRUE(s.started()) << s.error();
//   ASSERT_TRUE(s.WaitForText("Press keys"));
//   s.SendFunctionKey(1);
//   EXPECT_TRUE(s.WaitForText("0 + 59"));
//   s.SendEsc(); s.SendEsc();
//   EXPECT_EQ(s.WaitExit(), 0);
#ifndef VELP_TESTS_PTY_HARNESS_H_
#define VELP_TESTS_PTY_HARNESS_H_

#ifdef VELP_HAVE_VTERM

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velp {

// How to start the program, beyond its arguments.
struct PtyOptions {
  // Directory the child starts in; empty keeps the test's current directory.
  std::string working_dir;
  // Extra "NAME=value" entries; they replace variables of the same name.
  std::vector<std::string> env;
  // The child's TERM.
  std::string term = "xterm-256color";
  int rows = 25;
  int cols = 80;
};

// What one screen cell shows. Colours are palette indexes in ANSI order (1 is red, 4 blue,
// 8-15 the bright ones); -1 means the terminal's default colour.
struct PtyCell {
  std::string text;  // UTF-8; " " for an empty cell, "" for the right half of a wide one
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
};

class PtySession {
 public:
  using Duration = std::chrono::milliseconds;
  static constexpr Duration kDefaultTimeout{5000};

  // Starts the program at once; check started(). argv[0] is the program: a path, or a name
  // looked up on PATH.
  explicit PtySession(std::vector<std::string> argv, PtyOptions options = PtyOptions());
  PtySession(std::vector<std::string> argv, std::string working_dir,
             std::vector<std::string> env = {});
  // Stops the program if it still runs (Stop) and reaps it.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool started() const { return pid_ > 0; }
  // Why the start failed (empty when it did not).
  const std::string& error() const { return error_; }
  pid_t pid() const { return pid_; }

  // Input, as a terminal's keyboard sends it (libvterm encodes keys for the modes the program
  // has set, such as application cursor keys).
  void SendText(std::string_view utf8);    // literal text, character by character
  void SendBytes(std::string_view bytes);  // raw bytes straight to the pty
  void SendKey(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
  void SendFunctionKey(int n, bool shift = false);  // F1-F12
  void SendEnter() { SendKey(VTERM_KEY_ENTER); }
  void SendEsc() { SendKey(VTERM_KEY_ESCAPE); }
  void SendBackspace() { SendKey(VTERM_KEY_BACKSPACE); }
  void SendHome() { SendKey(VTERM_KEY_HOME); }
  void SendEnd() { SendKey(VTERM_KEY_END); }
  void SendUp() { SendKey(VTERM_KEY_UP); }
  void SendDown() { SendKey(VTERM_KEY_DOWN); }
  void SendLeft() { SendKey(VTERM_KEY_LEFT); }
  void SendRight() { SendKey(VTERM_KEY_RIGHT); }
  void SendPageUp() { SendKey(VTERM_KEY_PAGEUP); }
  void SendPageDown() { SendKey(VTERM_KEY_PAGEDOWN); }
  void SendInsert() { SendKey(VTERM_KEY_INS); }
  void SendDelete() { SendKey(VTERM_KEY_DEL); }

  // Reads what the program has written, for up to `timeout` (returns early once output has
  // arrived and gone quiet). Returns false once the program's side of the terminal is closed.
  bool Pump(Duration timeout = Duration(50));
  // Waits until `text` (UTF-8) appears anywhere on the screen; false on timeout or when the
  // program has ended without showing it.
  bool WaitForText(std::string_view text, Duration timeout = kDefaultTimeout);
  // Waits until row `row` contains `text`.
  bool WaitForRowText(int row, std::string_view text, Duration timeout = kDefaultTimeout);
  // Waits until `done()` holds, reading output meanwhile.
  bool WaitUntil(const std::function<bool()>& done, Duration timeout = kDefaultTimeout);
  // Waits until the screen has not changed for `quiet` (bounded by `timeout`).
  bool WaitForQuiet(Duration quiet = Duration(200), Duration timeout = kDefaultTimeout);

  // The screen as it stands. Rows and columns count from 1.
  std::string Row(int row) const;                     // all columns, blanks included
  std::string Text(int row, int col, int len) const;  // `len` cells from (row, col)
  std::string ScreenText() const;                     // rows joined with '\n'
  PtyCell Cell(int row, int col) const;
  int CursorRow() const;
  int CursorCol() const;

  // Closes the terminal as a hang-up does (the program gets SIGHUP; its reads fail). The screen
  // stays readable; nothing more arrives.
  void CloseTerminal();
  // Changes the terminal's size; the program gets SIGWINCH.
  void Resize(int rows, int cols);
  int rows() const { return options_.rows; }
  int cols() const { return options_.cols; }
  // Bytes the program has written to the terminal so far.
  uint64_t bytes_received() const { return bytes_received_; }
  // The terminal's current modes (as the program set them); false if they cannot be read.
  bool TerminalModes(struct termios* modes) const;
  // The program's scheduler state from /proc ('S' sleeping, 'R' running, ...), or 0 when it
  // has ended. A program waiting for a key sleeps.
  char ProcessState() const;

  // Waits for the program to end and returns its exit status (128 + signal number when a
  // signal ended it). On timeout the program is stopped as the destructor stops it and -1
  // returned.
  int WaitExit(Duration timeout = kDefaultTimeout);
  bool exited() const { return exited_; }

  // Everything the child has written to stderr so far.
  std::string Stderr() const;

 private:
  static void OnOutput(const char* bytes, size_t len, void* user);
  // Kills what still runs on the terminal, the processes below the program first: a wrapper
  // that runs the program as its child (faketime) then sees it end and cleans up after itself.
  // faketime keeps a semaphore and shared memory in /dev/shm named by its own process id, made
  // with O_EXCL; killed itself, it leaves them behind, and a later faketime given the same
  // process id fails at once ("faketime: sem_open: File exists"), before the program runs.
  void Stop();
  bool Reap(bool block);
  void WriteAll(const char* bytes, size_t len);

  std::vector<std::string> argv_;
  PtyOptions options_;
  std::string error_;
  pid_t pid_ = -1;
  int master_ = -1;
  int stderr_fd_ = -1;
  bool eof_ = false;
  bool exited_ = false;
  int status_ = -1;
  uint64_t changes_ = 0;  // counts input batches, for WaitForQuiet
  uint64_t bytes_received_ = 0;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

// A screen fed with what a program wrote to its terminal elsewhere (a traced run's log), read
// back as a PtySession reads its own.
class ReplayScreen {
 public:
  explicit ReplayScreen(int rows = 25, int cols = 80);
  ~ReplayScreen();
  ReplayScreen(const ReplayScreen&) = delete;
  ReplayScreen& operator=(const ReplayScreen&) = delete;

  void Feed(std::string_view bytes);
  std::string Text(int row, int col, int len) const;  // `len` cells from (row, col), from 1
  std::string ScreenText() const;                     // rows joined with '\n'

 private:
  int rows_;
  int cols_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

}  // namespace velp

#endif  // VELP_HAVE_VTERM
#endif  // VELP_TESTS_PTY_HARNESS_H_
