// The station killed at every write of its money paths (tests/money_paths.h): a cash sale with
// tender, a table from the first item through send, guest check and payment, the drawer opening
// for no sale and for a new tape, a cash out and an overring, the corrections (F8, Esc, the new
// quantity), the tab screen's void, one more and split, the kitchen send and operator maintenance's
// save. Each run is stopped by strace at the Nth pwrite64 or fdatasync of the path, the station is
// started again on the same site, a sale is rung (after the path's own step: a tape opened for the
// drawer opening, the table sent again for the kitchen send), and one invariant function reads
// every file of the site. Each test prints how its points ended: where the path's lines are, what
// became of the cash out, which tape is current.
//
// VELP_KILL_POINTS=N tries at most N points of each path (all of them by default; a sanitized
// build tries a fixed sample of them unless N is given).
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shared/records/checkline_record.h"
#include "shared/records/journal_record.h"
#include "shared/records/operator_record.h"
#include "shared/records/status_record.h"
#include "tests/journal_invariant.h"
#include "tests/money_paths.h"
#include "tests/point_sample.h"
#include "tests/pos_test_site.h"
#include "tests/pty_harness.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

namespace fs = std::filesystem;
using R = CheckLineRecord;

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

// Food lines as the kitchen spool printed them: how often each description was printed, and
// how often on a ticket that says it is a repeat (a "REPRINT" heading before it). A ticket
// starts at the line of the station's name.
struct KitchenPrints {
  std::map<std::string, int> first;
  std::map<std::string, int> repeats;
};

KitchenPrints KitchenPrintsOf(const TestSite& site) {
  KitchenPrints out;
  const std::string spool = site.ReadFile("KITCHEN.SPL");
  bool repeat = false;
  bool heading = false;  // a REPRINT heading since the last ticket began
  size_t at = 0;
  while (at < spool.size()) {
    size_t end = spool.find('\n', at);
    if (end == std::string::npos) end = spool.size();
    std::string text;
    for (size_t i = at; i < end; ++i) {
      if (spool[i] == '\x1b') {
        ++i;  // a printer control: ESC and one byte
      } else if (static_cast<unsigned char>(spool[i]) >= ' ') {
        text += spool[i];
      }
    }
    at = end + 1;
    text = Trimmed(text);
    if (text.find("REPRINT") != std::string::npos) heading = true;
    if (text == site.setup().station_name) repeat = std::exchange(heading, false);
    // "NN Description", or a modifier's "   Description".
    const size_t digits = text.find_first_not_of(' ');
    const size_t after = text.find_first_not_of("0123456789", digits);
    if (after == std::string::npos) continue;
    std::string description;
    if (after > digits && text[after] == ' ') {
      description = text.substr(after + 1);
    } else if (after == digits && digits >= 3) {
      description = text.substr(digits);
    } else {
      continue;
    }
    ++(repeat ? out.repeats : out.first)[description];
  }
  return out;
}

int CountOf(const std::vector<std::string>& lines, const std::string& d) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), d));
}

}  // namespace

// The one invariant over a site after a stop and a restart: whole records; stat.dat within
// its tape, and past its count only unused records; every line shown before the stop billed
// exactly once (at the quantity shown, for the patron shown), and none shown voided or
// cancelled billed at all; no line on the tape twice; no open tab whose lines are also on the
// tape; no check number on two sales; no drawer opening without its record; no tape left that
// was never current; no stopped step left; no food line printed twice for the kitchen unless
// the ticket says it is a repeat, and once the table is sent again every food line printed and
// marked sent; every operator shown saved in a PASSWORD.DAT of whole records; and the
// journal's part (journal_invariant.h): every journal's chain and link as the library checks
// them, exactly one tender record for every closed check, a record for every drawer opening,
// every line shown voided or cancelled journaled so, every quantity changed journaled so.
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
      if (ext == ".JNL" || ext == ".torn") continue;  // journals: the journal's part below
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
  // A record past the count would become a line again once the tape's end runs through it.
  for (size_t r = static_cast<size_t>(count); r < tape.size(); ++r) {
    if (tape[r].bytes != CheckLineRecord::Initial().bytes) {
      bad.push_back(tape_name + " record " + std::to_string(r + 1) + ", past stat.dat's count " +
                    std::to_string(count) + ", holds " + Trimmed(tape[r].Text(R::kDescription)) +
                    " instead of the unused record");
      break;
    }
  }

  std::map<std::string, int> on_tape, in_tabs;           // records of each line, cancelled ones too
  std::map<std::string, int> billed;                     // the quantity billed: lines not cancelled
  std::map<std::string, std::set<std::string>> patrons;  // of the billed lines in the tabs
  std::map<std::string, int> unsent;                     // billed lines in the tabs not sent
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
    if (!IsCancelled(line)) billed[d] += line.Int(R::kQuantity);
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
      const CheckLineRecord& line = tab[static_cast<size_t>(r - 1)];
      const std::string d = Trimmed(line.Text(R::kDescription));
      ++in_tabs[d];
      if (IsCancelled(line)) continue;
      billed[d] += line.Int(R::kQuantity);
      patrons[d].insert(line.Text(R::kPatron));
      if (line.Text(R::kSent)[0] != 'P') ++unsent[d];
    }
  }

  for (const std::string& d : std::set<std::string>(run.shown.begin(), run.shown.end())) {
    if (CountOf(run.gone, d) > 0) continue;
    const auto quantity = run.quantity.find(d);
    const int want = quantity != run.quantity.end() ? quantity->second : CountOf(run.shown, d);
    // A change the screen has not shown yet may be on disk already.
    const auto changing = run.changing.find(d);
    const bool under_way = (CountOf(run.dropping, d) > 0 && billed[d] == 0) ||
                           (changing != run.changing.end() && billed[d] == changing->second);
    if (billed[d] != want && !under_way) {
      bad.push_back(d + " was shown before the stop" +
                    (quantity != run.quantity.end() ? " at quantity " + std::to_string(want) : "") +
                    " and is billed " + std::to_string(billed[d]) + " times");
    }
  }
  for (const std::string& d : run.gone) {
    if (billed[d] != 0) {
      bad.push_back(d + " was shown voided or cancelled and is billed " +
                    std::to_string(billed[d]) + " times");
    }
  }
  for (const std::string& d : std::set<std::string>(run.rung.begin(), run.rung.end())) {
    const int lines = CountOf(run.rung, d);
    const auto changing = run.changing.find(d);
    const int at_most = std::max(lines, changing != run.changing.end() ? changing->second : 0);
    if (on_tape[d] > lines)
      bad.push_back(d + " is on the tape " + std::to_string(on_tape[d]) + " times");
    if (billed[d] > at_most)
      bad.push_back(d + " is billed " + std::to_string(billed[d]) + " times, more than rung");
    if (on_tape[d] > 0 && in_tabs[d] > 0) bad.push_back(d + " is in an open tab and on the tape");
  }
  for (const auto& [d, patron] : run.patron) {
    if (patrons[d] != std::set<std::string>{patron}) {
      std::string found;
      for (const std::string& p : patrons[d]) found += " \"" + p + "\"";
      bad.push_back(d + " was shown given to patron " + patron + " and the tab gives it to" +
                    (found.empty() ? " nobody" : found));
    }
  }
  if (run.follow_up_rung && on_tape[kFollowUp] != 1) {
    bad.push_back("the sale after the restart is on the tape " +
                  std::to_string(on_tape[kFollowUp]) + " times");
  }
  for (const auto& [check, from] : sales) {
    if (from.size() > 1) bad.push_back("check number " + std::to_string(check) + " on two sales");
  }
  // A drawer opened for no sale has no record on the tape, only in the journal.
  for (const JournalRecord& kick : JournalRecordsOf(site, JournalKind::kDrawerKick)) {
    if (kick.Unsigned(JournalRecord::kDetail) == static_cast<uint16_t>(DrawerReason::kNoSale)) {
      ++openings_recorded;
    }
  }
  const long openings = static_cast<long>(site.ReadFile(TestSite::kDrawerSpool).size() / 4);
  if (openings > openings_recorded) {
    bad.push_back("the drawer opened " + std::to_string(openings) + " times for " +
                  std::to_string(openings_recorded) + " records");
  }

  const KitchenPrints kitchen = KitchenPrintsOf(site);
  for (const auto& [d, n] : kitchen.first) {
    if (CountOf(run.rung, d) > 0 && n > CountOf(run.rung, d)) {
      bad.push_back(d + " was printed for the kitchen " + std::to_string(n) +
                    " times, on tickets that do not say they repeat one");
    }
  }
  if (run.sent_again) {
    for (const std::string& d : run.food) {
      if (CountOf(run.shown, d) == 0) continue;
      const auto first = kitchen.first.find(d);
      const auto repeated = kitchen.repeats.find(d);
      if (first == kitchen.first.end() && repeated == kitchen.repeats.end()) {
        bad.push_back(d + " was sent and never printed for the kitchen");
      }
      if (unsent[d] > 0) bad.push_back(d + " was sent and is not marked sent in the tab");
    }
  }

  const std::string operators = site.ReadFile("PASSWORD.DAT");
  if (operators.size() % OperatorRecord::kSize != 0) {
    bad.push_back("PASSWORD.DAT is not whole records");
  }
  for (const auto& [number, name] : run.operators) {
    const size_t at = static_cast<size_t>(number - 1) * OperatorRecord::kSize;
    OperatorRecord op;
    if (at + OperatorRecord::kSize <= operators.size()) {
      std::copy_n(operators.begin() + static_cast<long>(at), OperatorRecord::kSize,
                  op.bytes.begin());
    }
    if (Trimmed(op.Text(OperatorRecord::kName)) != name) {
      bad.push_back("operator " + std::to_string(number) + " " + name +
                    " was shown saved and PASSWORD.DAT does not hold it");
    }
  }

  JournalExpectations journal{.gone = {run.gone.begin(), run.gone.end()}, .changed = {}};
  for (const auto& [d, quantity] : run.changing) journal.changed.insert(d);
  for (const std::string& b : JournalViolations(site, journal)) bad.push_back(b);
  return bad;
}

std::string EndOf(const TestSite& site, const PathRun& run, bool new_tape) {
  const std::string stat = site.ReadFile("stat.dat");
  StatusRecord status;
  std::copy_n(stat.begin(), std::min(stat.size(), StatusRecord::kSize), status.bytes.begin());
  const std::vector<CheckLineRecord> tape =
      RecordsOf(site.ReadFile("tapes/" + Trimmed(status.Text(StatusRecord::kTapeName))));
  const long count = std::min<long>(status.Int(StatusRecord::kRecordCount), tape.size());
  const std::set<std::string> rung(run.rung.begin(), run.rung.end());
  int on_tape = 0, in_tab = 0, cancelled = 0;
  std::map<std::string, int> quantity;
  std::vector<std::string> parts;
  for (long r = 2; r <= count; ++r) {
    const CheckLineRecord& line = tape[static_cast<size_t>(r - 1)];
    const std::string d = Trimmed(line.Text(R::kDescription));
    if (IsCashTransaction(line)) {
      parts.push_back(std::string(d == "Overring" ? "the overring" : "the cash out") +
                      (IsCancelled(line) ? " cancelled" : " on the tape"));
    } else if (rung.count(d)) {
      ++on_tape;
      if (IsCancelled(line)) ++cancelled;
      quantity[d] += IsCancelled(line) ? 0 : line.Int(R::kQuantity);
    }
  }
  const std::vector<CheckLineRecord> tab = RecordsOf(site.ReadFile("PROD/tab1.chk"));
  const long tab_end =
      tab.empty() ? 2 : std::min<long>(TabHeader(tab[0]).NextFree(), tab.size() + 1);
  for (long r = 2; r < tab_end; ++r) {
    const CheckLineRecord& line = tab[static_cast<size_t>(r - 1)];
    const std::string d = Trimmed(line.Text(R::kDescription));
    if (!rung.count(d)) continue;
    ++in_tab;
    if (IsCancelled(line)) ++cancelled;
    quantity[d] += IsCancelled(line) ? 0 : line.Int(R::kQuantity);
    if (line.Text(R::kPatron) != "1") parts.push_back(d + " for patron " + line.Text(R::kPatron));
  }
  if (!run.rung.empty()) {
    parts.insert(parts.begin(), std::to_string(on_tape) + " of " + std::to_string(run.rung.size()) +
                                    " lines on the tape, " + std::to_string(in_tab) +
                                    " in the tab");
    if (cancelled) parts.push_back(std::to_string(cancelled) + " of them voided or cancelled");
  }
  for (const auto& [d, changed] : run.changing) {
    if (quantity[d] > 0) parts.push_back(d + " at quantity " + std::to_string(quantity[d]));
  }
  if (!run.food.empty()) {
    const KitchenPrints kitchen = KitchenPrintsOf(site);
    int first = 0, repeats = 0;
    for (const std::string& d : run.food) {
      first += kitchen.first.count(d) ? kitchen.first.at(d) : 0;
      repeats += kitchen.repeats.count(d) ? kitchen.repeats.at(d) : 0;
    }
    parts.push_back(std::to_string(first) + " food lines printed" +
                    (repeats ? " and " + std::to_string(repeats) + " repeated" : ""));
  }
  for (const auto& [number, name] : run.saving) {
    const std::string operators = site.ReadFile("PASSWORD.DAT");
    const size_t at = static_cast<size_t>(number - 1) * OperatorRecord::kSize;
    OperatorRecord op;
    if (at + OperatorRecord::kSize <= operators.size()) {
      std::copy_n(operators.begin() + static_cast<long>(at), OperatorRecord::kSize,
                  op.bytes.begin());
    }
    parts.push_back("operator " + std::to_string(number) +
                    (Trimmed(op.Text(OperatorRecord::kName)) == name ? " saved" : " not saved"));
  }
  if (new_tape) parts.push_back("the new tape current");
  std::string end;
  for (const std::string& part : parts) end += (end.empty() ? "" : ", ") + part;
  return end.empty() ? "nothing written" : end;
}

namespace {

class KillStationTest : public ::testing::TestWithParam<std::string> {
 protected:
  // The path on `site` under strace, killed at the kill_at-th call of `syscall` (never for 0).
  // Returns the strace log.
  static std::string DriveTraced(const MoneyPath& path, const std::string& syscall, int kill_at,
                                 const TestSite& site, PathLog& log) {
    const std::string trace = site.Path("strace.log");
    {
      std::vector<std::string> prefix = {"strace", "-f", "-o", trace, "-e", "trace=" + syscall};
      if (kill_at > 0) {
        prefix.insert(prefix.end(),
                      {"-e", "inject=" + syscall + ":signal=KILL:when=" + std::to_string(kill_at)});
      }
      auto s = StartPathStation(site, prefix);
      Driver d(*s, log);
      s->WaitForText("Press any key");
      d.Type("x");
      d.SignOn();
      path.drive(d, site);
      d.Exit();
      // A kill of a child program leaves the station running, at its own screen.
      if (!d.alive()) s->SendFunctionKey(2, true);
      s->WaitExit();
      EXPECT_TRUE(kill_at > 0 || d.alive())
          << path.name << " did not run to its end, waiting for \"" << d.waiting_for() << "\":\n"
          << s->ScreenText();
    }
    const std::string text = site.ReadFile("strace.log");
    fs::remove(trace);
    return text;
  }

  // The path once to its end: how many calls of `syscall` it makes.
  static int CallsOf(const MoneyPath& path, const std::string& syscall) {
    auto site = MakePathSite(path);
    PathLog log;
    const std::string text = DriveTraced(path, syscall, 0, *site, log);
    int calls = 0;
    for (size_t at = 0; (at = text.find(syscall + "(", at)) != std::string::npos; ++at) ++calls;
    return calls;
  }

  void KillEveryPoint(const MoneyPath& path, const std::string& syscall) {
    const int calls = CallsOf(path, syscall);
    ASSERT_GT(calls, 0);
    const std::vector<int> points = testing::PointsToTry(calls, "VELP_KILL_POINTS");
    std::map<std::string, int> ends;
    int failed = 0;
    for (const int n : points) {
      SCOPED_TRACE(std::string(path.name) + ", killed at " + syscall + " " + std::to_string(n));
      auto site = MakePathSite(path);
      PathLog log;
      const bool killed = DriveTraced(path, syscall, n, *site, log).find("+++ killed by SIGKILL") !=
                          std::string::npos;
      // A kill stops the marks where it stops the run: every mark taken was shown before it.
      PathRun run = log.Before(SIZE_MAX);
      run.tapes = {TestSite::kTapeName};
      const bool new_tape = CurrentTape(*site) != TestSite::kTapeName;
      run.tapes.insert(CurrentTape(*site));
      std::string why;
      ASSERT_TRUE(RestartAfterStop(path, *site, run, &why)) << why;
      const std::vector<std::string> bad = Violations(*site, run);
      for (const std::string& b : bad) ADD_FAILURE() << b;
      if (!bad.empty()) ++failed;
      ++ends[std::string(!killed       ? "not killed: "
                         : bad.empty() ? ""
                                       : "BROKEN: ") +
             EndOf(*site, run, new_tape)];
    }
    std::cout << "[ kill ] " << path.name << ", " << syscall << ": " << points.size() << " of "
              << calls << " points tried";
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
  const MoneyPath* path = FindMoneyPath(path_name);
  ASSERT_NE(path, nullptr) << "no path " << path_name;
  KillEveryPoint(*path, syscall);
}

std::vector<std::string> KillRuns() {
  std::vector<std::string> runs;
  for (const MoneyPath& path : MoneyPaths()) {
    if (!path.killed_by_strace) continue;
    for (const char* syscall : {"pwrite64", "fdatasync"}) {
      runs.push_back(std::string(path.name) + "/" + syscall);
    }
  }
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Paths, KillStationTest, ::testing::ValuesIn(KillRuns()), PathTestName);

}  // namespace
}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM
