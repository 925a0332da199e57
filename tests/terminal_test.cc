// End-to-end tests of the pseudo-terminal harness and of the ncursesw terminal back end.
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/pty_harness.h"

namespace velp {
namespace {

using std::chrono::milliseconds;

std::string MakeTempDir() {
  char name[] = "/tmp/velp-term-XXXXXX";
  char* dir = mkdtemp(name);
  return dir == nullptr ? std::string() : std::string(dir);
}

TEST(PtyHarness, ShowsTextColoursAndKeepsStderrApart) {
  std::string dir = MakeTempDir();
  ASSERT_FALSE(dir.empty());
  PtySession s({"/bin/sh", "-c",
                "printf '\\033[2J\\033[3;5H\\033[5;31mRED\\033[0m \\342\\224\\200 %s %s %s' "
                "\"$TERM\" \"$VELP_PROBE\" \"$(pwd)\"; echo oops >&2; read x; exit 3"},
               dir, {"VELP_PROBE=probe"});
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("RED")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText(dir)) << s.ScreenText();
  EXPECT_EQ(s.Text(3, 5, 5), "RED ─");
  EXPECT_NE(s.Row(3).find("xterm-256color probe " + dir), std::string::npos) << s.Row(3);
  EXPECT_EQ(s.Row(1), std::string(80, ' '));
  PtyCell red = s.Cell(3, 5);
  EXPECT_EQ(red.text, "R");
  EXPECT_EQ(red.fg, 1);
  EXPECT_TRUE(red.blink);
  EXPECT_FALSE(red.bold);
  PtyCell plain = s.Cell(3, 8);
  EXPECT_EQ(plain.fg, -1);
  EXPECT_FALSE(plain.blink);

  s.SendText("go");
  s.SendEnter();
  EXPECT_EQ(s.WaitExit(), 3);
  EXPECT_EQ(s.Stderr(), "oops\n");
  EXPECT_EQ(s.Row(3).find("oops"), std::string::npos);
  rmdir(dir.c_str());
}

TEST(PtyHarness, BoundedWaitsOnAProgramThatDoesNothing) {
  PtySession s({"/bin/sleep", "30"});
  ASSERT_TRUE(s.started()) << s.error();
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(s.WaitForText("never shown", milliseconds(200)));
  EXPECT_EQ(s.WaitExit(milliseconds(200)), -1);
  EXPECT_TRUE(s.exited());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(PtyHarness, ReportsAProgramThatCannotStart) {
  PtySession s({"/nonexistent/velp-program"});
  ASSERT_TRUE(s.started());  // the fork worked; the exec did not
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
  ASSERT_TRUE(s.WaitForText("ready"));
  s.SendFunctionKey(5, true);  // ESC [ 1 5 ; 2 ~
  s.SendFunctionKey(1);        // ESC O P
  s.SendText("a");
  ASSERT_TRUE(s.WaitForText("done")) << s.ScreenText();
  EXPECT_NE(s.Row(1).find("1b5b31353b327e1b4f5061"), std::string::npos) << s.Row(1);
}

}  // namespace
}  // namespace velp

#endif  // VELP_HAVE_VTERM
