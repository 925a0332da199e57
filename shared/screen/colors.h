// The colour pairs the suite selects, by what they are used for. A pair is (foreground,
// background) of the PC text palette; a foreground of 16 or more flashes.
#ifndef VELP_SHARED_SCREEN_COLORS_H_
#define VELP_SHARED_SCREEN_COLORS_H_

namespace velp {

struct ColorPair {
  int fg;
  int bg;
  bool operator==(const ColorPair&) const = default;
};

namespace color {

inline constexpr ColorPair kNormal{7, 0};         // normal text and the prompt line
inline constexpr ColorPair kBright{15, 0};        // amounts, totals, start-up clear
inline constexpr ColorPair kBanner{12, 0};        // the tab banner of the main screen
inline constexpr ColorPair kFlashRed{20, 0};      // operator request, printed checks, error numbers
inline constexpr ColorPair kFlashYellow{30, 0};   // tables with an active tab
inline constexpr ColorPair kFlashGrey{23, 0};     // cash out
inline constexpr ColorPair kFlashWhite{31, 0};    // the "more" marker of the tab screen
inline constexpr ColorPair kCyan{3, 0};           // a blanked key letter in the ITEM window
inline constexpr ColorPair kRed{4, 0};            // tab number prompt, drawer and error messages
inline constexpr ColorPair kPageTitle{12, 8};     // page title in the ITEM window
inline constexpr ColorPair kHighlight{15, 4};     // highlighted special-price label
inline constexpr ColorPair kBlackOnGrey{0, 7};    // tab screen; tape viewer prompt line
inline constexpr ColorPair kYellowOnGrey{14, 7};  // tab screen
inline constexpr ColorPair kBrightOnBlue{15, 1};  // tab screen, payment, check printing
inline constexpr ColorPair kNormalOnBlue{7, 1};   // tab screen, payment, check printing

}  // namespace color
}  // namespace velp

#endif  // VELP_SHARED_SCREEN_COLORS_H_
