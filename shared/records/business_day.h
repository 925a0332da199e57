// The business day's names and stamps: the time stamp every check line carries, the business
// date and the name of a new register tape.
//
// A business date runs until five in the morning of the next calendar day, so a tape opened
// after midnight belongs to the evening before, however old the tape in use is. A tape is
// named by a letter for the how-many-th tape of its business date, then month, day and year in
// two digits each, then the Tape Suffix: "b031496.TAP" is the second tape of 14 March '96.
#ifndef VELP_SHARED_RECORDS_BUSINESS_DAY_H_
#define VELP_SHARED_RECORDS_BUSINESS_DAY_H_

#include <optional>
#include <string>
#include <string_view>

#include "shared/base/clock.h"

namespace velp {

// The hour (0-23) at which a business date starts; before it, the calendar day before's goes on.
inline constexpr int kBusinessDayStartHour = 5;

struct TimeStamp {
  std::string stamp;  // "0930" (24-hour), or four blanks when time stamps are off
  char am_pm = 'a';   // 'p' for the hours 13 to 23 only
};

// The time stamp at `now`. `option` is the setup's Time Stamp Option: "N" (either case) turns
// the four digits into blanks.
TimeStamp MakeTimeStamp(const LocalTime& now, std::string_view option);

// The business date at `now` as a tape name holds it, MMDDYY: the calendar date from 05:00,
// the calendar day before's until then (03:19 on 26 December 2026 is "122526").
std::string BusinessDateText(const LocalTime& now);

// The name of the tape opened at `now` after the tape `current` (as stat.dat holds it), with
// the setup's Tape Suffix `suffix` (".TAP"): the business date at `now`, and the letter after
// `current`'s when `current` already has that date (six digits after its letter), else "a".
// Returns nullopt when `current` is the "z" tape of that date: a 27th tape would need a name
// already used, and opening it would write over that tape.
std::optional<std::string> NewTapeName(std::string_view current, const LocalTime& now,
                                       std::string_view suffix);

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_BUSINESS_DAY_H_
