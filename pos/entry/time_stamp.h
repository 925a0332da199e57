// The time stamp every rung line carries: hour and minute as four digits on a 24-hour clock
// (four blanks when the Time Stamp Option is "N"), and the am/pm marker, "p" after 12:59 and
// "a" up to then (so 12:30 is "a"), set even when the time is left blank.
#ifndef VELP_POS_ENTRY_TIME_STAMP_H_
#define VELP_POS_ENTRY_TIME_STAMP_H_

#include <ctime>
#include <string>
#include <string_view>

namespace velp::pos {

struct TimeStamp {
  std::string hhmm;   // "0905", or four blanks
  std::string am_pm;  // "a" or "p"
};

TimeStamp MakeTimeStamp(int hour, int minute, std::string_view time_stamp_option);

// The local time of this machine now.
std::tm LocalTimeNow();

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_TIME_STAMP_H_
