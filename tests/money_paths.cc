#ifdef VELP_HAVE_VTERM
#include "tests/money_paths.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>

#include "shared/records/checkline_record.h"
#include "shared/records/status_record.h"
#include "tests/journal_invariant.h"
#include "tests/pos_entry_site.h"
#include "tests/pos_station_session.h"
#include "tests/pos_tabs_fixture.h"
#include "tests/test_util.h"

namespace velp::pos_test {

using R = CheckLineRecord;

PathRun PathLog::Before(size_t until) const {
  PathRun run;
  run.rung = rung;
  run.food = food;
  run.dropping = dropping;
  run.changing = changing;
  run.saving = saving;
  for (const velp::pos_test::Mark& m : marks) {
    if (m.at >= until) continue;
    switch (m.kind) {
      case Mark::kShown: run.shown.push_back(m.line); break;
      case Mark::kGone: run.gone.push_back(m.line); break;
      case Mark::kQuantity: run.quantity[m.line] = std::atoi(m.value.c_str()); break;
      case Mark::kPatron: run.patron[m.line] = m.value; break;
      case Mark::kOperator: run.operators[std::atoi(m.line.c_str())] = m.value; break;
    }
  }
  return run;
}

Driver::Driver(PtySession& s, PathLog& log, std::function<size_t()> where)
    : s_(s), log_(log), where_(std::move(where)) {}

Driver& Driver::Type(const std::string& text) {
  if (alive_) s_.SendText(text);
  return *this;
}

Driver& Driver::Fn(int n, bool shift) {
  if (alive_) s_.SendFunctionKey(n, shift);
  return *this;
}

Driver& Driver::Enter() {
  if (alive_) s_.SendEnter();
  return *this;
}

Driver& Driver::Esc() {
  if (alive_) s_.SendEsc();
  return *this;
}

bool Driver::Until(const std::function<bool()>& done) {
  if (!alive_) return false;
  bool gone = false;
  alive_ = s_.WaitUntil([&] { return done() || (gone_ && (gone = gone_())); },
                        PtySession::Duration(10000)) &&
           !gone;
  return alive_;
}

void Driver::Quiet() {
  if (alive_) alive_ = s_.WaitForQuiet();
}

bool Driver::Shows(int row, int col, const std::string& text) {
  if (alive_) {
    waiting_for_ = text;
    waiting_row_ = row;
    waiting_col_ = col;
  }
  return Until([&] { return s_.Text(row, col, static_cast<int>(text.size())) == text; });
}

bool Driver::ShowsAnywhere(const std::string& text) {
  if (alive_) {
    waiting_for_ = text;
    waiting_row_ = 0;
  }
  return Until([&] { return s_.ScreenText().find(text) != std::string::npos; });
}

void Driver::Ring(const std::string& key, const std::string& description) {
  log_.rung.push_back(description);
  Type(key);
  if (Shows(8, 10, description)) Mark(Mark::kShown, description);
}

void Driver::Food(const std::vector<std::string>& lines) {
  log_.food.insert(log_.food.end(), lines.begin(), lines.end());
}

void Driver::Dropping(const std::string& line) { log_.dropping.push_back(line); }

void Driver::Changing(const std::string& line, int quantity) { log_.changing[line] = quantity; }

void Driver::Saving(int number, const std::string& name) { log_.saving[number] = name; }

void Driver::Mark(Mark::Kind kind, const std::string& line, const std::string& value) {
  if (!alive_) return;
  size_t at = 0;
  if (where_) {
    // Until the log stands still: the write that showed it is in the log by then.
    for (int i = 0; i < 50; ++i) {
      at = where_();
      s_.Pump(PtySession::Duration(20));
      if (where_() == at) break;
    }
  }
  log_.marks.push_back({kind, line, value, at, waiting_row_, waiting_col_, waiting_for_});
}

void PlaceMarks(PathLog& log, const std::vector<testing::TerminalWrite>& writes) {
  for (velp::pos_test::Mark& m : log.marks) {
    ReplayScreen screen;
    auto holds = [&] {
      if (m.row == 0) return screen.ScreenText().find(m.text) != std::string::npos;
      return screen.Text(m.row, m.col, static_cast<int>(m.text.size())) == m.text;
    };
    std::optional<size_t> onset;
    for (const testing::TerminalWrite& w : writes) {
      if (w.line > m.at) break;
      screen.Feed(w.bytes);
      if (!holds()) {
        onset.reset();
      } else if (!onset) {
        onset = w.line;
      }
    }
    if (onset) m.at = *onset;
  }
}

bool Driver::SignOn() {
  if (!ShowsAnywhere("Please enter Operator Number")) return false;
  Type("3").Enter();  // ALICE, of the highest level
  if (!ShowsAnywhere("Enter your password:")) return false;
  Type("abc").Enter();
  if (!ShowsAnywhere("PASSWORD ")) return false;
  Type("k");
  return Shows(2, 71, " 3");
}

void Driver::Exit() {
  Fn(2, true);
  if (alive_) s_.WaitExit();
}

namespace {

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

StatusRecord StatusOf(const TestSite& site) {
  StatusRecord status;
  const std::string bytes = site.ReadFile("stat.dat");
  std::copy_n(bytes.begin(), std::min(bytes.size(), StatusRecord::kSize), status.bytes.begin());
  return status;
}

using Items = std::vector<std::pair<std::string, std::string>>;

// A cash sale: tender, change shown, Esc.
void CashSale(Driver& d, const Items& items) {
  for (const auto& [key, description] : items) d.Ring(key, description);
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

// F9 and the option of a cash out (3) or an overring (9): 20, a reason, y.
void CashTransaction(Driver& d, const TestSite& site, const std::string& option) {
  d.Fn(9).Type(option);
  d.Type("20").Enter();
  d.Type("float").Enter();
  d.Quiet();
  d.Type("y");
  d.Until([&] { return StatusOf(site).Int(StatusRecord::kRecordCount) == 2; });
  d.ShowsAnywhere("HOME PAGE");
}

// F10 and table 1: the lines rung go onto its tab.
void ChooseTable(Driver& d) {
  d.Fn(10);
  d.ShowsAnywhere("Enter Tab Number");
  d.Type("1").Enter();
  d.ShowsAnywhere("Adding to Tab");
}

// Enter sends the table's order and puts the table down again.
void Send(Driver& d) {
  d.Enter();
  d.Until([&] { return d.session().Text(2, 7, 26).find("Adding") == std::string::npos; });
  d.ShowsAnywhere("HOME PAGE");
}

// Table 1's tab with `items` rung and sent.
void RingOntoTable(Driver& d, const Items& items) {
  ChooseTable(d);
  for (const auto& [key, description] : items) d.Ring(key, description);
  Send(d);
}

// F6: the tab screen on table 1, its first line under the bar.
void OpenTabScreen(Driver& d) {
  d.Fn(6);
  d.ShowsAnywhere("OPEN TAB");
  d.Shows(3, 32, "   1");
}

void LeaveTabScreen(Driver& d) {
  d.Esc();
  d.Until([&] { return d.session().ScreenText().find("OPEN TAB") == std::string::npos; });
}

void SendAgain(Driver& d, const TestSite&, PathRun& run) {
  ChooseTable(d);
  Send(d);
  run.sent_again = d.alive();
}

}  // namespace

std::string CurrentTape(const TestSite& site) {
  return Trimmed(StatusOf(site).Text(StatusRecord::kTapeName));
}

const std::vector<MoneyPath>& MoneyPaths() {
  static const std::vector<MoneyPath> paths = {
      {"cash sale",
       [](Driver& d, const TestSite&) {
         CashSale(d, {{"a", "Pint"}, {"b", "Beer"}, {"c", "Chips"}});
       }},
      {"table",
       [](Driver& d, const TestSite& site) {
         ChooseTable(d);
         for (const auto& [key, description] :
              Items{{"a", "Pint"}, {"b", "Beer"}, {"c", "Chips"}}) {
           d.Ring(key, description);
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
       }},
      {"no sale",
       [](Driver& d, const TestSite& site) {
         // Enter on an empty entry opens the drawer with nothing sold.
         d.Enter();
         d.Until([&] { return !site.ReadFile(TestSite::kDrawerSpool).empty(); });
         d.ShowsAnywhere("HOME PAGE");
       }},
      {"drawer opening", [](Driver& d, const TestSite& site) { OpenDrawer(d, site); },
       [](Driver& d, const TestSite& site, PathRun&) { OpenDrawer(d, site); }},
      {"cash out", [](Driver& d, const TestSite& site) { CashTransaction(d, site, "3"); }},
      {"overring", [](Driver& d, const TestSite& site) { CashTransaction(d, site, "9"); }},
      {"void",
       [](Driver& d, const TestSite&) {
         // Esc voids the whole sale: its lines leave the tape's end.
         for (const auto& [key, description] :
              Items{{"a", "Pint"}, {"b", "Beer"}, {"c", "Chips"}}) {
           d.Ring(key, description);
         }
         for (const char* line : {"Pint", "Beer", "Chips"}) d.Dropping(line);
         d.Esc();
         if (d.Shows(8, 10, std::string(5, ' '))) {
           for (const char* line : {"Pint", "Beer", "Chips"}) d.Mark(Mark::kGone, line);
         }
       }},
      {"kitchen send",
       [](Driver& d, const TestSite&) {
         // Enter on a table prints its food lines on one kitchen ticket and marks them sent.
         ChooseTable(d);
         d.Ring("c", "Chips");
         d.Ring("d", "Burger");
         d.Ring("a", "Cheese");  // a modifier of the burger, on the page the burger opened
         d.Type("+");
         d.ShowsAnywhere("HOME PAGE");
         d.Ring("a", "Pint");
         d.Food({"Chips", "Burger", "Cheese"});
         Send(d);
       },
       SendAgain},
      {"cancel",
       [](Driver& d, const TestSite&) {
         // F8 cancels the last line, which stays on the tape marked cancelled.
         d.Ring("a", "Pint");
         d.Ring("b", "Beer");
         d.Dropping("Beer");
         d.Fn(8);
         if (d.Shows(8, 10, "CANCELLED ITEM")) d.Mark(Mark::kGone, "Beer");
         CashSale(d, {});
       }},
      {"quantity change",
       [](Driver& d, const TestSite&) {
         // Shift+F4 on a sale of one line: 3 for 4.00 in all.
         d.Ring("a", "Pint");
         d.Changing("Pint", 3);
         d.Fn(4, true);
         d.ShowsAnywhere("Enter New Quantity");
         d.Type("3").Enter();
         d.ShowsAnywhere("Enter Total Dollars");
         d.Type("4").Enter();
         if (d.Shows(8, 6, "  3 Pint")) d.Mark(Mark::kQuantity, "Pint", "3");
         CashSale(d, {});
       }},
      {"tab void",
       [](Driver& d, const TestSite&) {
         // F8 on the tab screen voids the line under the bar, in the tab file.
         RingOntoTable(d, {{"a", "Pint"}, {"b", "Beer"}});
         OpenTabScreen(d);
         d.Shows(13, 58, "  2");
         d.Dropping("Pint");
         d.Fn(8);
         if (d.Shows(13, 58, "  1")) d.Mark(Mark::kGone, "Pint");
         LeaveTabScreen(d);
       }},
      {"one more",
       [](Driver& d, const TestSite&) {
         // D on the tab screen: one more of the line under the bar.
         RingOntoTable(d, {{"a", "Pint"}, {"b", "Beer"}});
         OpenTabScreen(d);
         d.Shows(8, 11, " 1");
         d.Changing("Pint", 2);
         d.Type("D");
         if (d.Shows(8, 11, " 2")) d.Mark(Mark::kQuantity, "Pint", "2");
         LeaveTabScreen(d);
       }},
      {"split",
       [](Driver& d, const TestSite&) {
         // L, then a digit gives the line under the bar to that patron.
         RingOntoTable(d, {{"a", "Pint"}, {"b", "Beer"}});
         OpenTabScreen(d);
         d.Type("L");
         d.ShowsAnywhere("Splitting check mode is ON");
         d.Type("2");
         if (d.Shows(8, 9, "2")) d.Mark(Mark::kPatron, "Pint", "2");
         d.Type("L");
         d.Quiet();
         LeaveTabScreen(d);
       }},
      {"sort",
       [](Driver& d, const TestSite&) {
         // S on the tab screen runs the tab sorter: the two Pints become one line.
         RingOntoTable(d, {{"a", "Pint"}, {"b", "Beer"}, {"a", "Pint"}});
         OpenTabScreen(d);
         d.Shows(13, 58, "  3");
         d.Type("S");
         d.Until([&] {
           return d.session().Text(13, 58, 3) == "  2" &&
                  d.session().Text(20, 49, 7).find("SORTING") == std::string::npos;
         });
         LeaveTabScreen(d);
       },
       // The tab screen opens the tab again, as the station's next use of it does: a sort
       // stopped part-way is completed (or dropped) by the open.
       [](Driver& d, const TestSite&, PathRun&) {
         d.Fn(6);
         d.Quiet();
         if (d.session().ScreenText().find("OPEN TAB") != std::string::npos) LeaveTabScreen(d);
       },
       {},
       false},
      {"operator save",
       [](Driver& d, const TestSite&) {
         // Operator maintenance from the utility menu: a new operator, number 1, saved.
         d.Fn(9).Type("4");
         d.ShowsAnywhere("OPERATOR MAINTENANCE");
         // The station's own screen again: operator maintenance has ended.
         d.GoneWhen([&] { return d.session().Text(10, 34, 9) == "HOME PAGE"; });
         d.Type("1");
         d.ShowsAnywhere("ADD AN OPERATOR");
         d.ShowsAnywhere("Number   1");
         d.Saving(1, "Dan Door");
         d.Type("Dan Door").Enter();
         d.ShowsAnywhere("It is not shown");
         d.Type("door1").Enter();
         d.ShowsAnywhere("access level 1, 2 or 3");
         d.Type("2").Enter();
         d.ShowsAnywhere("Save this operator?");
         d.Type("y");
         // The menu's title again, where the dialog's stood.
         if (d.Shows(11, 44, "OPERATOR MAINTENANCE")) d.Mark(Mark::kOperator, "1", "Dan Door");
         d.GoneWhen({});
         d.Esc();
         d.ShowsAnywhere("HOME PAGE");
       },
       {},
       [](TestSite& site) {
         // The dialogs' windows, from the demo bar's library.
         const std::string demo =
             testing::ReadFileBytes(std::string(VELP_SOURCE_DIR) + "/demo/POSBAR.LIB");
         const size_t from = demo.find("window addop\n");
         const size_t to = demo.find("end\n", demo.find("window dspop1\n"));
         ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
         testing::WriteFileBytes(site.Path("posbar.lib"),
                                 site.ReadFile("posbar.lib") + demo.substr(from, to + 4 - from));
       }},
  };
  return paths;
}

const MoneyPath* FindMoneyPath(const std::string& name) {
  for (const MoneyPath& path : MoneyPaths()) {
    if (path.name == name) return &path;
  }
  return nullptr;
}

std::string PathTestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name;
  for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

std::unique_ptr<TestSite> MakePathSite(const MoneyPath& path) {
  auto site = std::make_unique<TestSite>();
  WriteEntryProducts(*site);
  site->WriteTables(
      {{5, 10, ' '}, {5, 20, ' '}, {8, 10, ' '}, {8, 20, ' '}, {11, 10, ' '}, {11, 20, ' '}});
  testing::WriteFileBytes(site->Path("posbar.lib"), site->ReadFile("posbar.lib") + kTabWindows);
  testing::WriteFileBytes(site->Path("TABHELP.SCR"), site->ReadFile("help1.scr"));
  // The day's tape opens with its tape-opening record, as every tape a drawer opening makes.
  const std::string tape = site->Path(std::string("tapes/") + TestSite::kTapeName);
  std::string bytes = testing::ReadFileBytes(tape);
  R opening;
  std::copy_n(bytes.begin(), R::kSize, opening.bytes.begin());
  opening.SetText(R::kLineClass, "P");
  opening.SetText(R::kLineCode, "98");
  std::copy(opening.bytes.begin(), opening.bytes.end(), bytes.begin());
  testing::WriteFileBytes(tape, bytes);
  // And its journal, as a drawer opening makes it.
  MakeTapeJournal(*site, TestSite::kTapeName);
  if (path.prepare) path.prepare(*site);
  return site;
}

std::unique_ptr<PtySession> StartPathStation(const TestSite& site,
                                             const std::vector<std::string>& prefix) {
  std::vector<std::string> argv = prefix;
  std::vector<std::string> env = {"TZ=UTC", "VELP_DEVICE_TIMEOUT=2"};
  const char* given = std::getenv("ASAN_OPTIONS");
  env.push_back(std::string("ASAN_OPTIONS=") + (given ? std::string(given) + ":" : "") +
                "verify_asan_link_order=0");
  argv.insert(argv.end(),
              {"faketime", "-f", kPathClock, std::string(VELP_BIN_DIR) + "/velparse", "velppos"});
  return std::make_unique<PtySession>(argv, PtyOptions{.working_dir = site.dir(), .env = env});
}

bool RestartAfterStop(const MoneyPath& path, const TestSite& site, PathRun& run, std::string* why) {
  auto s = StartPathStation(site, {});
  PathLog log;
  Driver d(*s, log);
  if (!s->WaitForText("Press any key")) {
    *why = "the station did not start again:\n" + s->ScreenText() + "\n" + s->Stderr();
    return false;
  }
  d.Type("x");
  if (!d.SignOn()) {
    *why = "no sign-on after the restart:\n" + s->ScreenText() + "\n" + s->Stderr();
    return false;
  }
  if (path.after_restart) path.after_restart(d, site, run);
  CashSale(d, {{"g", kFollowUp}});
  run.follow_up_rung = !log.Before(SIZE_MAX).shown.empty();
  d.Exit();
  if (!d.alive()) {
    *why = "the restart stopped waiting for \"" + d.waiting_for() + "\":\n" + s->ScreenText() +
           "\n" + s->Stderr();
    return false;
  }
  run.tapes.insert(CurrentTape(site));
  return true;
}

}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM
