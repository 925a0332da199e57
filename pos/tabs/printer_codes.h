// What the station's printers receive besides text: the control sequences of the guest check,
// kitchen ticket and order printer, sent as they stand whatever the printer makes of them, and
// the end of every printed line.
#ifndef VELP_POS_TABS_PRINTER_CODES_H_
#define VELP_POS_TABS_PRINTER_CODES_H_

#include <string>

namespace velp::pos::printer {

inline constexpr char kLineEnd[] = "\r\n";
inline constexpr char kHighlightOn[] =
    "\x1b"
    "4";
inline constexpr char kHighlightOff[] =
    "\x1b"
    "5";
inline constexpr char kUnderlineOn[] = "\x1b-1";
inline constexpr char kUnderlineOff[] = "\x1b-0";
inline constexpr char kExpandedOn[] = "\x0e";
inline constexpr char kExpandedOff[] = "\x14";

// ESC "a" n: the paper advanced n lines.
inline std::string LineFeed(int n) {
  return std::string(
             "\x1b"
             "a") +
         static_cast<char>(n);
}

}  // namespace velp::pos::printer

#endif  // VELP_POS_TABS_PRINTER_CODES_H_
