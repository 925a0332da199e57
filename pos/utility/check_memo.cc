/*
 * Shows the present memo, reads a new one and stores it in the station's configuration only after
 * Y, looping on N.
 */
#include "pos/utility/check_memo.h"

#include <string>

#include "pos/core/access.h"
#include "shared/screen/keys.h"
#include "shared/screen/question.h"
#include "shared/screen/windows.h"

namespace velp::pos {
namespace {

constexpr int kMemoWidth = 40;

}  // namespace

Outcome CheckMemo(Station& st) {
  Console& c = st.console;
  for (bool again = false;; again = true) {
    // The first pass relies on the menu's own level check; each N brings the check back before the
    // window is shown again.
    if (again && !AccessGranted(st, kCheckMemoLevel)) return Outcome::kRedraw;
    c.Send(ShowWindowCommand(window::kCheckMemo));
    c.WriteAt(15, 34, st.config.setup.check_memo);
    const std::string memo = c.FieldInput(18, 34, kMemoWidth, /*echo=*/true);
    if (IsChar(memo, kEsc)) return Outcome::kLeave;
    c.WriteAt(20, 34, "Type Y to accept or N to redo.");
    const Answer answer = Ask(c, kYesOrNo);
    if (answer.key == 'N') continue;
    if (answer.key == 'Y') st.config.setup.check_memo = memo;
    return Outcome::kLeave;
  }
}

}  // namespace velp::pos
