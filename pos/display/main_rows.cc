/*
 * Writes the figures whose places several screens share. The check number and the price level put
 * the caller's colour back, the banner ends in the normal colour, and the running total takes
 * whatever colour is set.
 */
#include "pos/display/main_rows.h"

#include <cstdint>
#include <functional>

#include "shared/base/numtext.h"
#include "shared/screen/colors.h"

namespace velp::pos {

namespace {

// Writes with `pair`, then puts the colour in force back.
void WriteInColor(Console& c, ColorPair pair, const std::function<void()>& write) {
  Screen& screen = c.screen();
  const uint8_t in_force = screen.attribute();
  c.Color(pair);
  write();
  screen.SetAttribute(in_force);
}

}  // namespace

void ShowCheckNumber(Station& st) {
  WriteInColor(st.console, color::kBright, [&] {
    st.console.WriteField(2, 58, kCheckNumberRoom,
                          FormatPicture("####", static_cast<float>(st.tape.check_number())));
  });
}

void ShowPriceLevel(Station& st) {
  // The level counts from 0, so 1 shows "PRICE LEVEL 2"; at 0 an empty text is written, which
  // wipes an earlier notice.
  const int level = st.loop.price_level;
  WriteInColor(st.console, level == 0 ? color::kNormal : color::kFlashRed, [&] {
    st.console.WriteField(
        7, 52, kPriceLevelRoom,
        level == 0 ? "" : "PRICE LEVEL " + FormatPicture("#", static_cast<float>(level + 1)));
  });
}

void ShowTabBanner(Station& st) {
  Console& c = st.console;
  c.Color(color::kBanner);
  // The banner text is itself the picture that the table number is formatted into.
  c.WriteAt(2, 7, FormatPicture(st.entry.banner(), static_cast<float>(st.entry.table())));
  c.Color(color::kNormal);
}

void ShowAtRunningTotal(Station& st, std::string_view text) {
  st.console.WriteField(8, 66, kRunningTotalRoom, text);
}

}  // namespace velp::pos
