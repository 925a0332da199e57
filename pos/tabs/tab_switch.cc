#include "pos/tabs/tab_switch.h"

#include "pos/tabs/table_status.h"
#include "shared/base/numtext.h"
#include "shared/io/programs.h"
#include "shared/screen/colors.h"
#include "shared/screen/keys.h"

namespace velp::pos {
namespace {

std::string Digits(int table) {
  std::string text = NumberToText(static_cast<float>(table));
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  return text;
}

}  // namespace

bool ShowNextOpenTab(TabView& v) {
  CloseShownTab(v);
  const int table = NextOpenTab(v.st, v.st.entry.table);
  v.cursor_row = kFirstLineRow;
  return OpenShownTab(v, Digits(table));
}

std::optional<std::string> ReadTabNumber(TabView& v, char first) {
  std::string digits(1, first);
  Console& c = v.st.console;
  for (;;) {
    const std::string key = c.WaitKey();
    if (digits.size() == 1 && IsChar(key, kEsc)) return std::nullopt;
    if (IsChar(key, kEnter)) break;
    if (digits.size() == 1 && IsDigit(key)) digits += key;
  }
  // A table the file holds no record for is refused like one out of range, one digit or two,
  // so its status is never written past the end of the file.
  if (!TableHeld(v.st, static_cast<int>(LeadingNumber(digits)))) return std::nullopt;
  return digits;
}

bool ShowTabNumbered(TabView& v, const std::string& digits) {
  CloseShownTab(v);
  v.cursor_row = kFirstLineRow;
  return OpenShownTab(v, digits);
}

bool SortTab(TabView& v) {
  Station& st = v.st;
  Console& c = st.console;
  if (v.tab) {
    st.handlers.Run([&] { v.tab->Close(); });
    v.tab.reset();
  }
  c.Color(color::kBrightOnBlue);
  c.WriteAt(20, 49, "SORTING.......Please Wait");
  if (std::optional<std::string> program = st.find_program("VELPTSRT")) {
    c.Present();
    c.backend().Suspend();
    RunChild(*program, {v.tab_name});
    c.backend().Resume();
  }
  c.WriteAt(20, 49, std::string(27, ' '));
  c.Color(color::kNormalOnBlue);
  return ReopenShownTab(v);
}

}  // namespace velp::pos
