/*
 * Turns a clock reading into the date and time texts printed.
 */
#include "pos/tabs/print_time.h"

namespace velp::pos {

PrintTime PrintTimeOf(const LocalTime& t) { return {DateText(t), TimeText(t)}; }

PrintTime PrintTimeNow(Station& st) { return PrintTimeOf(st.site.Now()); }

}  // namespace velp::pos
