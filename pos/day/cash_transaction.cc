#include "pos/day/cash_transaction.h"

#include <optional>
#include <string>
#include <vector>

#include "pos/core/access.h"
#include "pos/core/drawer.h"
#include "pos/core/handlers.h"
#include "pos/core/journal_events.h"
#include "pos/day/day_records.h"
#include "pos/entry/amount_entry.h"
#include "shared/screen/keys.h"
#include "shared/screen/question.h"
#include "shared/screen/windows.h"

namespace velp::pos {
namespace {

enum class Step { kWritten, kLeft, kAgain };

// The confirmation takes "y" and "n" in lower case only.
constexpr QuestionForm kConfirmation{.letters = "YN", .lower_case_only = true};

// One pass of the dialog, from the window to the confirmation.
Step RunDialog(Station& st, const WindowArea& window, const CashKind& kind) {
  Console& c = st.console;
  c.Send(ShowWindowCommand(window));
  c.Send(ShowWindowCommand(window::kCashPrompt1));
  std::optional<std::string> text =
      ReadAmountText(c, 15, 46, kCashAmountWidth, [&] { c.WriteAt(15, 46, std::string(8, ' ')); });
  if (!text) return Step::kLeft;
  const float amount = AmountOf(*text);
  c.Send(ShowWindowCommand(window::kCashPrompt2));
  const std::string reason = c.FieldInput(16, 46, 30, /*echo=*/true);
  if (IsChar(reason, kEsc)) return Step::kLeft;
  c.Send(ShowWindowCommand(window::kCashPrompt3));
  // Only a key typed once the question shows confirms: nothing typed ahead records money.
  const Answer confirmed = Ask(c, kConfirmation);
  if (confirmed.key == kEsc) return Step::kLeft;
  if (confirmed.key == 'N') return Step::kAgain;
  // The journal's record of it and of the drawer's opening come first, then the tape's record;
  // both are on disk before the drawer opens. A drawer that then fails marks the tape's record
  // cancelled before the program ends, so the tape and the drawer agree either way.
  std::vector<JournalEntry> journal = {StationEvent(st, kind.journal)
                                           .Amount(CentsOf(kind.negated ? 0 - amount : amount))
                                           .Text(reason)};
  if (std::optional<JournalEntry> kick = DrawerKickRecord(st, kind.drawer)) {
    journal.push_back(*kick);
  }
  st.tape.AppendJournal(journal);
  const long r = st.tape.Append(
      CashTransactionRecord(kind, MakeTimeStamp(st.site.Now(), st.config.setup.time_stamp_option),
                            st.signed_on.current, amount, reason));
  st.entry.quantity = 1;  // a record on the tape starts the next item afresh
  try {
    OpenDrawer(st);
  } catch (const ProgramEnd&) {
    MarkCancelled(st.tape.record());
    st.tape.Rewrite(r);
    throw;
  }
  return Step::kWritten;
}

}  // namespace

Outcome CashOut(Station& st) {
  for (bool again = false;; again = true) {
    if (again && !AccessGranted(st, kCashOutLevel)) return Outcome::kRedraw;
    if (RunDialog(st, window::kCashOut, kCashOut) != Step::kAgain) return Outcome::kLeave;
  }
}

Outcome Overring(Station& st) {
  while (RunDialog(st, window::kOverring, kOverring) == Step::kAgain) {
  }
  return Outcome::kLeave;
}

}  // namespace velp::pos
