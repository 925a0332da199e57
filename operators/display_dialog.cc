// Paging through the operators: one record at a time from number 1, Up arrow to the next,
// Down arrow to the one before, round from 99 to 1 and from 1 to 99. Any other key shows the
// record again as the file holds it now.
#include <array>

#include "operators/dialog_parts.h"
#include "operators/dialogs.h"
#include "shared/screen/key_table.h"
#include "shared/screen/keys.h"
#include "shared/screen/windows.h"

namespace velp::operators {
namespace {

constexpr long kFirst = 1;
constexpr long kLast = 99;

enum class DisplayStep {
  kShow,  // (re)read and show the current number
  kLeft,
};

struct DisplayState {
  long number = kFirst;
};

const std::array<KeyRule<DisplayState, DisplayStep>, 3> kPagingKeys = {{
    {"next", OnExtended(scan::kUp),
     [](DisplayState& st, const std::string&) -> std::optional<DisplayStep> {
       ++st.number;
       return DisplayStep::kShow;
     }},
    {"previous", OnExtended(scan::kDown),
     [](DisplayState& st, const std::string&) -> std::optional<DisplayStep> {
       --st.number;
       return DisplayStep::kShow;
     }},
    {"leave", OnChar(kEsc),
     [](DisplayState&, const std::string&) -> std::optional<DisplayStep> {
       return DisplayStep::kLeft;
     }},
}};

}  // namespace

void DisplayOperators(Console& console) {
  console.Send(ShowWindowCommand(window::kShowOperator));
  console.Send(ShowWindowCommand(window::kShowOperator1));
  OperatorFile file = OperatorFile::Open();
  RecordNote note(console);
  DisplayState st;
  RunRules<NoConditions, DisplayState, DisplayStep>(kPagingKeys, st, DisplayStep::kShow, [&] {
    if (st.number > kLast) st.number = kFirst;
    if (st.number < kFirst) st.number = kLast;
    const ReadResult read = file.Read(st.number);
    note.After(read, st.number);
    ShowOperator(console, read.record);
    ShowNumber(console, st.number);
    return console.WaitKey();
  });
  file.Close();
}

}  // namespace velp::operators
