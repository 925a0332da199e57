// The key test inside tmux, under the terminal types a site meets: tmux sends its own
// xterm-style sequences whatever TERM the pane has, so every key must still decode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "sitetools/keytest.h"
#include "tests/test_util.h"

namespace velp {
namespace {

using Clock = std::chrono::steady_clock;

// Runs a program (no shell) in a UTF-8 locale, outside any tmux the tests themselves run in;
// killed when it overruns ten seconds.
testing::RunResult Run(const std::vector<std::string>& argv) {
  testing::RunOptions options;
  options.env = {"LC_ALL=C.UTF-8"};
  options.unset_env = {"TMUX", "TMUX_PANE"};
  options.timeout = std::chrono::seconds(10);
  return testing::RunProgram(argv[0], {argv.begin() + 1, argv.end()}, options);
}

bool HaveTmux() { return Run({"tmux", "-V"}).status == 0; }

// The key test as a site runs it.
std::vector<std::string> KeyTestCommand() {
  return {std::string(VELP_BIN_DIR) + "/velpsite", "keys"};
}

// A tmux server of our own (its own socket, no configuration file), killed at the end.
class PrivateTmux {
 public:
  PrivateTmux() {
    static int counter = 0;
    socket_ = "velp-keys-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  }
  ~PrivateTmux() { Tmux({"kill-server"}); }

  testing::RunResult Tmux(std::vector<std::string> args) {
    std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv);
  }

  // Starts the session "k" of 80x25 running `command` under the given terminal settings. The
  // pane shows "exit status N" when the command ends and closes a while later, so a server
  // left behind by a test that was killed goes away by itself.
  bool Start(const std::string& default_terminal, const std::vector<std::string>& command) {
    std::vector<std::string> args = {
        "start-server",
        ";",
        "set",
        "-g",
        "default-terminal",
        default_terminal,
        ";",
        "set",
        "-sg",
        "escape-time",
        "25",
        ";",
        "new-session",
        "-d",
        "-s",
        "k",
        "-x",
        "80",
        "-y",
        "25",
        "sh",
        "-c",
        "timeout --foreground 120 \"$@\"; echo \"exit status $?\"; sleep 30",
        "sh"};
    args.insert(args.end(), command.begin(), command.end());
    return Tmux(args).status == 0;
  }

  std::string Capture() { return Tmux({"capture-pane", "-p", "-t", "k"}).out; }

  // Waits until some line of the pane ends with `text` (tmux drops trailing blanks), at most
  // until `deadline`.
  bool WaitFor(const std::string& text, std::string* last, Clock::time_point deadline) {
    deadline = std::min(deadline, Clock::now() + std::chrono::seconds(5));
    for (;;) {
      *last = Capture();
      size_t start = 0;
      while (start < last->size()) {
        size_t end = last->find('\n', start);
        if (end == std::string::npos) end = last->size();
        std::string line = last->substr(start, end - start);
        line.erase(line.find_last_not_of(' ') + 1);
        if (line.ends_with(text)) return true;
        start = end + 1;
      }
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  std::string socket_;
};

struct TmuxKey {
  const char* tmux_name;
  const char* shown;  // what the key test shows for it
};

constexpr TmuxKey kKeys[] = {
    {"F1", "0 + 59  F1"},
    {"F2", "0 + 60  F2"},
    {"F3", "0 + 61  F3"},
    {"F4", "0 + 62  F4"},
    {"F5", "0 + 63  F5"},
    {"F6", "0 + 64  F6"},
    {"F7", "0 + 65  F7"},
    {"F8", "0 + 66  F8"},
    {"F9", "0 + 67  F9"},
    {"F10", "0 + 68  F10"},
    {"S-F1", "0 + 84  Shift+F1"},
    {"S-F2", "0 + 85  Shift+F2"},
    {"S-F3", "0 + 86  Shift+F3"},
    {"S-F4", "0 + 87  Shift+F4"},
    {"S-F5", "0 + 88  Shift+F5"},
    {"S-F6", "0 + 89  Shift+F6"},
    {"S-F7", "0 + 90  Shift+F7"},
    {"S-F8", "0 + 91  Shift+F8"},
    {"S-F9", "0 + 92  Shift+F9"},
    {"S-F10", "0 + 93  Shift+F10"},
    {"Up", "0 + 72  Up"},
    {"Down", "0 + 80  Down"},
    {"Left", "0 + 75  Left"},
    {"Home", "0 + 71  Home"},
    {"End", "0 + 79  End"},
    {"IC", "0 + 82  Insert"},
    {"PPage", "0 + 73  PgUp"},
    {"NPage", "0 + 81  PgDn"},
    {"Escape", "27  Esc"},
    {"Enter", "13  Enter"},
    {"a", "97  a"},
};

TEST(TmuxKeys, EveryKeyDecodesUnderEachTerminalType) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  std::vector<std::string> program = KeyTestCommand();
  struct TermCase {
    const char* name;
    const char* default_terminal;  // the pane's TERM as tmux sets it
    const char* term;              // TERM the program is run with instead, or nullptr
  };
  const TermCase cases[] = {
      {"screen", "screen", nullptr},
      {"screen-256color", "screen-256color", nullptr},
      {"tmux-256color", "tmux-256color", nullptr},
      {"xterm", "screen-256color", "xterm"},
      {"xterm-256color", "tmux-256color", "xterm-256color"},
      {"linux", "screen", "linux"},
  };
  for (const TermCase& c : cases) {
    SCOPED_TRACE(c.name);
    PrivateTmux tmux;
    std::vector<std::string> command = {"env"};
    if (c.term != nullptr) command.push_back(std::string("TERM=") + c.term);
    command.insert(command.end(), program.begin(), program.end());
    ASSERT_TRUE(tmux.Start(c.default_terminal, command));
    // One case may take this long; a terminal type whose keys do not arrive fails quickly.
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(15);
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor("Press keys to see their codes; Esc twice to end", &screen, deadline))
        << screen;
    int n = 0;
    for (const TmuxKey& k : kKeys) {
      SCOPED_TRACE(k.tmux_name);
      ASSERT_EQ(tmux.Tmux({"send-keys", "-t", "k", k.tmux_name}).status, 0);
      std::string expected = "Key " + std::to_string(++n) + ": " + k.shown;
      if (!tmux.WaitFor(expected, &screen, deadline)) {
        ADD_FAILURE() << "expected \"" << expected << "\" on\n" << screen;
        // Go on counting from what the screen shows, so one lost key fails alone.
        size_t at = screen.find("Key ");
        if (at != std::string::npos) n = std::atoi(screen.c_str() + at + 4);
      }
    }
    ASSERT_EQ(tmux.Tmux({"send-keys", "-t", "k", "Escape", "Escape"}).status, 0);
    EXPECT_TRUE(tmux.WaitFor("exit status 0", &screen, Clock::now() + std::chrono::seconds(5)))
        << screen;
  }
}

TEST(TmuxKeys, DescribesKeysInPcForm) {
  struct Case {
    std::string key;
    const char* shown;
  };
  const Case cases[] = {
      {std::string("\0;", 2), "0 + 59  F1"},
      {std::string("\0]", 2), "0 + 93  Shift+F10"},
      {std::string("\0S", 2), "0 + 83  Delete"},
      {std::string("\0\x85", 2), "0 + 133  ?"},
      {"\r", "13  Enter"},
      {"\x1b", "27  Esc"},
      {"\b", "8  Backspace"},
      {" ", "32  blank"},
      {"\x01", "1  Ctrl+A"},
      {"a", "97  a"},
      {"\x82", "130  \x82"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(sitetools::DescribeKey(c.key), c.shown);
  }
}

}  // namespace
}  // namespace velp
