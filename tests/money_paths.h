// The station's money paths as the kill and power-cut runs drive them: each path is typed into
// the real station (`velparse velppos` on a pseudo-terminal under faketime) on a fresh site,
// and what the screen showed on the way is marked, with where the traced run stood then. After
// the station is stopped (a kill, or a power cut rebuilt from the trace) it is started again
// on the site, the path's own step after a stop is taken (a drawer opening for that path, the
// tab screen for the sort, the table sent again for the kitchen send), a sale of one more line
// is rung and tendered, and one invariant reads every file of the site against what the screen
// showed.
#ifndef VELP_TESTS_MONEY_PATHS_H_
#define VELP_TESTS_MONEY_PATHS_H_

#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/pos_test_site.h"
#include "tests/power_cut.h"
#include "tests/pty_harness.h"

namespace velp::pos_test {

inline constexpr char kPathClock[] = "@2026-12-23 19:45:00";
inline constexpr char kFollowUp[] = "Water";  // the sale rung after the restart

// What a run saw, for the invariant.
struct PathRun {
  std::vector<std::string> rung;        // each line the path rings (a description once per line)
  std::vector<std::string> shown;       // those the screen showed before the stop
  std::set<std::string> tapes;          // the tapes stat.dat named at some time, and those before
  bool follow_up_rung = false;          // the sale after the restart was shown
  std::vector<std::string> gone;        // lines the screen showed voided or cancelled
  std::map<std::string, int> quantity;  // lines the screen showed at another quantity
  std::vector<std::string> dropping;    // lines the path voids or cancels
  std::map<std::string, int> changing;  // lines the path gives another quantity
  std::map<std::string, std::string> patron;  // lines the screen showed given to a patron
  std::vector<std::string> food;              // lines the path sends to the kitchen
  bool sent_again = false;                    // the table was sent again after the restart
  std::map<int, std::string> saving;          // operators the path saves, by number
  std::map<int, std::string> operators;       // those the screen showed saved
};

// The one invariant over a site after a stop and a restart (kill_station_test.cc, beside the
// kill runs): one line for each thing that does not hold, none when the money is sound.
std::vector<std::string> Violations(const TestSite& site, const PathRun& run);
// How a run ended, for the report: where the path's lines are, what became of a cash out, and
// which tape the stop left current.
std::string EndOf(const TestSite& site, const PathRun& run, bool new_tape);

// One thing the screen showed, and where in the traced run's log it was shown.
struct Mark {
  enum Kind { kShown, kGone, kQuantity, kPatron, kOperator } kind;
  std::string line;   // the description (the operator's number for kOperator)
  std::string value;  // the quantity, the patron, the operator's name
  size_t at = 0;      // the log's lines when it was seen; PlaceMarks makes it the write's line
  // The text that showed it, at (row, col) or, with row 0, anywhere on the screen.
  int row = 0;
  int col = 0;
  std::string text;
};

// What a path rang and what its screen showed, in order.
struct PathLog {
  std::vector<std::string> rung;
  std::vector<std::string> food;
  std::vector<std::string> dropping;
  std::map<std::string, int> changing;
  std::map<int, std::string> saving;
  std::vector<Mark> marks;
  // The run as the invariant sees it when the station stopped before log line `until`: the
  // marks taken before it (every mark for a kill, whose run stops where the marks stop).
  PathRun Before(size_t until) const;
};

// Moves each mark back to the terminal write that showed it (`writes`, in log order): the
// last write, up to where the run stood when the mark was taken, after which the mark's text
// stood on the replayed screen and before which it did not. A cut after that write and before
// the next change on disk came after the screen showed it; the station may have gone on
// writing between showing a thing and the test seeing it. A mark whose text the replay never
// shows keeps where it was seen, which is later, so it is checked against fewer cuts, never
// against one it did not come before.
void PlaceMarks(PathLog& log, const std::vector<testing::TerminalWrite>& writes);

// Keys typed into a station that may be stopped at any moment: once a wait fails the station
// has ended (or hangs), and every later step does nothing. Each mark records where the traced
// run stands (`where`, the lines of its log so far; 0 without one).
class Driver {
 public:
  Driver(PtySession& s, PathLog& log, std::function<size_t()> where = {});
  bool alive() const { return alive_; }
  // The text the last wait looked for.
  const std::string& waiting_for() const { return waiting_for_; }
  PtySession& session() { return s_; }
  Driver& Type(const std::string& text);
  Driver& Fn(int n, bool shift = false);
  Driver& Enter();
  Driver& Esc();
  bool Until(const std::function<bool()>& done);
  // While `gone` holds, the program the waits are for has ended (a child program whose screen
  // the station's own has replaced): a wait then fails at once instead of at its time-out.
  // An empty function stops looking.
  void GoneWhen(std::function<bool()> gone) { gone_ = std::move(gone); }
  // Waits until the screen stands still: a confirmation reads only keys typed once it asks.
  void Quiet();
  bool Shows(int row, int col, const std::string& text);
  bool ShowsAnywhere(const std::string& text);
  // Rings the item of `key`; the line counts as shown once the line list's last row has it.
  void Ring(const std::string& key, const std::string& description);
  // The lines of the path that go to the kitchen.
  void Food(const std::vector<std::string>& lines);
  // What the path is about to do to a line it rang: void or cancel it, give it `quantity`.
  // Until the screen shows it done, the line may be billed as before or as after.
  void Dropping(const std::string& line);
  void Changing(const std::string& line, int quantity);
  // An operator the path saves.
  void Saving(int number, const std::string& name);
  // Notes what the screen shows now.
  void Mark(Mark::Kind kind, const std::string& line, const std::string& value = "");
  bool SignOn();
  // Shift+F2 ends the station.
  void Exit();

 private:
  PtySession& s_;
  PathLog& log_;
  std::function<size_t()> where_;
  std::function<bool()> gone_;
  bool alive_ = true;
  std::string waiting_for_;
  int waiting_row_ = 0;  // where the last wait looked for its text (0: anywhere)
  int waiting_col_ = 0;
};

struct MoneyPath {
  const char* name;
  // Types the path into a station signed on at its home page, marking what it shows.
  std::function<void(Driver&, const TestSite&)> drive;
  // The path's own step once the station is started again, before the follow-up sale.
  std::function<void(Driver&, const TestSite&, PathRun&)> after_restart = {};
  // Makes the site ready for the path.
  std::function<void(TestSite&)> prepare = {};
  // Whether strace's kills reach every call of the path. They do not where a child program
  // makes calls of its own while the station waits (the sort's sorter): strace counts each
  // process's calls apart, and that program's own kill tests stop it at each of its steps.
  bool killed_by_strace = true;
};

// The paths of the kill and the power-cut runs.
const std::vector<MoneyPath>& MoneyPaths();
const MoneyPath* FindMoneyPath(const std::string& name);
// The name of a run's test: "cash sale/pwrite64" is cash_sale_pwrite64.
std::string PathTestName(const ::testing::TestParamInfo<std::string>& info);

// A fresh site for the paths: the entry products, six free tables, the tab windows, and the
// day's tape opened with its tape-opening record; then what the path prepares.
std::unique_ptr<TestSite> MakePathSite(const MoneyPath& path);

// The station on `site` with `prefix` before it (strace and its options, or nothing), under
// faketime at the paths' clock, at its title screen.
std::unique_ptr<PtySession> StartPathStation(const TestSite& site,
                                             const std::vector<std::string>& prefix);

// The station started again after a stop: signed on, the path's own step, the follow-up sale,
// ended. Fills in what the restart adds to `run`; false (and why) when it could not be done.
bool RestartAfterStop(const MoneyPath& path, const TestSite& site, PathRun& run, std::string* why);

// The tape stat.dat names now.
std::string CurrentTape(const TestSite& site);

}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM
#endif  // VELP_TESTS_MONEY_PATHS_H_
