// The business day's time stamp and tape names at chosen moments: either side of 05:00, the
// last days of a month and a year, a tape in use older than the business date, the letters of
// one business date.
#include "shared/records/business_day.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shared/base/clock.h"

namespace velp {
namespace {

LocalTime At(int year, int month, int day, int hour, int minute) {
  return {.year = year, .month = month, .day = day, .hour = hour, .minute = minute};
}

// The business date runs from 05:00 to 04:59. When the current name carries that date its letter
// moves on by one, otherwise the letters start again at a: with c031496.TAP, 04:59 on March 15
// still belongs to 031496 and gives d031496.TAP, while 05:00 gives a031596.TAP. A want of nullopt
// means that the date's letters are used up.
TEST(BusinessDay, TapeNames) {
  struct Row {
    const char* name;
    const char* current;
    LocalTime now;
    std::optional<std::string> want;
    const char* suffix = ".TAP";
  } rows[] = {
      {"first tape of a date", "c031396.TAP", At(1996, 3, 14, 18, 0), "a031496.TAP"},
      {"second tape of the date", "a031496.TAP", At(1996, 3, 14, 23, 59), "b031496.TAP"},
      {"03:30 is the business date of the day before, which the current tape has", "c031496.TAP",
       At(1996, 3, 15, 3, 30), "d031496.TAP"},
      {"04:59 still is", "c031496.TAP", At(1996, 3, 15, 4, 59), "d031496.TAP"},
      {"before 05:00 an older tape gives the day before's date, not its own", "a122326.TAP",
       At(2026, 12, 26, 3, 19), "a122526.TAP"},
      {"a tape of the calendar day is not the business date before 05:00", "a122626.TAP",
       At(2026, 12, 26, 3, 19), "a122526.TAP"},
      {"after midnight on the first of a month", "", At(2026, 3, 1, 0, 10), "a022826.TAP"},
      {"and of a leap year's March", "", At(2024, 3, 1, 4, 0), "a022924.TAP"},
      {"and of a year", "b123126.TAP", At(2027, 1, 1, 2, 0), "c123126.TAP"},
      {"05:00 takes the date of the day", "c031496.TAP", At(1996, 3, 15, 5, 0), "a031596.TAP"},
      {"after midnight at a month's end", "a013196.TAP", At(1996, 2, 1, 1, 15), "b013196.TAP"},
      {"a month's first morning", "b013196.TAP", At(1996, 2, 1, 5, 0), "a020196.TAP"},
      {"New Year's night keeps the old year", "a123199.TAP", At(2000, 1, 1, 0, 30), "b123199.TAP"},
      {"the new year's first tape", "b123199.TAP", At(2000, 1, 1, 9, 0), "a010100.TAP"},
      {"the year 2026", "a122326.TAP", At(2026, 12, 24, 21, 0), "a122426.TAP"},
      {"the tape suffix is the setup's", "a122326.XXX", At(2026, 12, 23, 12, 0), "b122326.XXX",
       ".XXX"},
      {"a current name without a letter starts at a", "A122326.TAP", At(2026, 12, 23, 12, 0),
       "a122326.TAP"},
      {"before 05:00 a current name without a date gives the day before's", "",
       At(2026, 12, 24, 2, 0), "a122326.TAP"},
      {"a damaged date is no date", "a12x326.TAP", At(2026, 12, 24, 2, 0), "a122326.TAP"},
      {"y gives z", "y122326.TAP", At(2026, 12, 23, 22, 0), "z122326.TAP"},
      {"after z there is no name that is not in use", "z122326.TAP", At(2026, 12, 24, 1, 0),
       std::nullopt},
      {"z of another date does not matter", "z122226.TAP", At(2026, 12, 23, 12, 0), "a122326.TAP"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Comparing optionals covers both outcomes: a name must match in full, and a nullopt want
    // passes only when no name came back.
    EXPECT_EQ(NewTapeName(row.current, row.now, row.suffix), row.want);
  }
}

// The mark turns to p at 13:00, not at noon, so 12:59 still gives a. The option decides only the
// stamp: Y or an empty option gives the four digits of the 24-hour time, N or n four blanks of the
// same width. The mark is set even then, as 19:45 with N gives p.
TEST(BusinessDay, TimeStamps) {
  struct Row {
    LocalTime now;
    const char* option;
    const char* stamp;
    char am_pm;
  } rows[] = {
      {At(2026, 1, 1, 9, 30), "Y", "0930", 'a'},  {At(2026, 1, 1, 0, 5), "Y", "0005", 'a'},
      {At(2026, 1, 1, 12, 0), "Y", "1200", 'a'},  {At(2026, 1, 1, 12, 59), "Y", "1259", 'a'},
      {At(2026, 1, 1, 13, 0), "Y", "1300", 'p'},  {At(2026, 1, 1, 23, 59), "", "2359", 'p'},
      {At(2026, 1, 1, 19, 45), "N", "    ", 'p'}, {At(2026, 1, 1, 8, 0), "n", "    ", 'a'},
  };
  for (const Row& row : rows) {
    // These rows have no name, so the trace is built from the time and the option. The numbers are
    // not padded: five past midnight reads 0:5 Y.
    SCOPED_TRACE(std::to_string(row.now.hour) + ":" + std::to_string(row.now.minute) + " " +
                 row.option);
    const TimeStamp t = MakeTimeStamp(row.now, row.option);
    EXPECT_EQ(t.stamp, row.stamp);
    EXPECT_EQ(t.am_pm, row.am_pm);
  }
}

// The current tape is the same in both calls and only the clock moves, so the time alone changes
// the result: 03:30 falls in 031496 and takes c to d, 05:00 begins 031596 at a.
TEST(BusinessDay, FixedClockShowsTheMomentItIsSetTo) {
  FixedClock clock(At(1996, 3, 15, 3, 30));
  EXPECT_EQ(NewTapeName("c031496.TAP", clock.Now(), ".TAP"), "d031496.TAP");
  clock.Set(At(1996, 3, 15, 5, 0));
  EXPECT_EQ(NewTapeName("c031496.TAP", clock.Now(), ".TAP"), "a031596.TAP");
}

}  // namespace
}  // namespace velp
