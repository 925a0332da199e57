// The kitchen send killed at every write, sync and directory sync it makes: table 1
// holds Fries and Soup, unsent; Enter sends them under strace, which kills the station at the
// Nth call; the station is started again (which settles a stopped send), and Enter is pressed
// on the table once more. Then the kitchen spool must hold each food line on one ticket, or on
// one ticket and again under the REPRINT heading, never twice unannounced and never not at
// all, each line marked sent and no stopped send left. Each test prints how its points ended.
// Removals are no kill points: the faketime wrapper's own unlinks would be hit and leave its
// semaphores behind; a kill before the record goes leaves what a kill at the marks' sync does.
//
// VELP_KILL_POINTS=N tries at most N points of each path (all of them by default).
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shared/records/checkline_record.h"
#include "tests/pos_entry_site.h"
#include "tests/pos_station_session.h"
#include "tests/pos_tabs_fixture.h"
#include "tests/pos_test_site.h"
#include "tests/pty_harness.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

namespace fs = std::filesystem;
using R = CheckLineRecord;

constexpr char kClock[] = "@2026-12-23 19:45:00";
const std::vector<std::string> kFood = {"Fries", "Soup"};

std::unique_ptr<TestSite> MakeSite() {
  auto site = std::make_unique<TestSite>();
  WriteEntryProducts(*site);
  site->WriteTables(
      {{5, 10, ' '}, {5, 20, ' '}, {8, 10, ' '}, {8, 20, ' '}, {11, 10, ' '}, {11, 20, ' '}});
  CheckLineRecord header = CheckLineRecord::EmptyTabHeader();
  header.SetInt(R::kOperator, 3);
  header.SetInt(R::kProductPage, 4);
  testing::WriteRecords<R>(site->Path("PROD/tab1.chk"),
                           {header, MakeTabLine({.description = kFood[0], .line_class = "f"}),
                            MakeTabLine({.description = kFood[1], .line_class = "F"})});
  return site;
}

// How often each food line stands on the spool: on a ticket of its own, and under the repeat
// heading. A ticket starts with a blank line and the Station Name; a repeated one has the
// heading just before it.
struct Printed {
  std::map<std::string, int> once, repeated;
};

Printed PrintedOn(const std::string& spool, const std::string& station) {
  const std::string start = " \r\n" + station + "\r\n";
  std::vector<size_t> starts;
  for (size_t at = 0; (at = spool.find(start, at)) != std::string::npos; at += start.size()) {
    starts.push_back(at);
  }
  Printed p;
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t from = starts[k];
    const size_t to = k + 1 < starts.size() ? starts[k + 1] : spool.size();
    const size_t before = k > 0 ? std::max(starts[k - 1], from >= 64 ? from - 64 : 0) : 0;
    const bool repeat = spool.substr(before, from - before)
                            .find(
                                "\x1b"
                                "4REPRINT\r\n") != std::string::npos;
    const std::string ticket = spool.substr(from, to - from);
    for (const std::string& d : kFood) {
      const std::string line = " 1 " + d + std::string(20 - d.size(), ' ') + "\r\n";
      for (size_t at = 0; (at = ticket.find(line, at)) != std::string::npos; at += line.size()) {
        ++(repeat ? p.repeated : p.once)[d];
      }
    }
  }
  return p;
}

// The invariant: each food line printed once, or once and again under the heading; marked
// sent; no stopped send left beside the tab.
std::vector<std::string> Violations(const TestSite& site) {
  std::vector<std::string> bad;
  const Printed p = PrintedOn(site.ReadFile("KITCHEN.SPL"), site.setup().station_name);
  const std::string tab = site.ReadFile("PROD/tab1.chk");
  for (size_t i = 0; i < kFood.size(); ++i) {
    const std::string& d = kFood[i];
    const int once = p.once.count(d) ? p.once.at(d) : 0;
    const int repeated = p.repeated.count(d) ? p.repeated.at(d) : 0;
    if (once > 1) bad.push_back(d + " is on " + std::to_string(once) + " tickets unannounced");
    if (repeated > 1) bad.push_back(d + " is repeated " + std::to_string(repeated) + " times");
    if (once + repeated == 0) bad.push_back(d + " never reached the kitchen");
    const R line = testing::RecordAt<R>(tab, static_cast<long>(i + 2));
    if (line.Text(R::kSent)[0] != 'P') bad.push_back(d + " is not marked sent");
  }
  for (const auto& entry : fs::directory_iterator(site.Path("PROD"))) {
    if (entry.path().extension() == ".tkt") bad.push_back("a stopped send was left");
  }
  return bad;
}

// Keys into a station that may be killed at any moment: once a wait fails, nothing more.
class Steps {
 public:
  explicit Steps(PtySession& s) : s_(s) {}
  bool alive() const { return alive_; }
  void Shows(const std::string& text) {
    if (alive_) alive_ = s_.WaitForText(text, PtySession::Duration(3000));
  }
  void Then(const std::function<void()>& keys) {
    if (alive_) keys();
  }
  // Signs operator 3 on, selects table 1 and presses Enter there; the send is done once the
  // main screen is back.
  void SignOnAndSend() {
    Shows("Please enter Operator Number");
    Then([&] {
      s_.SendText("3");
      s_.SendEnter();
    });
    Shows("Enter your password:");
    Then([&] {
      s_.SendText("abc");
      s_.SendEnter();
    });
    Shows("PASSWORD ");
    Then([&] { s_.SendText("k"); });
    Shows("HOME PAGE");
    Then([&] { s_.SendFunctionKey(10); });
    Shows("Enter Tab Number");
    Then([&] {
      s_.SendText("1");
      s_.SendEnter();
    });
    Shows("Adding to Tab");
    Then([&] { s_.SendEnter(); });
    if (alive_)
      alive_ =
          s_.WaitUntil([&] { return s_.ScreenText().find("Adding to Tab") == std::string::npos; },
                       PtySession::Duration(3000));
    Shows("HOME PAGE");
    Then([&] { s_.SendFunctionKey(2, true); });
    if (alive_) s_.WaitExit();
  }

 private:
  PtySession& s_;
  bool alive_ = true;
};

class KillTicketTest : public ::testing::TestWithParam<std::string> {
 protected:
  // The send on `site` under strace, killed at the kill_at-th call of `syscall` (never for 0).
  // Returns the strace log.
  static std::string SendTraced(const TestSite& site, const std::string& syscall, int kill_at) {
    const std::string log = site.Path("strace.log");
    std::vector<std::string> argv = {"strace", "-f", "-o", log, "-e", "trace=" + syscall};
    if (kill_at > 0) {
      argv.insert(argv.end(),
                  {"-e", "inject=" + syscall + ":signal=KILL:when=" + std::to_string(kill_at)});
    }
    std::vector<std::string> env = {"TZ=UTC", "VELP_DEVICE_TIMEOUT=2"};
    const char* given = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (given ? std::string(given) + ":" : "") +
                  "verify_asan_link_order=0");
    argv.insert(argv.end(),
                {"faketime", "-f", kClock, std::string(VELP_BIN_DIR) + "/velparse", "velppos"});
    {
      PtySession s(argv, PtyOptions{.working_dir = site.dir(), .env = env});
      s.WaitForText("Press any key");
      s.SendText("x");
      Steps steps(s);
      steps.SignOnAndSend();
      EXPECT_TRUE(kill_at > 0 || steps.alive()) << s.ScreenText();
      s.WaitExit();
    }
    const std::string text = site.ReadFile("strace.log");
    fs::remove(log);
    return text;
  }
};

TEST_P(KillTicketTest, EveryFoodLineReachesTheKitchenOnceOrIsAnnouncedAsARepeat) {
  const std::string syscall = GetParam();
  int calls = 0;
  {
    auto site = MakeSite();
    const std::string text = SendTraced(*site, syscall, 0);
    for (size_t at = 0; (at = text.find(syscall + "(", at)) != std::string::npos; ++at) ++calls;
    ASSERT_TRUE(Violations(*site).empty()) << "the send without a kill";
  }
  ASSERT_GT(calls, 0);
  int points = calls;
  if (const char* cap = std::getenv("VELP_KILL_POINTS"); cap && std::atoi(cap) > 0) {
    points = std::min(points, std::atoi(cap));
  }
  std::map<std::string, int> ends;
  int failed = 0;
  for (int n = 1; n <= points; ++n) {
    SCOPED_TRACE("killed at " + syscall + " " + std::to_string(n));
    auto site = MakeSite();
    const bool killed =
        SendTraced(*site, syscall, n).find("+++ killed by SIGKILL") != std::string::npos;
    const bool stopped = fs::exists(site->Path("PROD/tab1.chk.tkt"));
    const Printed before = PrintedOn(site->ReadFile("KITCHEN.SPL"), site->setup().station_name);
    {
      auto s =
          StartStation(*site, {.env = {"TZ=UTC", "VELP_DEVICE_TIMEOUT=2"}, .faketime = kClock});
      Steps steps(*s);
      steps.SignOnAndSend();
      ASSERT_TRUE(steps.alive()) << s->ScreenText() << "\n" << s->Stderr();
    }
    const std::vector<std::string> bad = Violations(*site);
    for (const std::string& b : bad) ADD_FAILURE() << b;
    if (!bad.empty()) ++failed;
    const Printed after = PrintedOn(site->ReadFile("KITCHEN.SPL"), site->setup().station_name);
    std::string end = !killed ? "not killed" : stopped ? "a stopped send" : "no stopped send";
    end += before.once.empty() ? ", nothing printed" : ", printed";
    end += after.repeated.empty() ? "" : ", repeated at the restart";
    ++ends[(bad.empty() ? "" : "BROKEN: ") + end];
  }
  std::cout << "[ kill ] kitchen send, " << syscall << ": " << points << " of " << calls
            << " points tried";
  for (const auto& [end, n] : ends) std::cout << "; " << n << " ended with " << end;
  std::cout << "\n";
  EXPECT_EQ(failed, 0);
}

INSTANTIATE_TEST_SUITE_P(Send, KillTicketTest, ::testing::Values("pwrite64", "fdatasync", "fsync"));

}  // namespace
}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM
