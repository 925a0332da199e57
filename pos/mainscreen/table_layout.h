// Choosing the table whose tab the next items go to: the floor plan (Home) with the tables in
// use and the active operators, the blind table prompt, and the tab number entry (F10).
#ifndef VELP_POS_MAINSCREEN_TABLE_LAYOUT_H_
#define VELP_POS_MAINSCREEN_TABLE_LAYOUT_H_

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

inline constexpr char kTabBanner[] = "   Adding to Tab ##              ";
inline constexpr char kBadChoice[] = "Bad Choice - Try Again";
// The highest table the banner's "##" shows.
inline constexpr int kMaxBannerTable = 99;

// Home (its key rule asks for no lines): shows layout.scr with open tabs flashing yellow, printed
// checks flashing red and the active operators on row 25, then the table prompt.
Outcome TableLayout(Station& st);

// F10 (its key rule asks for no lines): "Enter Tab Number" on row 25, then the table prompt.
Outcome TabNumberEntry(Station& st);

// Asks (blind) for a table number until a table is chosen or Esc; both restore screen
// buffer 1, show the banner row as the station now holds it and go to the next pass. Numbers
// past the table file's end or above 99 are refused like those out of range.
Outcome TablePrompt(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_MAINSCREEN_TABLE_LAYOUT_H_
