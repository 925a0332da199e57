// The four dialogs of operator maintenance. Each is a mode with its own key table and loop;
// each opens PASSWORD.DAT for its record work, closes it again and returns to the main menu.
// A record is written only by the dialog's save key, after its change went to `journal`. Throw
// Error when the file or the journal fails.
#ifndef VELP_OPERATORS_DIALOGS_H_
#define VELP_OPERATORS_DIALOGS_H_

#include "operators/change_journal.h"
#include "shared/screen/console.h"

namespace velp::operators {

// The first free number gets a name, a blind password and a level of 1 to 3; "Y" saves,
// "N" types them again, Esc leaves.
void AddOperator(Console& console, const ChangeJournal& journal);

// An operator number, then "1" name, "2" password, "3" level (any whole number) as often as
// wanted; "X" saves, Esc (also in a field) leaves.
void ChangeOperator(Console& console, const ChangeJournal& journal);

// An operator number, then "Y" makes it a free record; "N" or Esc leave.
void DeleteOperator(Console& console, const ChangeJournal& journal);

// Pages through numbers 1 to 99 with Up and Down arrow, round in both directions; Esc leaves.
void DisplayOperators(Console& console);

}  // namespace velp::operators

#endif  // VELP_OPERATORS_DIALOGS_H_
