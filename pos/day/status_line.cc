/*
 * Puts one line of register facts on the prompt row and holds the station there until Esc.
 */
#include "pos/day/status_line.h"

#include "shared/base/numtext.h"
#include "shared/screen/keys.h"
#include "shared/screen/prompt_line.h"

namespace velp::pos {
namespace {

constexpr prompt::Stretch kStatusLine{3, 78};

}  // namespace

// `price_level` counts from 0, so level 0 is shown as 1.
std::string StatusLineText(const LocalTime& now, const std::string& tape_name, int price_level) {
  return "Date - " + DateText(now) + "  Time - " + TimeText(now) + "  Tape - " + tape_name +
         FormatPicture("  Price # ", static_cast<float>(price_level + 1)) + "    Hit ESC";
}

Outcome RegisterStatusLine(Station& st) {
  Console& c = st.console;
  // The text is built once, so the time shown stands still while the line waits.
  prompt::Show(c, StatusLineText(st.site.Now(), st.tape.name(), st.loop.price_level));
  while (!IsChar(c.WaitKey(), kEsc)) {
  }
  prompt::Clear(c, kStatusLine);
  return Outcome::kStay;
}

}  // namespace velp::pos
