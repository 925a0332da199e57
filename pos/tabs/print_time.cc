#include "pos/tabs/print_time.h"

#include <cstdio>

namespace velp::pos {

PrintTime PrintTimeOf(const LocalTime& t) {
  char date[40];
  char time[40];
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", t.month, t.day, t.year);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return {date, time};
}

PrintTime PrintTimeNow(Station& st) { return PrintTimeOf(st.site.Now()); }

}  // namespace velp::pos
