// Shift+F8: the day's tape is handed to the check recall program and taken back.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pos/core/outcome.h"
#include "pos/mainscreen/main_keys.h"
#include "pos/mainscreen/shifted_keys.h"
#include "pos/mainscreen/startup.h"
#include "pos/mainscreen/station_loop.h"
#include "tests/pos_fixture.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

using pos::Outcome;

class PosCheckRecallTest : public PosFixture {
 protected:
  // The lookup goes in before the sign-on runs. It only records the name it is asked for, so
  // whatever name is looked up leads to the script.
  PosCheckRecallTest() {
    // A stand-in for velprcal: records its arguments and the files its parent holds open.
    std::string script = "#!/bin/sh\n";
    script += "printf '%s|' \"$#\" \"$@\" > \"" + site.Path("recall_args") + "\"\n";
    // $PPID is the process that started the script, so the tape can be listed here only if that
    // process holds it open. Each open file appears as a link naming its target.
    script += "ls -l /proc/$PPID/fd > \"" + site.Path("recall_fds") + "\"\n";
    testing::WriteExecutable(site.Path("fake_recall"), script);
    st().find_program = [this](std::string_view name) -> std::optional<std::string> {
      looked_up = std::string(name);
      return site.Path("fake_recall");
    };
    RunStationWith(kSignOn);
  }

  std::string looked_up;
};

TEST_F(PosCheckRecallTest, RunsRecallWithTheTapePathAroundAClosedTape) {
  screen().Locate(1, 1);
  ASSERT_TRUE(st().tape.is_open());
  const std::string before = Text(1, 1, 80);
  EXPECT_EQ(pos::CheckRecall(st()), Outcome::kStay);
  EXPECT_EQ(looked_up, "VELPRCAL");
  EXPECT_EQ(site.ReadFile("recall_args"), "1|C:\\TAPES\\|");
  EXPECT_EQ(site.ReadFile("recall_fds").find(TestSite::kTapeName), std::string::npos)
      << "the tape was open while recall ran";
  EXPECT_EQ(backend().suspends(), 1);
  EXPECT_EQ(backend().resumes(), 1);
  ASSERT_TRUE(st().tape.is_open());
  EXPECT_TRUE(testing::HoldsOpen(site.Path("tapes/") + TestSite::kTapeName));
  EXPECT_EQ(Text(1, 1, 80), before);
}

// A line without a table and a table without lines are tried apart, since either alone must stop
// the key. An empty looked_up shows that the refusal comes before the program is even looked for.
TEST_F(PosCheckRecallTest, OnlyWithoutLinesAndTable) {
  st().entry.AddLine({1, "Beer", 3});
  EXPECT_EQ(pos::Dispatch(st(), ShiftF(8)), Outcome::kStay);
  st().entry.ClearLines();
  st().entry.SelectTable(2, "");
  EXPECT_EQ(pos::Dispatch(st(), ShiftF(8)), Outcome::kStay);
  EXPECT_EQ(backend().suspends(), 0);
  EXPECT_TRUE(looked_up.empty());
}

TEST_F(PosCheckRecallTest, MissingProgramChangesNothing) {
  st().find_program = [](std::string_view) { return std::optional<std::string>(); };
  EXPECT_EQ(pos::Dispatch(st(), ShiftF(8)), Outcome::kStay);
  EXPECT_EQ(backend().suspends(), 0);
  EXPECT_TRUE(st().tape.is_open());
}

}  // namespace
}  // namespace velp::pos_test
