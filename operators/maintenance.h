// Operator maintenance: the main menu over the four dialogs that keep PASSWORD.DAT.
//
// The program loads the screen library and works in its windows only; it never clears or
// redraws the screen itself.
#ifndef VELP_OPERATORS_MAINTENANCE_H_
#define VELP_OPERATORS_MAINTENANCE_H_

#include "operators/change_journal.h"
#include "shared/screen/console.h"

namespace velp::operators {

// Loads the library, then shows the menu (OPER) until Esc: "1" add, "2" change, "3" delete,
// "4" list; any other key shows the menu again. Each change saved goes to `journal` first.
// Throws Error when PASSWORD.DAT or the journal fails.
void RunMaintenance(Console& console, const ChangeJournal& journal = ChangeJournal());

}  // namespace velp::operators

#endif  // VELP_OPERATORS_MAINTENANCE_H_
