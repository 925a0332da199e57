#include "pos/utility/price_level.h"

#include <cmath>
#include <string>

#include "shared/base/numtext.h"
#include "shared/screen/colors.h"
#include "shared/screen/keys.h"
#include "shared/screen/windows.h"

namespace velp::pos {

Outcome PriceLevel(Station& st) {
  Console& c = st.console;
  c.Send(ShowWindowCommand(window::kPriceLevel));
  // The level in use, where the new one is typed, so the window says what it changes.
  c.Color(color::kBright);
  c.WriteAt(22, 71, FormatPicture("#", static_cast<float>(st.loop.price_level + 1)));
  c.Color(color::kNormal);
  c.Locate(22, 71);
  for (std::string key = c.AskKey();; key = c.WaitKey()) {
    if (IsChar(key, kEsc)) return Outcome::kLeave;
    const double value = key.size() == 1 ? std::nearbyint(LeadingNumber(key)) : 0;
    if (value >= 1 && value <= 5) {
      st.loop.price_level = static_cast<int>(value) - 1;
      return Outcome::kLeave;
    }
  }
}

}  // namespace velp::pos
