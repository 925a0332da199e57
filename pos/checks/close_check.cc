#include "pos/checks/close_check.h"

#include "pos/core/drawer.h"
#include "pos/tabs/table_status.h"
#include "shared/records/tape.h"
#include "shared/screen/keys.h"
#include "shared/screen/windows.h"

namespace velp::pos {
namespace {

using R = CheckLineRecord;

}  // namespace

void CloseCheck(TabView& v) {
  Station& st = v.st;
  CheckLineRecord header = ReadLine(v, 1);
  const long next_free = header.Int(R::kProductPage);
  if (next_free > 2) {
    for (long r = 2; r < next_free; ++r) {
      // The line is copied in the tape record buffer, which then holds the last line written.
      CheckLineRecord& line = st.files.tape_record;
      line = ReadLine(v, r);
      line.SetInt(R::kTable, st.entry.table);
      st.handlers.Run([&] { AppendToTape(*st.files.tape, line, st.files.check_number); });
    }
    header.SetInt(R::kProductPage, 2);
    // The paid lines are gone from the tab: an entry still open on it elsewhere finds its
    // lines gone instead of acting on whatever is rung there next.
    NextTabGeneration(header);
    WriteLine(v, 1, header);
    st.files.check_number =
        AdvanceCheckNumber([&](const std::function<void()>& op) { st.handlers.Run(op); });
  }
  SetTableStatus(st, st.entry.table, ' ');
  OpenDrawer(st);
  st.console.Send(ShowWindowCommand(window::kPaymentDone, CommandCase::kUpper));
  st.console.AskEsc();
  v.last_key = std::string(1, kEsc);
}

}  // namespace velp::pos
