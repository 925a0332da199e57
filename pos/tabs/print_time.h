// The date and time printed on kitchen tickets, order printer lines and guest checks: the
// date as month, day and four-digit year ("12-24-2026"), the time as hours on a 24-hour clock,
// minutes and seconds ("19:05:03").
#ifndef VELP_POS_TABS_PRINT_TIME_H_
#define VELP_POS_TABS_PRINT_TIME_H_

#include <string>

#include "pos/core/station.h"
#include "shared/base/clock.h"

namespace velp::pos {

struct PrintTime {
  std::string date;  // "MM-DD-YYYY"
  std::string time;  // "HH:MM:SS"
};

PrintTime PrintTimeOf(const LocalTime& t);

// The site's clock now.
PrintTime PrintTimeNow(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_TABS_PRINT_TIME_H_
