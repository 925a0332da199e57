// Esc: the whole entry is dropped by moving the end of the tape or the tab back by its lines.
// The dropped lines stay in the file past the new end, and the lines written next go over them.
#ifndef VELP_POS_ENTRY_VOID_ENTRY_H_
#define VELP_POS_ENTRY_VOID_ENTRY_H_

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

// With a table, the tab's next free record number goes back by the line count and the table
// is let go (a damaged tab is left unchanged, its message shown until a key is pressed); when
// another station has written to the shared tab after the entry's lines, those lines are
// voided in place instead (MarkCancelled) and the end stays; in a
// direct sale the tape record count goes back. Returns kRedraw (also with no lines).
Outcome VoidEntry(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_VOID_ENTRY_H_
