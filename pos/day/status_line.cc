#include "pos/day/status_line.h"

#include <cstdio>

#include "shared/base/numtext.h"
#include "shared/screen/keys.h"
#include "shared/screen/prompt_line.h"

namespace velp::pos {
namespace {

constexpr prompt::Stretch kStatusLine{3, 78};

}  // namespace

std::string StatusLineText(const LocalTime& now, const std::string& tape_name, float price_level) {
  char date_time[64];
  std::snprintf(date_time, sizeof date_time, "Date - %02d-%02d-%04d  Time - %02d:%02d:%02d",
                now.month, now.day, now.year, now.hour, now.minute, now.second);
  return std::string(date_time) + "  Tape - " + tape_name +
         FormatPicture("  Price # ", price_level + 1) + "    Hit ESC";
}

Outcome RegisterStatusLine(Station& st) {
  Console& c = st.console;
  prompt::Show(c, StatusLineText(st.site.Now(), st.files.tape_name, st.loop.price_level));
  while (!IsChar(c.WaitKey(), kEsc)) {
  }
  prompt::Clear(c, kStatusLine);
  return Outcome::kStay;
}

}  // namespace velp::pos
