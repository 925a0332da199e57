#include "pos/display/main_rows.h"

#include "shared/base/numtext.h"
#include "shared/screen/colors.h"

namespace velp::pos {

void ShowCheckNumber(Station& st) {
  st.console.WriteField(2, 58, kCheckNumberRoom,
                        FormatPicture("####", static_cast<float>(st.tape.check_number())));
}

void ShowTabBanner(Station& st) {
  Console& c = st.console;
  c.Color(color::kBanner);
  c.WriteAt(2, 7, FormatPicture(st.entry.banner(), static_cast<float>(st.entry.table())));
  c.Color(color::kNormal);
}

void ShowAtRunningTotal(Station& st, std::string_view text) {
  st.console.WriteField(8, 66, kRunningTotalRoom, text);
}

}  // namespace velp::pos
