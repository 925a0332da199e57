// The station killed at every write of its money paths: a cash sale with tender, a table from
// the first item through send, guest check and payment, the drawer opening and a cash out. Each
// run is stopped by strace at the Nth pwrite64 or fdatasync of the path, the station is started
// again on the same site, a sale is rung (and for the drawer opening a tape opened), and one
// invariant function reads every file of the site. Each test prints how its points ended: where
// the path's lines are, what became of the cash out, which tape is current.
//
// VELP_KILL_POINTS=N tries at most N points of each path (all of them by default).
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "shared/records/checkline_record.h"
#include "shared/records/status_record.h"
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
constexpr char kFollowUp[] = "Water";  // the sale rung after the restart

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::vector<CheckLineRecord> RecordsOf(const std::string& bytes) {
  std::vector<CheckLineRecord> out(bytes.size() / R::kSize);
  for (size_t i = 0; i < out.size(); ++i) {
    std::copy_n(bytes.begin() + static_cast<long>(i * R::kSize), R::kSize, out[i].bytes.begin());
  }
  return out;
}

bool IsCashTransaction(const CheckLineRecord& r) {
  const std::string d = Trimmed(r.Text(R::kDescription));
  return d == "Cash Out Drawer" || d == "Overring";
}

// A line of a sale: neither a tape-opening record nor a cash transaction.
bool IsSaleLine(const CheckLineRecord& r) {
  return r.Text(R::kLineClass) != "P" && !IsCashTransaction(r);
}

// What a run saw, for the invariant.
struct PathRun {
  std::vector<std::string> rung;   // each line the path rings (every description once)
  std::vector<std::string> shown;  // those the screen showed before the kill
  std::set<std::string> tapes;     // the tapes stat.dat named at some time, and those before
  bool follow_up_rung = false;     // the sale after the restart was shown
};

// The one invariant over a site after a kill and a restart: whole records; stat.dat within
// its tape; every line shown before the kill on disk exactly once; no line on the tape twice;
// no open tab whose lines are also on the tape; no check number on two sales; no drawer
// opening without its record; no tape left that was never current; no stopped step left.
// Every write of the tape and stat.dat in these paths is the register tape owner's
// (RegisterTape, with the payment's redo record below it), so this is what its rules promise.
std::vector<std::string> Violations(const TestSite& site, const PathRun& run) {
  std::vector<std::string> bad;
  const std::string stat = site.ReadFile("stat.dat");
  if (stat.size() != StatusRecord::kSize) return {"stat.dat is not one whole record"};
  StatusRecord status;
  std::copy_n(stat.begin(), StatusRecord::kSize, status.bytes.begin());
  const std::string tape_name = Trimmed(status.Text(StatusRecord::kTapeName));

  for (const char* dir : {"tapes", "PROD"}) {
    for (const auto& entry : fs::directory_iterator(site.Path(dir))) {
      const std::string name = entry.path().filename().string();
      const fs::path ext = entry.path().extension();
      if (ext == ".redo" || ext == ".pay" || ext == ".tkt") {
        bad.push_back(name + ": a stopped step was left after the restart");
      } else if (fs::file_size(entry.path()) % R::kSize != 0) {
        bad.push_back(name + " is not whole records");
      }
      if (std::string(dir) == "tapes" && !run.tapes.count(name)) {
        bad.push_back(name + ": a tape that was never current was left");
      }
    }
  }
  const std::vector<CheckLineRecord> tape = RecordsOf(site.ReadFile("tapes/" + tape_name));
  const long count = status.Int(StatusRecord::kRecordCount);
  if (count < 1 || count > static_cast<long>(tape.size())) {
    bad.push_back("stat.dat counts " + std::to_string(count) + " records of a tape of " +
                  std::to_string(tape.size()));
    return bad;
  }
  if (!IsTapeOpening(tape[0])) {
    bad.push_back(tape_name + " opens without its tape-opening record");
  }

  std::map<std::string, int> on_tape, in_tabs;
  std::map<int, std::set<std::string>> sales;  // check number -> where its lines came from
  long openings_recorded = 0;
  for (long r = 2; r <= count; ++r) {
    const CheckLineRecord& line = tape[static_cast<size_t>(r - 1)];
    const std::string d = Trimmed(line.Text(R::kDescription));
    if (IsCashTransaction(line)) {
      if (!IsCancelled(line)) ++openings_recorded;
      continue;
    }
    if (!IsSaleLine(line)) continue;
    ++on_tape[d];
    const int check = line.Int(R::kCheckNumber);
    sales[check].insert(d == kFollowUp ? "the sale after the restart" : "the path's sale");
  }
  openings_recorded += static_cast<long>(sales.size());
  for (const auto& entry : fs::directory_iterator(site.Path("PROD"))) {
    if (entry.path().extension() != ".chk") continue;
    const std::vector<CheckLineRecord> tab = RecordsOf(testing::ReadFileBytes(entry.path()));
    if (tab.empty()) continue;
    const long next_free = std::min<long>(TabHeader(tab[0]).NextFree(), tab.size() + 1);
    for (long r = 2; r < next_free; ++r) {
      ++in_tabs[Trimmed(tab[static_cast<size_t>(r - 1)].Text(R::kDescription))];
    }
  }

  for (const std::string& d : run.shown) {
    const int n = on_tape[d] + in_tabs[d];
    if (n != 1)
      bad.push_back(d + " was shown before the kill and is on disk " + std::to_string(n) +
                    " times");
  }
  for (const std::string& d : run.rung) {
    if (on_tape[d] > 1)
      bad.push_back(d + " is on the tape " + std::to_string(on_tape[d]) + " times");
    if (on_tape[d] > 0 && in_tabs[d] > 0) bad.push_back(d + " is in an open tab and on the tape");
  }
  if (run.follow_up_rung && on_tape[kFollowUp] != 1) {
    bad.push_back("the sale after the restart is on the tape " +
                  std::to_string(on_tape[kFollowUp]) + " times");
  }
  for (const auto& [check, from] : sales) {
    if (from.size() > 1) bad.push_back("check number " + std::to_string(check) + " on two sales");
  }
  const long openings = static_cast<long>(site.ReadFile(TestSite::kDrawerSpool).size() / 4);
  if (openings > openings_recorded) {
    bad.push_back("the drawer opened " + std::to_string(openings) + " times for " +
                  std::to_string(openings_recorded) + " records");
  }
  return bad;
}

// How a run ended, for the report: where the path's lines are, what became of a cash out, and
// which tape the kill left current.
std::string EndOf(const TestSite& site, const PathRun& run, bool new_tape) {
  const std::string stat = site.ReadFile("stat.dat");
  StatusRecord status;
  std::copy_n(stat.begin(), std::min(stat.size(), StatusRecord::kSize), status.bytes.begin());
  const std::vector<CheckLineRecord> tape =
      RecordsOf(site.ReadFile("tapes/" + Trimmed(status.Text(StatusRecord::kTapeName))));
  const long count = std::min<long>(status.Int(StatusRecord::kRecordCount), tape.size());
  const std::set<std::string> rung(run.rung.begin(), run.rung.end());
  int on_tape = 0, in_tab = 0, recorded = 0, cancelled = 0;
  for (long r = 2; r <= count; ++r) {
    const CheckLineRecord& line = tape[static_cast<size_t>(r - 1)];
    if (IsCashTransaction(line)) {
      ++(IsCancelled(line) ? cancelled : recorded);
    } else if (rung.count(Trimmed(line.Text(R::kDescription)))) {
      ++on_tape;
    }
  }
  const std::vector<CheckLineRecord> tab = RecordsOf(site.ReadFile("PROD/tab1.chk"));
  const long tab_end =
      tab.empty() ? 2 : std::min<long>(TabHeader(tab[0]).NextFree(), tab.size() + 1);
  for (long r = 2; r < tab_end; ++r) {
    if (rung.count(Trimmed(tab[static_cast<size_t>(r - 1)].Text(R::kDescription)))) ++in_tab;
  }
  std::string end;
  if (!run.rung.empty()) {
    end = std::to_string(on_tape) + " of " + std::to_string(run.rung.size()) +
          " lines on the tape, " + std::to_string(in_tab) + " in the tab";
  }
  if (recorded) end += "the cash out on the tape";
  if (cancelled) end += "the cash out cancelled";
  if (new_tape) end += "the new tape current";
  return end.empty() ? "nothing written" : end;
}

// Keys typed into a station that may be killed at any moment: once a wait fails the station
// has ended (or hangs), and every later step does nothing.
class Driver {
 public:
  explicit Driver(PtySession& s) : s_(s) {}
  bool alive() const { return alive_; }
  // The text the last wait looked for.
  const std::string& waiting_for() const { return waiting_for_; }
  Driver& Type(const std::string& text) {
    if (alive_) s_.SendText(text);
    return *this;
  }
  Driver& Fn(int n, bool shift = false) {
    if (alive_) s_.SendFunctionKey(n, shift);
    return *this;
  }
  Driver& Enter() {
    if (alive_) s_.SendEnter();
    return *this;
  }
  Driver& Esc() {
    if (alive_) s_.SendEsc();
    return *this;
  }
  bool Until(const std::function<bool()>& done) {
    if (alive_) alive_ = s_.WaitUntil(done, PtySession::Duration(3000));
    return alive_;
  }
  // Waits until the screen stands still: a confirmation reads only keys typed once it asks.
  void Quiet() {
    if (alive_) alive_ = s_.WaitForQuiet();
  }
  bool Shows(int row, int col, const std::string& text) {
    if (alive_) waiting_for_ = text;
    return Until([&] { return s_.Text(row, col, static_cast<int>(text.size())) == text; });
  }
  bool ShowsAnywhere(const std::string& text) {
    if (alive_) waiting_for_ = text;
    return Until([&] { return s_.ScreenText().find(text) != std::string::npos; });
  }
  // Rings the item of `key`; the line counts as shown once the line list's last row has it.
  void Ring(const std::string& key, const std::string& description, PathRun& run) {
    run.rung.push_back(description);
    Type(key);
    if (Shows(8, 10, description)) run.shown.push_back(description);
  }
  bool SignOn() {
    if (!ShowsAnywhere("Please enter Operator Number")) return false;
    Type("3").Enter();  // ALICE, of the highest level
    if (!ShowsAnywhere("Enter your password:")) return false;
    Type("abc").Enter();
    if (!ShowsAnywhere("PASSWORD ")) return false;
    Type("k");
    return Shows(2, 71, " 3");
  }
  // Shift+F2 ends the station.
  void Exit() {
    Fn(2, true);
    if (alive_) s_.WaitExit();
  }

 private:
  PtySession& s_;
  bool alive_ = true;
  std::string waiting_for_;
};

StatusRecord StatusOf(const TestSite& site) {
  StatusRecord status;
  const std::string bytes = site.ReadFile("stat.dat");
  std::copy_n(bytes.begin(), std::min(bytes.size(), StatusRecord::kSize), status.bytes.begin());
  return status;
}

std::string CurrentTape(const TestSite& site) {
  return Trimmed(StatusOf(site).Text(StatusRecord::kTapeName));
}

// A cash sale: tender, change shown, Esc.
void CashSale(Driver& d, const std::vector<std::pair<std::string, std::string>>& items,
              PathRun& run) {
  for (const auto& [key, description] : items) d.Ring(key, description, run);
  d.Enter();
  d.Type("50").Enter();
  d.Shows(15, 64, ".");
  d.Esc();
  d.ShowsAnywhere("HOME PAGE");
}

// F9 then option 1: the drawer opening, accepted.
void OpenDrawer(Driver& d, const TestSite& site) {
  const std::string before = CurrentTape(site);
  d.Fn(9).Type("1");
  d.Shows(15, 70, ".TAP");
  d.Type("y");
  d.Until([&] { return CurrentTape(site) != before; });
}

struct KillPath {
  const char* name;
  std::function<void(Driver&, const TestSite&, PathRun&)> drive;
  bool opens_a_tape_after_the_restart;
};

const KillPath kPaths[] = {
    {"cash sale",
     [](Driver& d, const TestSite&, PathRun& run) {
       CashSale(d, {{"a", "Pint"}, {"b", "Beer"}, {"c", "Chips"}}, run);
     },
     false},
    {"table",
     [](Driver& d, const TestSite& site, PathRun& run) {
       d.Fn(10);
       d.ShowsAnywhere("Enter Tab Number");
       d.Type("1").Enter();
       d.ShowsAnywhere("Adding to Tab");
       for (const auto& [key, description] : std::vector<std::pair<std::string, std::string>>{
                {"a", "Pint"}, {"b", "Beer"}, {"c", "Chips"}}) {
         d.Ring(key, description, run);
       }
       d.Enter();  // the send
       d.Until([&] { return !site.ReadFile("KITCHEN.SPL").empty(); });
       d.ShowsAnywhere("HOME PAGE");
       d.Fn(6);
       d.ShowsAnywhere("OPEN TAB");
       d.Type("P");
       d.Until([&] { return !site.ReadFile("CHECK.SPL").empty(); });
       d.ShowsAnywhere("HOME PAGE");
       d.Fn(6);
       d.ShowsAnywhere("OPEN TAB");
       d.Enter();
       d.ShowsAnywhere("CASH");
       d.Enter();
       d.ShowsAnywhere("Check closed and paid");
       d.Esc();
       d.ShowsAnywhere("HOME PAGE");
     },
     false},
    {"drawer opening", [](Driver& d, const TestSite& site, PathRun&) { OpenDrawer(d, site); },
     true},
    {"cash out",
     [](Driver& d, const TestSite& site, PathRun&) {
       d.Fn(9).Type("3");
       d.Type("20").Enter();
       d.Type("float").Enter();
       d.Quiet();
       d.Type("y");
       d.Until([&] { return StatusOf(site).Int(StatusRecord::kRecordCount) == 2; });
       d.ShowsAnywhere("HOME PAGE");
     },
     false},
};

// The station on `site` under strace: with `kill_at` > 0 it is killed at the kill_at-th call
// of `syscall`; the calls it made go to `log`.
std::unique_ptr<PtySession> StartTraced(const TestSite& site, const std::string& syscall,
                                        int kill_at, const std::string& log) {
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
  auto s = std::make_unique<PtySession>(argv, PtyOptions{.working_dir = site.dir(), .env = env});
  return s;
}

class KillStationTest : public ::testing::TestWithParam<std::string> {
 protected:
  // A fresh site: the entry products, six free tables, the tab windows.
  static std::unique_ptr<TestSite> MakeSite() {
    auto site = std::make_unique<TestSite>();
    WriteEntryProducts(*site);
    site->WriteTables(
        {{5, 10, ' '}, {5, 20, ' '}, {8, 10, ' '}, {8, 20, ' '}, {11, 10, ' '}, {11, 20, ' '}});
    testing::WriteFileBytes(site->Path("posbar.lib"), site->ReadFile("posbar.lib") + kTabWindows);
    testing::WriteFileBytes(site->Path("TABHELP.SCR"), site->ReadFile("help1.scr"));
    // The day's tape opens with its tape-opening record, as every tape a drawer opening makes.
    const std::string tape = site->Path(std::string("tapes/") + TestSite::kTapeName);
    std::vector<CheckLineRecord> records = RecordsOf(testing::ReadFileBytes(tape));
    records[0].SetText(R::kLineClass, "P");
    records[0].SetText(R::kLineCode, "98");
    testing::WriteRecords(tape, records);
    return site;
  }

  // The path on `site` under strace, killed at the kill_at-th call of `syscall` (never for 0).
  // Returns the strace log.
  static std::string DriveTraced(const KillPath& path, const std::string& syscall, int kill_at,
                                 const TestSite& site, PathRun& run) {
    const std::string log = site.Path("strace.log");
    {
      auto s = StartTraced(site, syscall, kill_at, log);
      Driver d(*s);
      s->WaitForText("Press any key");
      d.Type("x");
      d.SignOn();
      path.drive(d, site, run);
      d.Exit();
      s->WaitExit();
      EXPECT_TRUE(kill_at > 0 || d.alive())
          << path.name << " did not run to its end, waiting for \"" << d.waiting_for() << "\":\n"
          << s->ScreenText();
    }
    const std::string text = site.ReadFile("strace.log");
    fs::remove(log);
    return text;
  }

  // The path once to its end: how many calls of `syscall` it makes.
  static int CallsOf(const KillPath& path, const std::string& syscall) {
    auto site = MakeSite();
    PathRun run;
    const std::string text = DriveTraced(path, syscall, 0, *site, run);
    int calls = 0;
    for (size_t at = 0; (at = text.find(syscall + "(", at)) != std::string::npos; ++at) ++calls;
    return calls;
  }

  void KillEveryPoint(const KillPath& path, const std::string& syscall) {
    const int calls = CallsOf(path, syscall);
    ASSERT_GT(calls, 0);
    int points = calls;
    if (const char* cap = std::getenv("VELP_KILL_POINTS"); cap && std::atoi(cap) > 0) {
      points = std::min(points, std::atoi(cap));
    }
    std::map<std::string, int> ends;
    int failed = 0;
    for (int n = 1; n <= points; ++n) {
      SCOPED_TRACE(std::string(path.name) + ", killed at " + syscall + " " + std::to_string(n));
      auto site = MakeSite();
      PathRun run;
      run.tapes = {TestSite::kTapeName};
      const bool killed = DriveTraced(path, syscall, n, *site, run).find("+++ killed by SIGKILL") !=
                          std::string::npos;
      const bool new_tape = CurrentTape(*site) != TestSite::kTapeName;
      run.tapes.insert(CurrentTape(*site));
      {
        auto s =
            StartStation(*site, {.env = {"TZ=UTC", "VELP_DEVICE_TIMEOUT=2"}, .faketime = kClock});
        Driver d(*s);
        ASSERT_TRUE(d.SignOn()) << s->ScreenText() << "\n" << s->Stderr();
        if (path.opens_a_tape_after_the_restart) OpenDrawer(d, *site);
        PathRun follow;
        CashSale(d, {{"g", kFollowUp}}, follow);
        run.follow_up_rung = !follow.shown.empty();
        d.Exit();
        ASSERT_TRUE(d.alive()) << s->ScreenText() << "\n" << s->Stderr();
      }
      run.tapes.insert(CurrentTape(*site));
      const std::vector<std::string> bad = Violations(*site, run);
      for (const std::string& b : bad) ADD_FAILURE() << b;
      if (!bad.empty()) ++failed;
      ++ends[std::string(!killed       ? "not killed: "
                         : bad.empty() ? ""
                                       : "BROKEN: ") +
             EndOf(*site, run, new_tape)];
    }
    std::cout << "[ kill ] " << path.name << ", " << syscall << ": " << points << " of " << calls
              << " points tried";
    for (const auto& [end, n] : ends) std::cout << "; " << n << " ended with " << end;
    std::cout << "\n";
    EXPECT_EQ(failed, 0);
  }
};

TEST_P(KillStationTest, EveryPointOfThePathLeavesTheMoneySound) {
  const auto [path_name, syscall] = [&] {
    const std::string p = GetParam();
    const size_t bar = p.find('/');
    return std::pair{p.substr(0, bar), p.substr(bar + 1)};
  }();
  for (const KillPath& path : kPaths) {
    if (path.name == path_name) return KillEveryPoint(path, syscall);
  }
  FAIL() << "no path " << path_name;
}

std::string ParamName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name;
  for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Paths, KillStationTest,
                         ::testing::Values("cash sale/pwrite64", "cash sale/fdatasync",
                                           "table/pwrite64", "table/fdatasync",
                                           "drawer opening/pwrite64", "drawer opening/fdatasync",
                                           "cash out/pwrite64", "cash out/fdatasync"),
                         ParamName);

}  // namespace
}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM
