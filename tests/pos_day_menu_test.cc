// The utility menu: when F9 opens it, the keys that do nothing, help, the check memo, the
// price level, and the programs it runs (operator maintenance, CHECK.EXE, DOIT).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pos/mainscreen/main_keys.h"
#include "pos/utility/site_programs.h"
#include "shared/io/recordfile.h"
#include "shared/records/operator_record.h"
#include "shared/records/product_record.h"
#include "shared/records/table_record.h"
#include "tests/pos_day_fixture.h"

namespace velp::pos_test {
namespace {

using pos::Outcome;

class UtilityMenuTest : public DayFixture {};

TEST_F(UtilityMenuTest, F9OpensOnlyWithAnEmptyEntry) {
  st().entry.AddLine({1, "Beer", 3.5f});
  EXPECT_EQ(pos::Dispatch(st(), F(9)), Outcome::kStay);
  st().entry.ClearLines();
  st().entry.SelectTable(2, "");
  EXPECT_EQ(pos::Dispatch(st(), F(9)), Outcome::kStay);
  st().entry.Deselect();
  EXPECT_EQ(Press({F(9), kEscKey}, [&] { return pos::Dispatch(st(), st().console.WaitKey()); }),
            Outcome::kStay);
}

TEST_F(UtilityMenuTest, SevenZeroLettersAndOtherKeysDoNothingAndEscRestoresTheScreen) {
  const std::string before = screen().RowText(2) + screen().RowText(11);
  Keys({"7", "0", "x", ".", F(3), kEnterKey});
  EXPECT_THROW(pos::UtilityMenu(st()), ScriptEnded);
  EXPECT_EQ(st().tape.check_number(), 1);
  EXPECT_EQ(Menu({"7", "0", kEscKey}), Outcome::kStay);
  EXPECT_EQ(screen().RowText(2) + screen().RowText(11), before);
}

// Which rule of the menu a key finds: at a waiting-staff station options 1 and 3 find the beep
// before their own rules, so no guard of theirs is ever asked.
TEST_F(UtilityMenuTest, TheKeyTableAsksTheWaitressModeBeforeTheDrawerOptions) {
  struct Case {
    const char* name;
    std::string key;
    const char* waitress;
    const char* rule;
  };
  const Case cases[] = {
      {"1", "1", "N", "open drawer and tape"},
      {"1 at a waiting-staff station", "1", "Y", "no drawer here"},
      {"3", "3", "N", "cash out"},
      {"3 at a waiting-staff station", "3", "Y", "no drawer here"},
      {"9 at a waiting-staff station", "9", "Y", "overring"},
      {"2 at a waiting-staff station", "2", "Y", "check memo"},
      {"7", "7", "N", ""},
      {"a letter", "x", "N", ""},
      {"Esc", kEscKey, "Y", "close"},
      {"help", ShiftF(1), "N", "help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupBlock block = site.setup();
    block.waitress_mode = c.waitress;
    MakeStation(block);
    const pos::UtilityMenuView m{st()};
    EXPECT_EQ(RuleName(pos::UtilityMenuRules(), m, c.key), c.rule);
  }
}

TEST_F(UtilityMenuTest, ShiftF1ShowsHelpThreeAndComesBackToTheMenu) {
  testing::WriteFileBytes(site.Path("help3.scr"), site.ReadFile("help1.scr"));
  Keys({ShiftF(1)});
  EXPECT_THROW(pos::UtilityMenu(st()), ScriptEnded);
  EXPECT_EQ(Text(1, 1, 15), "HELP SCREEN ONE");
  StartSignedOn(3);
  // Esc leaves the help; the menu then reads "6" and "3".
  EXPECT_EQ(Menu({ShiftF(1), kEscKey, "6", "3"}), Outcome::kStay);
  EXPECT_EQ(st().loop.price_level, 2);
}

TEST_F(UtilityMenuTest, PriceLevelShowsTheLevelInUse) {
  Keys({"6"});
  try {
    pos::UtilityMenu(st());
  } catch (const ScriptEnded&) {
  }
  EXPECT_EQ(Shown(22, 71, 1), "1");
  EXPECT_EQ(Menu({"6", "3"}), Outcome::kStay);
  Keys({"6"});
  try {
    pos::UtilityMenu(st());
  } catch (const ScriptEnded&) {
  }
  EXPECT_EQ(Shown(22, 71, 1), "3");
}

TEST_F(UtilityMenuTest, PriceLevelTakesOneToFiveOnly) {
  EXPECT_EQ(Menu({"6", "0", "6", "9", "q", F(1), "5"}), Outcome::kStay);
  EXPECT_EQ(st().loop.price_level, 4);
  EXPECT_EQ(Menu({"6", kEscKey}), Outcome::kStay);
  EXPECT_EQ(st().loop.price_level, 4);
  EXPECT_EQ(Menu({"6", "1"}), Outcome::kStay);
  EXPECT_EQ(st().loop.price_level, 0);
}

// While the price level is not the first, the main screen says which above TOTAL, flashing
// red; the main screen drawn again keeps it, level 1 takes it away, and nothing else on the row
// changes.
TEST_F(UtilityMenuTest, APriceLevelOtherThanTheFirstShowsAboveTotal) {
  const std::string blank(13, ' ');
  const std::string row7 = Text(7, 1, 80);
  const auto place_attrs = [&] {
    std::set<uint8_t> attrs;
    for (int col = 52; col < 65; ++col) attrs.insert(Attr(7, col));
    return attrs;
  };
  ASSERT_EQ(Text(7, 52, 13), blank);
  const std::set<uint8_t> image_attrs = place_attrs();
  struct Step {
    const char* name;
    std::vector<std::string> keys;
    std::string shown;
  } steps[] = {
      {"level 3", {"6", "3"}, "PRICE LEVEL 3"},
      {"Esc keeps it", {"6", kEscKey}, "PRICE LEVEL 3"},
      {"level 5", {"6", "5"}, "PRICE LEVEL 5"},
      {"level 1 takes it away", {"6", "1"}, blank},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const uint8_t in_force = screen().attribute();
    EXPECT_EQ(Menu(step.keys), Outcome::kStay);
    EXPECT_EQ(Text(7, 52, 13), step.shown);
    EXPECT_EQ(place_attrs(),
              step.shown == blank ? image_attrs : std::set<uint8_t>{MakeAttribute(20, 0)});
    EXPECT_EQ(screen().attribute(), in_force) << "the colour in force is left alone";
    EXPECT_EQ(Text(7, 1, 51) + Text(7, 65, 16), row7.substr(0, 51) + row7.substr(64))
        << "nothing else on row 7";
    pos::MainScreenRedraw(st());
    pos::EntryReset(st());
    EXPECT_EQ(Text(7, 52, 13), step.shown) << "the main screen drawn again";
  }
}

TEST_F(UtilityMenuTest, PriceLevelThreeRingsTheNextItemAtPriceThree) {
  std::vector<ProductRecord> products(2);
  for (ProductRecord& p : products) std::fill(p.bytes.begin(), p.bytes.end(), ' ');
  products[0].SetText(ProductRecord::kName, "HOUSE");
  products[1].SetText(ProductRecord::kName, "House Red");
  products[1].SetText(ProductRecord::kClass, "b");
  for (int n = 1; n <= 5; ++n) products[1].SetDecimal(ProductRecord::Price(n), n + 0.25f);
  testing::WriteRecords(site.Path("ProdDB.DAT"), products);
  EXPECT_EQ(Menu({"6", "3"}), Outcome::kStay);
  EXPECT_EQ(st().loop.price_level, 2);
  Keys({"a"});
  MainPass(st());
  EXPECT_EQ(Tape(2).substr(16, 8), " 3.25   ");
  EXPECT_EQ(Tape(2).substr(60, 9), "House Red");
}

TEST_F(UtilityMenuTest, CheckMemoIsFortyCharactersAndNAsksAgain) {
  // "N" shows the dialog again; the second memo is the one kept.
  EXPECT_EQ(
      Menu(Join(
          {{"2"}, Type("FIRST"), {kEnterKey, "x", "N"}, Type("HAPPY HOUR 5-7"), {kEnterKey, "y"}})),
      Outcome::kStay);
  EXPECT_EQ(st().config.setup.check_memo, "HAPPY HOUR 5-7" + std::string(26, ' '));
  EXPECT_EQ(Menu(Join({{"2"}, Type("LOST"), {kEnterKey, kEscKey}})), Outcome::kStay);
  EXPECT_EQ(Menu(Join({{"2"}, Type("LOST"), {kEscKey}})), Outcome::kStay);
  EXPECT_EQ(st().config.setup.check_memo, "HAPPY HOUR 5-7" + std::string(26, ' '));
  EXPECT_NE(site.ReadFile("Setup.Var").find("THANK YOU"), std::string::npos)
      << "Setup.Var is not written";
}

// A test back end that runs `before_read` with the number of keys left before each key read.
class HookedBackend : public TestBackend {
 public:
  std::function<void(size_t)> before_read;
  std::string ReadKey(bool wait) override {
    if (before_read) before_read(keys_left());
    return TestBackend::ReadKey(wait);
  }
};

TEST_F(UtilityMenuTest, NAsksTheAccessCheckAgainBeforeTheDialogComesBack) {
  struct Row {
    const char* name;
    int op;
    std::vector<std::string> keys;  // ending in the "n" that starts the option again
  } rows[] = {
      {"memo", 3, Join({{"2"}, Type("NEW MEMO"), {kEnterKey, "n"}})},
      {"cash out", 7, Join({{"3"}, Type("20"), {kEnterKey}, Type("r"), {kEnterKey, "n"}})},
  };
  st().tape.Close();  // the fixture's station lets the tape go to this test's own
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto hooked = std::make_unique<HookedBackend>();
    HookedBackend& keys = *hooked;
    Console console(std::move(hooked));
    pos::Station station(console, station_site, site.setup());
    pos::Startup(station);
    station.signed_on.current = row.op;
    keys.AddKeys(row.keys);
    // While the last key waits, the operator's level drops to 3.
    keys.before_read = [&](size_t left) {
      if (left != 1) return;
      RecordFile passwords =
          RecordFile::Open("PASSWORD.DAT", OperatorRecord::kSize, {.write = true});
      OperatorRecord op;
      passwords.ReadRequired(row.op, op.span());
      op.SetInt(OperatorRecord::kAccessLevel, 3);
      passwords.Write(row.op, op.span());
    };
    EXPECT_EQ(pos::UtilityMenu(station), Outcome::kRedraw);
    EXPECT_EQ(keys.keys_left(), 0u);
    EXPECT_EQ(station.config.setup.check_memo, "THANK YOU");
    EXPECT_EQ(StatBytes(), StatOf("a122326.TAP", 1, 1));
    station.tape.Close();
  }
}

class UtilityProgramsTest : public DayFixture {
 protected:
  // A site program that notes its arguments and whether its parent holds the tape open.
  void Program(const std::string& name) {
    testing::WriteExecutable(
        site.Path(name), "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + site.Path(name + ".args") +
                             "\"\nls -l /proc/$PPID/fd > \"" + site.Path(name + ".fds") + "\"\n");
  }
};

TEST_F(UtilityProgramsTest, CheckProgramGetsTheTablesWithTheirSignBlank) {
  Program("check");
  EXPECT_EQ(pos::CheckProgramArguments(st()), std::vector<std::string>{" 6"});
  EXPECT_EQ(Menu({"5"}), Outcome::kStay);
  EXPECT_EQ(site.ReadFile("check.args"), "1| 6|");
  EXPECT_EQ(backend().suspends(), 1);
  EXPECT_EQ(backend().resumes(), 1);
  EXPECT_EQ(Text(2, 58, 4), "   1");
}

TEST_F(UtilityProgramsTest, OperatorMaintenanceRunsVelpoper) {
  Program("fake_oper");
  std::string looked_up;
  st().find_program = [&](std::string_view name) -> std::optional<std::string> {
    looked_up = std::string(name);
    return site.Path("fake_oper");
  };
  EXPECT_EQ(Menu({"4"}), Outcome::kStay);
  EXPECT_EQ(looked_up, "VELPOPER.EXE");
  EXPECT_EQ(site.ReadFile("fake_oper.args"), "0|");
  // The check number's cells come back in their colour over the program's blank window.
  EXPECT_EQ(Text(2, 58, 7), "   1   ");
  std::vector<uint8_t> attrs;
  for (int col = 58; col < 65; ++col) attrs.push_back(Attr(2, col));
  EXPECT_EQ(attrs, std::vector<uint8_t>(7, MakeAttribute(15, 0)));
  // Without the program the menu closes all the same.
  st().find_program = [](std::string_view) { return std::nullopt; };
  EXPECT_EQ(Menu({"4"}), Outcome::kStay);
}

TEST_F(UtilityProgramsTest, OperatorMaintenanceIsForLevelOneOnly) {
  Program("fake_oper");
  st().find_program = [&](std::string_view) -> std::optional<std::string> {
    return site.Path("fake_oper");
  };
  for (int op : {5, 7}) {  // BOB at level 3, CAROL at level 2
    SCOPED_TRACE(op);
    StartSignedOn(op);
    EXPECT_EQ(Menu({"4"}), Outcome::kRedraw);
    EXPECT_FALSE(std::filesystem::exists(site.Path("fake_oper.args"))) << "velpoper ran";
  }
  StartSignedOn(3);  // ALICE at level 1
  EXPECT_EQ(Menu({"4"}), Outcome::kStay);
  EXPECT_EQ(site.ReadFile("fake_oper.args"), "0|");
}

TEST_F(UtilityProgramsTest, SiteCommandRunsDoitWithEveryFileClosedThenStartsFromStatDat) {
  Program("doit");
  st().config.setup.network_tables = "Y";
  st().files.table_file = "G:\\prod\\tables.dat";
  EXPECT_EQ(Menu({"8"}), Outcome::kRestart);
  EXPECT_EQ(site.ReadFile("doit.args"), "0|");
  EXPECT_EQ(site.ReadFile("doit.fds").find(TestSite::kTapeName), std::string::npos)
      << "the tape was open while DOIT ran";
  // What the main loop does with kRestart: the start-up from stat.dat.
  testing::WriteFileBytes(site.Path("stat.dat"), StatOf("a122326.TAP", 1, 42));
  EXPECT_EQ(pos::StartFromStatus(st()), Outcome::kRedraw);
  EXPECT_EQ(st().tape.check_number(), 42);
  EXPECT_EQ(st().files.table_file, kTableFileName);
  EXPECT_TRUE(st().tape.is_open());
}

}  // namespace
}  // namespace velp::pos_test
