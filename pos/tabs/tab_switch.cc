#include "pos/tabs/tab_switch.h"

#include "pos/core/child_program.h"
#include "pos/tabs/table_status.h"
#include "shared/base/numtext.h"
#include "shared/screen/colors.h"
#include "shared/screen/keys.h"
#include "shared/screen/question.h"

namespace velp::pos {
namespace {

// A table number of one or two digits, gone on with from the digit that started it.
constexpr QuestionForm kTabNumber{.number_width = 2, .typed_ahead = true};

}  // namespace

bool ShowNextOpenTab(TabView& v) {
  CloseShownTab(v);
  const int table = NextOpenTab(v.st, v.st.entry.table());
  v.cursor_row = kFirstLineRow;
  return OpenShownTab(v, table);
}

std::optional<int> ReadTabNumber(TabView& v, char first) {
  const Answer typed = Ask(v.st.console, kTabNumber, std::string(1, first));
  if (typed.key == kEsc) return std::nullopt;
  // A table the file holds no record for is refused like one out of range, one digit or two,
  // so its status is never written past the end of the file.
  const int table = static_cast<int>(LeadingNumber(typed.number));
  if (!TableHeld(v.st, table)) return std::nullopt;
  return table;
}

bool ShowTabNumbered(TabView& v, int table) {
  CloseShownTab(v);
  v.cursor_row = kFirstLineRow;
  return OpenShownTab(v, table);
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
    RunChildProgram(st, *program, {v.tab_name});
  }
  c.WriteAt(20, 49, std::string(27, ' '));
  c.Color(color::kNormalOnBlue);
  return ReopenShownTab(v);
}

}  // namespace velp::pos
