// Opening the drawer for the day (utility menu option 1): the window's figures, the starting
// cash entry, the new tape's name, file and opening record, stat.dat, and the refusals that
// keep every existing tape as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "pos/core/handlers.h"
#include "pos/day/drawer_opening.h"
#include "pos/day/tape_naming.h"
#include "tests/pos_day_fixture.h"

namespace velp::pos_test {
namespace {

using namespace std::string_literals;
using pos::Outcome;

// The opening record at 19:45 of operator 3 with `cash` as field 10 (8 characters).
std::string OpeningRecord(const std::string& stamp, const std::string& cash) {
  // The fields add up to one record of 108 characters, with `cash` at offset 32 after 5 + 2 + 1 +
  // 8 + 8 + 8. The s suffix is needed on the literals that hold NUL bytes: as plain C strings they
  // would end at the first NUL and shift every later field. The stamp must be 5 characters long,
  // four for the time and one for the marker.
  return stamp + "\x03\x00"s + "P" + "\x00\x00\x00\x00\x00\x00\x00\x00"s + "0       " + "0       " +
         cash + "Open Tape           " + "Open Tape           " + "    " + " " + "    " + "      " +
         "98" + "  " + " " + "  " + "      ";
}

// Dial hours 10 to 12 come with a leading blank and so give six characters, the others with a zero
// and five: 22:15 is " 10:15", 13:05 is "01:05". Midnight stays 0 ("00:20") while noon stays 12.
TEST(OpeningWindowTime, TwelveHourDialWithTheBlankOrZeroBeforeTheHour) {
  struct Row {
    int hour, minute;
    const char* shown;
  } rows[] = {{13, 5, "01:05"},   {9, 10, "09:10"},  {0, 20, "00:20"},   {11, 30, " 11:30"},
              {22, 15, " 10:15"}, {19, 45, "07:45"}, {12, 30, " 12:30"}, {23, 59, " 11:59"}};
  for (const Row& row : rows) {
    EXPECT_EQ(pos::OpeningWindowTime({.hour = row.hour, .minute = row.minute}), row.shown)
        << row.hour << ":" << row.minute;
  }
}

TEST(FreeTapeName, TakesTheNextLetterThatNamesNoFile) {
  const LocalTime evening{.year = 2026, .month = 12, .day = 23, .hour = 19, .minute = 45};
  // The names are copied into a vector that the returned predicate captures by value, because the
  // initializer list's own storage is gone by the time the predicate is called.
  auto taken = [](std::initializer_list<std::string> names) {
    std::vector<std::string> v(names);
    return [v](const std::string& n) { return std::find(v.begin(), v.end(), n) != v.end(); };
  };
  EXPECT_EQ(pos::FreeTapeName("a122326.TAP", evening, ".TAP", taken({})), "b122326.TAP");
  EXPECT_EQ(
      pos::FreeTapeName("a122326.TAP", evening, ".TAP", taken({"b122326.TAP", "c122326.TAP"})),
      "d122326.TAP");
  // The name in use is of 22 December, so its letter does not count and the search begins at a for
  // the 23rd. That name is taken, which gives b.
  EXPECT_EQ(pos::FreeTapeName("a122226.TAP", evening, ".TAP", taken({"a122326.TAP"})),
            "b122326.TAP");
  // After x only y and z are tried. The search does not go round to a, although the predicate
  // reports a to w as free.
  EXPECT_EQ(
      pos::FreeTapeName("x122326.TAP", evening, ".TAP", taken({"y122326.TAP", "z122326.TAP"})),
      std::nullopt);
  EXPECT_EQ(pos::FreeTapeName("z122326.TAP", evening, ".TAP", taken({})), std::nullopt);
}

class DrawerOpeningTest : public DayFixture {};

TEST_F(DrawerOpeningTest, ShowsTheWindowAndStartsTheNewTapeWithTheCashTyped) {
  const std::string old_tape = site.ReadFile("tapes/a122326.TAP");
  // The window as it stands at its key wait (the script ends there).
  Keys(Join({{"1"}, Type("a12.5"), {kEnterKey}}));
  // The script runs out at the window's key wait, and the exception leaves the window on the
  // screen for the checks below.
  EXPECT_THROW(pos::UtilityMenu(st()), ScriptEnded);
  EXPECT_EQ(Text(14, 63, 11), "a122326.TAP");
  EXPECT_EQ(Text(15, 63, 11), "b122326.TAP");
  EXPECT_EQ(Text(17, 47, 5), "07:45");
  EXPECT_EQ(Text(17, 64, 10), "12-23-2026");
  EXPECT_EQ(Text(18, 50, 2), " 3");
  // The window pads the cash to two decimals, while the tape keeps the digits as typed: " 12.5   "
  // in the record checked below.
  EXPECT_EQ(Text(18, 67, 7), "  12.50");
  EXPECT_EQ(Text(18, 56, 4), "Cash");
  EXPECT_EQ(Attr(18, 56), 0x04) << "red once the cash is typed";
  EXPECT_EQ(StatBytes(), StatOf("a122326.TAP", 1, 1)) << "nothing before the answer";

  // The first run was cut off inside the window, so a newly signed-on station repeats the same
  // keys, this time with the answer Y.
  StartSignedOn(3);
  EXPECT_EQ(Menu(Join({{"1"}, Type("a12.5"), {kEnterKey, "Y"}})), Outcome::kStay);
  EXPECT_EQ(StatBytes(), StatOf("b122326.TAP", 1, 1));
  const std::string tape = site.ReadFile("tapes/b122326.TAP");
  // A new tape has its full size at once, 500 records of 108 bytes. This is an ASSERT because the
  // substr calls below throw on a file shorter than their offset.
  ASSERT_EQ(tape.size(), 54000u);
  EXPECT_EQ(tape.substr(0, 108), OpeningRecord("1945p", " 12.5   "));
  const CheckLineRecord initial = CheckLineRecord::Initial();
  EXPECT_EQ(tape.substr(108, 108), std::string(initial.bytes.begin(), initial.bytes.end()));
  EXPECT_EQ(site.ReadFile("tapes/a122326.TAP"), old_tape) << "the old tape stays as it was";
  EXPECT_EQ(st().tape.name(), "b122326.TAP");
  EXPECT_EQ(st().tape.check_number(), 1);
  EXPECT_TRUE(st().tape.is_open());
  EXPECT_TRUE(testing::HoldsOpen(site.Path("tapes/b122326.TAP")));
  EXPECT_FALSE(testing::HoldsOpen(site.Path("tapes/a122326.TAP"))) << "the old tape let go";
  EXPECT_EQ(Text(2, 58, 4), "   1");
  EXPECT_EQ(Text(25, 3, 31), std::string(31, ' ')) << "the initialisation message is cleared";
  // It was on the terminal while the tape was made.
  const std::vector<std::string>& shown = backend().presented_prompt_lines();
  EXPECT_NE(std::find_if(shown.begin(), shown.end(),
                         [](const std::string& row) {
                           // Offset 2 in the row string is screen column 3, the place where the
                           // cleared message was checked above.
                           return row.substr(2, 31) == "Initializing Tape - Please Wait";
                         }),
            shown.end());
}

// The bar was shut for two days: at 03:19 on 26 December the tape of 23 December is still in
// use, and the night's new tape is of 25 December, the business date, while the window shows
// the calendar's date.
TEST_F(DrawerOpeningTest, BeforeFiveTheNewTapeIsOfTheDayBeforeNotOfTheTapeInUse) {
  clock.Set({.year = 2026, .month = 12, .day = 26, .hour = 3, .minute = 19});
  Keys({"1"});
  EXPECT_THROW(pos::UtilityMenu(st()), ScriptEnded);
  EXPECT_EQ(Text(14, 63, 11), "a122326.TAP");
  // The date goes back one day from the 26th because 03:19 is before five. It differs from the
  // 23rd of the tape in use, so the letter starts at a again.
  EXPECT_EQ(Text(15, 63, 11), "a122526.TAP");
  EXPECT_EQ(Text(17, 64, 10), "12-26-2026");

  StartSignedOn(3);
  EXPECT_EQ(Menu({"1", "Y"}), Outcome::kStay);
  EXPECT_EQ(StatBytes(), StatOf("a122526.TAP", 1, 1));
  // No cash was typed before Y, so the record holds the starting figure of 100.
  EXPECT_EQ(Tape(1, "a122526.TAP"), OpeningRecord("0319a", " 100    "));
  // The next one that night follows on the same business date.
  EXPECT_EQ(Menu({"1", "Y"}), Outcome::kStay);
  EXPECT_EQ(StatBytes(), StatOf("b122526.TAP", 1, 1));
}

TEST_F(DrawerOpeningTest, StartingCashEntryStartsAgainOnASecondPointOrAnEighthCharacter) {
  struct Row {
    const char* typed;
    const char* field10;
  } rows[] = {
      {"1.2.5", " 5      "},      // the second "." clears; 5 is typed after it
      {"123456789", " 9      "},  // the eighth digit clears; 9 follows
      {"", " 0      "},           // Enter alone is 0
      {"1234.5", " 1234.5 "},
  };
  // The rows share one station: each opening starts from the tape the row before it made, so the
  // letter moves on by one each time.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    Keys({"1", "A"});
    Keys(Type(row.typed));
    Keys({kEnterKey, "y"});
    pos::UtilityMenu(st());
    // Offset 32 is where OpeningRecord puts the cash, after the stamp, operator, marker and the
    // three 8-byte fields.
    EXPECT_EQ(Tape(1, st().tape.name()).substr(32, 8), row.field10);
  }
  EXPECT_EQ(st().tape.name(), "e122326.TAP") << "four openings after a: b, c, d, e";
}

TEST_F(DrawerOpeningTest, EscAnywhereChangesNothing) {
  // Esc comes at the first key wait, in the middle of the cash entry, and after an x and an N,
  // neither of which may count as a Y.
  const std::vector<std::vector<std::string>> ways = {
      {"1", kEscKey}, {"1", "a", "5", kEscKey}, {"1", "x", "N", kEscKey}};
  for (const auto& keys : ways) {
    Keys(keys);
    EXPECT_EQ(pos::UtilityMenu(st()), Outcome::kStay);
    EXPECT_EQ(StatBytes(), StatOf("a122326.TAP", 1, 1));
    EXPECT_FALSE(std::filesystem::exists(site.Path("tapes/b122326.TAP")));
    EXPECT_EQ(st().tape.name(), "a122326.TAP");
  }
}

TEST_F(DrawerOpeningTest, ATapeLeftUnderTheNextNameIsNeverWrittenOver) {
  // The contents are no valid tape on purpose: the file's existence alone must make the search
  // pass over b.
  testing::WriteFileBytes(site.Path("tapes/b122326.TAP"), "another station's tape");
  Keys({"1", "y"});
  pos::UtilityMenu(st());
  EXPECT_EQ(site.ReadFile("tapes/b122326.TAP"), "another station's tape");
  EXPECT_EQ(StatBytes(), StatOf("c122326.TAP", 1, 1));
  EXPECT_EQ(Tape(1, "c122326.TAP"), OpeningRecord("1945p", " 100    "));
}

TEST_F(DrawerOpeningTest, NoLetterLeftRefusesTheOpeningOnRowTwentyFive) {
  std::filesystem::rename(site.Path("tapes/a122326.TAP"), site.Path("tapes/z122326.TAP"));
  // stat.dat has to name the renamed file, or the start-up would end for want of its tape. Check
  // number 7 makes a reset to 1 visible in the comparison after the refusal.
  testing::WriteFileBytes(site.Path("stat.dat"), StatOf("z122326.TAP", 1, 7));
  StartSignedOn(3);
  const std::string main_screen = Text(2, 1, 80);
  EXPECT_EQ(Menu({"1"}), Outcome::kStay);
  EXPECT_EQ(Text(25, 3, std::string(pos::kNoTapeName).size()), pos::kNoTapeName);
  EXPECT_EQ(Text(2, 1, 80), main_screen);
  EXPECT_EQ(StatBytes(), StatOf("z122326.TAP", 1, 7));
  // The count of directory entries shows that the refusal left no new file under any name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(site.Path("tapes")),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(DrawerOpeningTest, TimeStampOptionNLeavesTheTimeBlankButNotTheMarker) {
  SetupBlock block = site.setup();
  block.time_stamp_option = "N";
  // The station is made again from the changed block before signing on, so that the opening runs
  // with option N.
  MakeStation(block);
  StartSignedOn(3);
  Menu({"1", "y"});
  EXPECT_EQ(Tape(1, "b122326.TAP").substr(0, 5), "    p");
}

TEST_F(DrawerOpeningTest, AMissingTapePathEndsWithTheGeneralErrorAndStatDatUnchanged) {
  const std::string tape = site.ReadFile("tapes/a122326.TAP");
  // The station runs on its tape of the test site; only the new tape's directory is missing.
  st().config.setup.tape_path = "C:\\NOWHERE\\";
  Keys({"1", "y"});
  try {
    pos::UtilityMenu(st());
    FAIL() << "the opening went on without its tape";
  } catch (const pos::ProgramEnd& end) {
    EXPECT_NE(end.message().find("General Error #  76"), std::string::npos) << end.message();
  }
  // stat.dat must still name the old tape after the failure, since a name without a file would
  // stop the next start-up, as the test below shows.
  EXPECT_EQ(StatBytes(), StatOf("a122326.TAP", 1, 1));
  EXPECT_EQ(site.ReadFile("tapes/a122326.TAP"), tape);
}

TEST_F(DrawerOpeningTest, AStatDatNamingNoTapeEndsTheStartUpWithEveryFileUnchanged) {
  // No file has this name. The figures 9 and 3 differ from the 1 and 1 of a new tape, so a
  // rewritten stat.dat would show.
  testing::WriteFileBytes(site.Path("stat.dat"), StatOf("q010126.TAP", 9, 3));
  const std::string tape = site.ReadFile("tapes/a122326.TAP");
  try {
    pos::Startup(st());
    FAIL() << "the station started without its tape";
  } catch (const pos::ProgramEnd& end) {
    EXPECT_NE(end.message().find("General Error #  53"), std::string::npos) << end.message();
  }
  EXPECT_EQ(StatBytes(), StatOf("q010126.TAP", 9, 3));
  EXPECT_EQ(site.ReadFile("tapes/a122326.TAP"), tape);
  // Opening the named tape must not create it as a side effect, or a wrong stat.dat would start
  // the station on an empty tape.
  EXPECT_FALSE(std::filesystem::exists(site.Path("tapes/q010126.TAP"))) << "no tape is made";
}

}  // namespace
}  // namespace velp::pos_test
