// Screens as modes: the generic key table (guards, access levels, fall-through), a sub-screen's
// own loop, help returning to whichever screen called it, and loops that read tens of
// thousands of keys in constant stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pos/core/screen_mode.h"
#include "pos/display/help_screen.h"
#include "pos/mainscreen/main_keys.h"
#include "pos/mainscreen/startup.h"
#include "shared/records/status_file.h"
#include "shared/screen/key_table.h"
#include "tests/pos_fixture.h"

namespace velp::pos_test {
namespace {

using pos::Outcome;
using pos::StationRule;

// A screen with no operators and no entry: a counter and the rules' names it ran.
struct Tally {
  int count = 0;
  std::vector<std::string> ran;
};
using TallyRule = KeyRule<Tally, int>;

constexpr int kIdle = 0;
constexpr int kDone = 1;

bool IsKey(const Tally&, const std::string& key) { return key == "a" || key == "b"; }

const TallyRule kTallyRules[] = {
    {"add then fall through", IsKey,
     [](Tally& t, const std::string&) -> std::optional<int> {
       ++t.count;
       t.ran.push_back("add");
       return std::nullopt;
     }},
    {.name = "guarded",
     .key = [](const Tally&, const std::string& key) { return key == "b"; },
     .action = [](Tally& t, const std::string&) -> std::optional<int> {
       t.ran.push_back("guarded");
       return kIdle;
     },
     .level = 3,
     .guard = Guard::kEmpty},
    {"done", IsKey,
     [](Tally& t, const std::string&) -> std::optional<int> {
       t.ran.push_back("done");
       return kDone;
     }},
};

std::span<const TallyRule> Rules() { return kTallyRules; }

TEST(KeyTable, FirstMatchActsAndNothingFallsThroughToTheNextRule) {
  // Without conditions every level and guard holds: "b" stops at the guarded rule.
  Tally t;
  EXPECT_EQ(DispatchKey<NoConditions>(Rules(), t, std::string("a"), kIdle), kDone);
  EXPECT_EQ(t.ran, (std::vector<std::string>{"add", "done"}));
  t = {};
  EXPECT_EQ(DispatchKey<NoConditions>(Rules(), t, std::string("b"), kIdle), kIdle);
  EXPECT_EQ(t.ran, (std::vector<std::string>{"add", "guarded"}));
  t = {};
  EXPECT_EQ(DispatchKey<NoConditions>(Rules(), t, std::string("c"), kIdle), kIdle);
  EXPECT_TRUE(t.ran.empty());
  EXPECT_EQ(FindRule(Rules(), t, std::string("b"))->name, "add then fall through");
}

// Conditions that refuse: a refused rule ends the dispatch, whatever follows it.
struct Refuse {
  static bool Allowed(Tally& t, int) {
    t.ran.push_back("asked level");
    return false;
  }
  static bool Holds(const Tally&, Guard) { return refuse_guard ? false : true; }
  static inline bool refuse_guard = false;
};

TEST(KeyTable, ARefusedGuardOrLevelStopsTheKey) {
  struct Row {
    const char* name;
    bool guard_refused;
    std::vector<std::string> ran;
  };
  const Row rows[] = {
      {"guard refused: the level is not asked", true, {"add"}},
      {"level refused", false, {"add", "asked level"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Refuse::refuse_guard = row.guard_refused;
    Tally t;
    EXPECT_EQ(DispatchKey<Refuse>(Rules(), t, std::string("b"), kIdle), kIdle);
    EXPECT_EQ(t.ran, row.ran);
  }
}

TEST(KeyTable, RunModeReturnsTheFirstOutcomeThatIsNotIdle) {
  int steps = 0;
  EXPECT_EQ(RunMode(kIdle, [&] { return ++steps == 5 ? kDone : kIdle; }), kDone);
  EXPECT_EQ(steps, 5);
}

// A sub-screen made for the test: "m" marks what the screen shows at the time, Shift+F1 is
// its help (help3.scr), Esc leaves it, "r" asks for a restart, "q" for a redraw.
struct Marks {
  static inline std::vector<std::string> seen;
};

const StationRule kSubScreen[] = {
    {"mark", [](const pos::Station&, const std::string& k) { return k == "m"; },
     [](pos::Station& st, const std::string&) -> std::optional<Outcome> {
       Marks::seen.push_back(st.console.screen().RowText(3).substr(2, 10));
       return Outcome::kStay;
     }},
    {"help", [](const pos::Station&, const std::string& k) { return k == ShiftF(1); },
     [](pos::Station& st, const std::string&) -> std::optional<Outcome> {
       pos::HelpScreen(st, "help1.scr");
       return Outcome::kStay;
     }},
    {"leave", [](const pos::Station&, const std::string& k) { return k == kEscKey; },
     [](pos::Station&, const std::string&) -> std::optional<Outcome> { return Outcome::kLeave; }},
    {"restart", [](const pos::Station&, const std::string& k) { return k == "r"; },
     [](pos::Station&, const std::string&) -> std::optional<Outcome> { return Outcome::kRestart; }},
    {"redraw", [](const pos::Station&, const std::string& k) { return k == "q"; },
     [](pos::Station&, const std::string&) -> std::optional<Outcome> { return Outcome::kRedraw; }},
};

class PosModesTest : public PosFixture {
 protected:
  PosModesTest() { Marks::seen.clear(); }

  // Draws the sub-screen and runs its loop.
  Outcome RunSubScreen() {
    st().console.WriteAt(3, 3, "SUB SCREEN");
    return pos::RunSubScreen(st(), kSubScreen);
  }
};

TEST_F(PosModesTest, HelpFromASubScreenReturnsToThatSubScreen) {
  // Inside help "m" is only a key read and ignored; after Esc the sub-screen's own table takes
  // the next "m", with its screen back, and the next Esc leaves the sub-screen.
  Keys({"m", ShiftF(1), "m", kEscKey, "m", kEscKey});
  EXPECT_EQ(RunSubScreen(), Outcome::kStay) << "leaving goes on in the caller";
  EXPECT_EQ(Marks::seen, (std::vector<std::string>{"SUB SCREEN", "SUB SCREEN"}));
  EXPECT_EQ(backend().keys_left(), 0u);
}

TEST_F(PosModesTest, HelpShowsItsPageWhileItWaits) {
  Keys({ShiftF(1)});
  EXPECT_THROW(RunSubScreen(), ScriptEnded);
  EXPECT_EQ(Shown(1, 1, 15), "HELP SCREEN ONE");
}

TEST_F(PosModesTest, ASubScreenHandsOnTheMainScreensEnds) {
  struct Row {
    const char* key;
    Outcome outcome;
  };
  const Row rows[] = {{"r", Outcome::kRestart}, {"q", Outcome::kRedraw}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    Keys({"m", row.key});
    EXPECT_EQ(RunSubScreen(), row.outcome);
  }
}

TEST_F(PosModesTest, ASubScreenReadsTensOfThousandsOfKeysInConstantStack) {
  std::vector<std::string> keys;
  for (int i = 0; i < 10000; ++i) {
    keys.push_back("m");
    keys.push_back(ShiftF(1));
    keys.push_back(kEscKey);
  }
  keys.push_back(kEscKey);
  Keys(keys);
  EXPECT_EQ(RunSubScreen(), Outcome::kStay);
  EXPECT_EQ(Marks::seen.size(), 10000u);
  EXPECT_EQ(backend().keys_left(), 0u);
  EXPECT_GT(stack.reads, 30000);
  EXPECT_EQ(stack.growth(), 0u) << "the stack grew while the keys were read";
}

TEST_F(PosModesTest, RestartReadsStatDatAgainAndReopensTheTape) {
  // A restart finds stat.dat held a moment (another station): it waits, reads the new check
  // number and opens the tape again.
  ASSERT_EQ(pos::Startup(st()), Outcome::kRedraw);
  StatusRecord status = ReadStatus(/*for_update=*/true);
  status.SetInt(StatusRecord::kCheckNumber, 42);
  WriteStatus(status);
  std::optional<RecordFile> holder =
      RecordFile::Open("stat.dat", StatusRecord::kSize, {.write = true});
  st().handlers.set_pause([&] {
    ++pauses;
    holder.reset();
  });
  EXPECT_EQ(pos::StartFromStatus(st()), Outcome::kRedraw);
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(st().tape.check_number(), 42);
  ASSERT_TRUE(st().tape.is_open());
  EXPECT_EQ(st().files.tab_directory, pos::kLocalTabDirectory);
}

}  // namespace
}  // namespace velp::pos_test
