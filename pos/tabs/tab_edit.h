// The tab screen's commands that change the shown tab: one more of a line, void a line, the
// patron of a line and the number of guests. Each reads the record it changes, changes its
// fields and writes it back while the tab stays open.
#ifndef VELP_POS_TABS_TAB_EDIT_H_
#define VELP_POS_TABS_TAB_EDIT_H_

#include "pos/tabs/tab_view.h"
#include "shared/records/checkline_record.h"

namespace velp::pos {

// One more of `line` (not a food line, which stays as it is): the quantity one higher, the
// price the unit price (price over the old quantity) times the new quantity, the tax on it at
// `tax_rate` for a line that was taxed (0 stays 0), the amount price plus tax. A line of the
// Minus Quantity (line code "02") gets another half's fields as item entry rings them: the
// rounded price again, and the tax of the unrounded price again. A line of quantity 0 (rung
// free) stays at price 0. Returns false for a food line.
bool RaiseByOne(CheckLineRecord& line, float tax_rate);

// D: one more of the line under the cursor bar; in waitress mode the added one is printed on
// the order printer and the line marked sent. Totals and the tab are shown again.
void OneMore(TabView& v);

// F8: the line under the cursor bar voided (MarkCancelled); refused in waitress mode.
void VoidLine(TabView& v);

// A digit in split mode: the patron of the line under the cursor bar.
void SetPatron(TabView& v, char digit);

// E: the number of guests typed at row 5, column 32 (Esc keeps them) into the tab header.
void EnterGuests(TabView& v);

}  // namespace velp::pos

#endif  // VELP_POS_TABS_TAB_EDIT_H_
