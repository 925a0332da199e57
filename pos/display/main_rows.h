// Places of the main screen that several rooms write: the tab banner at row 2, column 7, the
// check number at row 2, column 58, and the running total at row 8, column 66. A figure too
// wide for its picture ("%...") is written in full as far as its place reaches, and every
// write blanks the whole place, so nothing of an earlier, longer figure stays.
#ifndef VELP_POS_DISPLAY_MAIN_ROWS_H_
#define VELP_POS_DISPLAY_MAIN_ROWS_H_

#include <string_view>

#include "pos/core/station.h"

namespace velp::pos {

// The check number in memory, "####", in the colour in force.
void ShowCheckNumber(Station& st);

// The entry's tab banner with the current table number, in the banner's colour; leaves colour
// 7,0.
void ShowTabBanner(Station& st);

// `text` where the running total stands (columns 66-79), in the colour in force.
void ShowAtRunningTotal(Station& st, std::string_view text);

// The cells of the check number (columns 58-64, up to "Oper") and of the running total.
inline constexpr int kCheckNumberRoom = 7;
inline constexpr int kRunningTotalRoom = 14;

}  // namespace velp::pos

#endif  // VELP_POS_DISPLAY_MAIN_ROWS_H_
