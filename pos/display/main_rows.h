// Places of the main screen that several rooms write: the tab banner at row 2, column 7, the
// check number at row 2, column 58, the price level at row 7, column 52 (above TOTAL, where
// the image holds nothing and no room writes), and the running total at row 8, column 66. A
// figure too wide for its picture ("%...") is written in full as far as its place reaches, and
// every write blanks the whole place, so nothing of an earlier, longer figure stays.
#ifndef VELP_POS_DISPLAY_MAIN_ROWS_H_
#define VELP_POS_DISPLAY_MAIN_ROWS_H_

#include <string_view>

#include "pos/core/station.h"

namespace velp::pos {

// The check number in memory, "####", in 15,0; the colour in force stays as it was.
void ShowCheckNumber(Station& st);

// While items are rung at a price level other than the first, "PRICE LEVEL n" (n as the
// operator chose it, 2 to 5) in the colours of a warning; at the first level blanks in 7,0,
// as the main screen image leaves the place. The colour in force stays as it was.
void ShowPriceLevel(Station& st);

// The entry's tab banner with the current table number, in the banner's colour; leaves colour
// 7,0.
void ShowTabBanner(Station& st);

// `text` where the running total stands (columns 66-79), in the colour in force.
void ShowAtRunningTotal(Station& st, std::string_view text);

// The cells of the check number (columns 58-64, up to "Oper") and of the running total.
inline constexpr int kCheckNumberRoom = 7;
inline constexpr int kRunningTotalRoom = 14;
inline constexpr int kPriceLevelRoom = 13;  // "PRICE LEVEL 5", up to the rule at column 66

}  // namespace velp::pos

#endif  // VELP_POS_DISPLAY_MAIN_ROWS_H_
