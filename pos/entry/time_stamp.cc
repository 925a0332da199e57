/*
 * Forms the stamp from an hour and minute passed in; the clock is read separately by LocalTimeNow.
 */
#include "pos/entry/time_stamp.h"

#include <cstdio>

namespace velp::pos {

TimeStamp MakeTimeStamp(int hour, int minute, std::string_view time_stamp_option) {
  TimeStamp stamp;
  if (time_stamp_option == "N") {
    stamp.hhmm = "    ";
  } else {
    char buf[8];
    // The remainders keep each part to two digits: 9 and 5 give "0905".
    std::snprintf(buf, sizeof buf, "%02d%02d", hour % 100, minute % 100);
    stamp.hhmm = buf;
  }
  stamp.am_pm = hour > 12 ? "p" : "a";
  return stamp;
}

std::tm LocalTimeNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace velp::pos
