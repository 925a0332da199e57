// The pseudo-terminal harness: forkpty, a libvterm screen fed from the pty, and bounded waits.
#ifdef VELP_HAVE_VTERM

#include "tests/pty_harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <sstream>

#include "shared/base/utf8.h"
#include "tests/test_util.h"

namespace velp {
namespace {

using Clock = std::chrono::steady_clock;

// The parent's environment without LINES and COLUMNS (the terminal gives the size), with TERM
// and the extra entries.
std::vector<std::string> ChildEnvironment(const PtyOptions& options) {
  std::vector<std::string> set = {"TERM=" + options.term};
  set.insert(set.end(), options.env.begin(), options.env.end());
  return testing::EnvironmentWith(set, {"LINES", "COLUMNS"});
}

// Decodes UTF-8 leniently: a byte that starts no valid sequence stands for itself.
std::vector<char32_t> DecodeUtf8Leniently(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    if (const std::optional<char32_t> c = NextUtf8(s, i)) {
      out.push_back(*c);
    } else {
      out.push_back(static_cast<unsigned char>(s[i++]));
    }
  }
  return out;
}

int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<int64_t>(0, left.count()));
}

// A /proc file's text; "" when it cannot be read. A process may end while its file is read,
// and the read then fails (ESRCH), which a file stream reports by throwing.
std::string ReadProcFile(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[1024];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

// The processes of the session `leader` leads (forkpty makes the child a session leader), the
// leader included, read from /proc.
std::vector<pid_t> SessionMembers(pid_t leader) {
  std::vector<pid_t> members;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return members;
  while (const dirent* e = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    const std::string stat = ReadProcFile(std::string("/proc/") + e->d_name + "/stat");
    // "pid (comm) state ppid pgrp session ...": the name may hold blanks and parentheses.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    long ppid = 0, pgrp = 0, session = 0;
    if (fields >> state >> ppid >> pgrp >> session && session == leader) {
      members.push_back(static_cast<pid_t>(pid));
    }
  }
  closedir(proc);
  return members;
}

// The command name of process `pid` ("" once it has gone).
std::string ProcessName(pid_t pid) {
  std::string comm = ReadProcFile("/proc/" + std::to_string(pid) + "/comm");
  while (!comm.empty() && comm.back() == '\n') comm.pop_back();
  return comm;
}

// What cell (row, col) of `screen` shows, counted from 1: UTF-8, " " for an empty cell, "" for
// the right half of a wide one.
std::string CellText(VTermScreen* screen, int row, int col) {
  std::string out = " ";
  VTermScreenCell c;
  if (!vterm_screen_get_cell(screen, VTermPos{row - 1, col - 1}, &c)) return out;
  if (c.chars[0] == static_cast<uint32_t>(-1)) {
    out.clear();
  } else if (c.chars[0] != 0) {
    out.clear();
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) {
      AppendUtf8(out, static_cast<char32_t>(c.chars[i]));
    }
  }
  return out;
}

}  // namespace

namespace {
PtyOptions OptionsIn(std::string working_dir, std::vector<std::string> env) {
  PtyOptions options;
  options.working_dir = std::move(working_dir);
  options.env = std::move(env);
  return options;
}
}  // namespace

PtySession::PtySession(std::vector<std::string> argv, std::string working_dir,
                       std::vector<std::string> env)
    : PtySession(std::move(argv), OptionsIn(std::move(working_dir), std::move(env))) {}

PtySession::PtySession(std::vector<std::string> argv, PtyOptions options)
    : argv_(std::move(argv)), options_(std::move(options)) {
  if (argv_.empty()) {
    error_ = "no program given";
    return;
  }
  stderr_fd_ = testing::OpenUnnamedFile();
  if (stderr_fd_ < 0) {
    error_ = std::string("cannot create the stderr file: ") + strerror(errno);
    return;
  }

  // Everything the child needs is prepared before fork: between fork and exec it only makes
  // system calls.
  std::vector<std::string> args = argv_;
  std::vector<char*> child_argv = testing::CStringArray(args);
  std::vector<std::string> env_strings = ChildEnvironment(options_);
  std::vector<char*> envp = testing::CStringArray(env_strings);
  const char* dir = options_.working_dir.empty() ? nullptr : options_.working_dir.c_str();

  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(options_.rows);
  ws.ws_col = static_cast<unsigned short>(options_.cols);
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    error_ = std::string("forkpty failed: ") + strerror(errno);
    return;
  }
  if (pid == 0) {
    if (dir != nullptr && chdir(dir) != 0) {
      static const char msg[] = "pty harness: cannot enter the working directory\n";
      (void)!write(stderr_fd_, msg, sizeof msg - 1);
      _exit(127);
    }
    dup2(stderr_fd_, STDERR_FILENO);
    execvpe(child_argv[0], child_argv.data(), envp.data());
    static const char msg[] = "pty harness: cannot start the program\n";
    (void)!write(STDERR_FILENO, msg, sizeof msg - 1);
    _exit(127);
  }
  pid_ = pid;
  master_ = master;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  vt_ = vterm_new(options_.rows, options_.cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &PtySession::OnOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession() {
  Stop();
  if (master_ >= 0) close(master_);
  if (stderr_fd_ >= 0) close(stderr_fd_);
  if (vt_ != nullptr) vterm_free(vt_);
}

void PtySession::OnOutput(const char* bytes, size_t len, void* user) {
  static_cast<PtySession*>(user)->WriteAll(bytes, len);
}

void PtySession::WriteAll(const char* bytes, size_t len) {
  if (master_ < 0) return;
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
  while (len > 0) {
    ssize_t n = write(master_, bytes, len);
    if (n > 0) {
      bytes += n;
      len -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // The program is not reading its input; keep its output flowing so it cannot stall.
      if (RemainingMs(deadline) == 0) return;
      Pump(std::chrono::milliseconds(10));
      continue;
    }
    return;  // the program's side is gone
  }
}

void PtySession::SendText(std::string_view utf8) {
  if (vt_ == nullptr) return;
  for (char32_t c : DecodeUtf8Leniently(utf8)) vterm_keyboard_unichar(vt_, c, VTERM_MOD_NONE);
}

void PtySession::SendBytes(std::string_view bytes) { WriteAll(bytes.data(), bytes.size()); }

void PtySession::SendKey(VTermKey key, VTermModifier mod) {
  if (vt_ != nullptr) vterm_keyboard_key(vt_, key, mod);
}

void PtySession::SendFunctionKey(int n, bool shift) {
  SendKey(static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), shift ? VTERM_MOD_SHIFT : VTERM_MOD_NONE);
}

bool PtySession::Pump(Duration timeout) {
  if (master_ < 0 || eof_) return false;
  Clock::time_point deadline = Clock::now() + timeout;
  bool got = false;
  for (;;) {
    // Once output has arrived, only wait briefly for the rest of the burst.
    int wait = got ? std::min(5, RemainingMs(deadline)) : RemainingMs(deadline);
    struct pollfd p {
      master_, POLLIN, 0
    };
    int r = poll(&p, 1, wait);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buf[8192];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      vterm_input_write(vt_, buf, static_cast<size_t>(n));
      ++changes_;
      bytes_received_ += static_cast<uint64_t>(n);
      got = true;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    eof_ = true;  // EIO: every descriptor of the program's side is closed
    break;
  }
  if (got) vterm_screen_flush_damage(screen_);
  return !eof_;
}

bool PtySession::WaitUntil(const std::function<bool()>& done, Duration timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (eof_ || master_ < 0) return false;
    int left = RemainingMs(deadline);
    if (left == 0) return false;
    Pump(Duration(std::min(left, 50)));
  }
}

bool PtySession::WaitForText(std::string_view text, Duration timeout) {
  return WaitUntil([&] { return ScreenText().find(text) != std::string::npos; }, timeout);
}

bool PtySession::WaitForRowText(int row, std::string_view text, Duration timeout) {
  return WaitUntil([&] { return Row(row).find(text) != std::string::npos; }, timeout);
}

bool PtySession::WaitForQuiet(Duration quiet, Duration timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  Clock::time_point last_change = Clock::now();
  uint64_t seen = changes_;
  for (;;) {
    if (Clock::now() - last_change >= quiet) return true;
    if (eof_) return true;
    int left = RemainingMs(deadline);
    if (left == 0) return false;
    Pump(Duration(std::min(left, 20)));
    if (changes_ != seen) {
      seen = changes_;
      last_change = Clock::now();
    }
  }
}

PtyCell PtySession::Cell(int row, int col) const {
  PtyCell out;
  out.text = " ";
  if (screen_ == nullptr || row < 1 || row > options_.rows || col < 1 || col > options_.cols) {
    return out;
  }
  VTermScreenCell c;
  VTermPos pos{row - 1, col - 1};
  if (!vterm_screen_get_cell(screen_, pos, &c)) return out;
  out.text = CellText(screen_, row, col);
  auto index = [](const VTermColor& color, bool is_default) {
    if (is_default || !VTERM_COLOR_IS_INDEXED(&color)) return -1;
    return static_cast<int>(color.indexed.idx);
  };
  out.fg = index(c.fg, VTERM_COLOR_IS_DEFAULT_FG(&c.fg));
  out.bg = index(c.bg, VTERM_COLOR_IS_DEFAULT_BG(&c.bg));
  out.bold = c.attrs.bold;
  out.blink = c.attrs.blink;
  out.reverse = c.attrs.reverse;
  out.underline = c.attrs.underline != 0;
  return out;
}

std::string PtySession::Text(int row, int col, int len) const {
  std::string out;
  for (int c = col; c < col + len && c <= options_.cols; ++c) out += Cell(row, c).text;
  return out;
}

std::string PtySession::Row(int row) const { return Text(row, 1, options_.cols); }

std::string PtySession::ScreenText() const {
  std::string out;
  for (int r = 1; r <= options_.rows; ++r) {
    if (r > 1) out += '\n';
    out += Row(r);
  }
  return out;
}

int PtySession::CursorRow() const {
  if (vt_ == nullptr) return 0;
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int PtySession::CursorCol() const {
  if (vt_ == nullptr) return 0;
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

void PtySession::CloseTerminal() {
  if (master_ < 0) return;
  Pump(Duration(0));
  close(master_);
  master_ = -1;
  eof_ = true;
}

void PtySession::Resize(int rows, int cols) {
  if (master_ < 0) return;
  Pump(Duration(0));  // what was drawn for the old size goes on the old screen
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  options_.rows = rows;
  options_.cols = cols;
  vterm_set_size(vt_, rows, cols);
  ioctl(master_, TIOCSWINSZ, &ws);
}

bool PtySession::TerminalModes(struct termios* modes) const {
  return master_ >= 0 && tcgetattr(master_, modes) == 0;
}

char PtySession::ProcessState() const {
  if (pid_ <= 0 || exited_) return 0;
  const std::string stat = ReadProcFile("/proc/" + std::to_string(pid_) + "/stat");
  // "pid (comm) S ...": the name may hold blanks and parentheses, so look after the last ')'.
  size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return 0;
  return stat[close + 2];
}

void PtySession::Stop() {
  if (pid_ <= 0 || exited_) return;
  // faketime below another wrapper (strace) is left to end by itself as well, once its child
  // has gone, so that it removes what it keeps in /dev/shm.
  bool below = false;
  for (const pid_t member : SessionMembers(pid_)) {
    if (member == pid_ || ProcessName(member) == "faketime") continue;
    kill(member, SIGKILL);
    below = true;
  }
  // A wrapper ends by itself once its child has gone; give it a moment.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(500);
  while (below && !Reap(false) && RemainingMs(deadline) > 0) poll(nullptr, 0, 2);
  if (exited_) return;
  for (const pid_t member : SessionMembers(pid_)) {
    if (member != pid_) kill(member, SIGKILL);
  }
  kill(pid_, SIGKILL);
  Reap(true);
}

bool PtySession::Reap(bool block) {
  if (pid_ <= 0 || exited_) return exited_;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r != pid_) return false;
  exited_ = true;
  if (WIFEXITED(status)) {
    status_ = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    status_ = 128 + WTERMSIG(status);
  }
  return true;
}

int PtySession::WaitExit(Duration timeout) {
  if (pid_ <= 0) return -1;
  Clock::time_point deadline = Clock::now() + timeout;
  while (!Reap(false)) {
    int left = RemainingMs(deadline);
    if (left == 0) {
      Stop();
      return -1;
    }
    // Reading keeps the program from blocking on a full terminal.
    if (!eof_) {
      Pump(Duration(std::min(left, 20)));
    } else {
      poll(nullptr, 0, std::min(left, 10));
    }
  }
  // What it wrote last, such as the screen it left behind.
  for (int i = 0; i < 50 && !eof_; ++i) {
    uint64_t before = changes_;
    Pump(Duration(20));
    if (changes_ == before) break;
  }
  return status_;
}

std::string PtySession::Stderr() const {
  return stderr_fd_ < 0 ? std::string() : testing::ReadFd(stderr_fd_);
}

ReplayScreen::ReplayScreen(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

ReplayScreen::~ReplayScreen() { vterm_free(vt_); }

void ReplayScreen::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

std::string ReplayScreen::Text(int row, int col, int len) const {
  std::string out;
  if (row < 1 || row > rows_) return out;
  for (int c = std::max(col, 1); c < col + len && c <= cols_; ++c) out += CellText(screen_, row, c);
  return out;
}

std::string ReplayScreen::ScreenText() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) {
    if (r > 1) out += '\n';
    out += Text(r, 1, cols_);
  }
  return out;
}

}  // namespace velp

#endif  // VELP_HAVE_VTERM
