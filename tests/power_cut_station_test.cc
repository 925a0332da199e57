// The station's money paths cut by a power failure at every point (tests/money_paths.h,
// tests/power_cut.h): each path runs once to its end under strace; then, for every state of
// the site that a power cut during the run could leave (the files as last synced, the names as
// their directories were last synced, the printers and the drawer as far as they were sent),
// the site is rebuilt in its directory, the station is started on it as after the kill runs,
// and the same invariant reads every file against what the screen had shown before the cut.
// Each test prints how its cuts ended.
//
// VELP_CUT_POINTS=N tries the first N cut points of each path (all of them by default; a
// sanitized build tries a fixed sample of them unless N is given); VELP_CUT_LIST=1 prints each
// cut point, the call it follows and how it ended.
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "tests/money_paths.h"
#include "tests/point_sample.h"
#include "tests/pos_test_site.h"
#include "tests/power_cut.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

// The site's printers and drawer: what they took stays printed and done.
const std::set<std::string> kDevices = {TestSite::kDrawerSpool, "CHECK.SPL", "KITCHEN.SPL",
                                        "ORDER.SPL"};

class PowerCutStationTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PowerCutStationTest, EveryCutOfThePathLeavesTheMoneySound) {
  const MoneyPath* path = FindMoneyPath(GetParam());
  ASSERT_NE(path, nullptr) << "no path " << GetParam();
  auto site = MakePathSite(*path);
  testing::TempDir logs("velp-cut-log");
  const std::string log = logs.path() + "/trace";
  testing::PowerCutModel model(site->dir(), kDevices);
  PathLog marks;
  {
    auto s = StartPathStation(*site, testing::PowerCutTraceCommand(log));
    Driver d(*s, marks, [&] { return testing::LogLinesNow(log); });
    ASSERT_TRUE(s->WaitForText("Press any key")) << s->ScreenText() << s->Stderr();
    d.Type("x");
    d.SignOn();
    path->drive(d, *site);
    d.Exit();
    ASSERT_TRUE(d.alive()) << path->name << " did not run to its end, waiting for \""
                           << d.waiting_for() << "\":\n"
                           << s->ScreenText();
  }
  model.Replay(testing::ReadFileBytes(log));
  for (const std::string& p : model.problems()) ADD_FAILURE() << p;
  ASSERT_TRUE(model.problems().empty());
  PlaceMarks(marks, model.terminal());
  if (std::getenv("VELP_CUT_LIST")) {
    for (const Mark& m : marks.marks) {
      std::cout << "  shown at log line " << m.at << ": \"" << m.text << "\" (" << m.line
                << (m.value.empty() ? "" : " " + m.value) << ")\n";
    }
  }

  const std::vector<testing::CutPoint>& cuts = model.points();
  const std::vector<int> tried =
      testing::PointsToTry(static_cast<int>(cuts.size()), "VELP_CUT_POINTS");
  std::map<std::string, int> ends;
  int failed = 0;
  for (const int n : tried) {
    const testing::CutPoint& cut = cuts[static_cast<size_t>(n - 1)];
    SCOPED_TRACE(std::string(path->name) + ", cut " + std::to_string(n) + " after " + cut.after);
    model.Rebuild(cut);
    PathRun run = marks.Before(cut.until);
    run.tapes = {TestSite::kTapeName};
    const bool new_tape = CurrentTape(*site) != TestSite::kTapeName;
    run.tapes.insert(CurrentTape(*site));
    std::string why;
    ASSERT_TRUE(RestartAfterStop(*path, *site, run, &why)) << why;
    const std::vector<std::string> bad = Violations(*site, run);
    for (const std::string& b : bad) ADD_FAILURE() << b;
    if (!bad.empty()) ++failed;
    const std::string end =
        std::string(bad.empty() ? "" : "BROKEN: ") + EndOf(*site, run, new_tape);
    if (std::getenv("VELP_CUT_LIST")) {
      std::cout << "  cut " << n << ", log lines " << cut.from << " to " << cut.until << ", after "
                << cut.after << ": " << end << "\n";
    }
    ++ends[end];
  }
  std::cout << "[ power cut ] " << path->name << ": " << tried.size() << " of " << cuts.size()
            << " cut points tried (" << model.calls() << " calls on the site's files)";
  for (const auto& [end, n] : ends) std::cout << "; " << n << " ended with " << end;
  std::cout << "\n";
  EXPECT_EQ(failed, 0);
}

// Marks moved back to the terminal write that showed them: each row's writes (log line, what
// was drawn) and one mark seen at a line, and where the mark must end.
TEST(PlaceMarksTest, AMarkGoesBackToTheWriteAfterWhichItsTextStood) {
  const std::vector<testing::TerminalWrite> writes = {{10, "\x1b[8;10HBeer"},
                                                      {20, "\x1b[8;10HPint"},
                                                      {30, "\x1b[8;10H    "},
                                                      {40, "\x1b[8;10HPint"},
                                                      {50, "\x1b[1;1HOK"}};
  struct Row {
    const char* name;
    int row, col;
    const char* text;
    size_t seen;
    size_t at;
  } rows[] = {
      {"shown by the write before it was seen", 8, 10, "Pint", 25, 20},
      {"seen again after it went: the later showing", 8, 10, "Pint", 45, 40},
      {"a write after the one that showed it changes nothing", 8, 10, "Beer", 15, 10},
      {"the write at the line where it was seen counts", 1, 1, "OK", 50, 50},
      {"anywhere on the screen", 0, 0, "Pint", 25, 20},
      {"never shown by the replay: where it was seen", 8, 10, "Cola", 60, 60},
      {"shown only after it was seen: where it was seen", 1, 1, "OK", 45, 45},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PathLog log;
    log.marks.push_back({Mark::kShown, row.text, "", row.seen, row.row, row.col, row.text});
    PlaceMarks(log, writes);
    EXPECT_EQ(log.marks[0].at, row.at);
  }
}

std::vector<std::string> PathNames() {
  std::vector<std::string> names;
  for (const MoneyPath& path : MoneyPaths()) names.push_back(path.name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Paths, PowerCutStationTest, ::testing::ValuesIn(PathNames()),
                         PathTestName);

}  // namespace
}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM
