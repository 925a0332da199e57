// The tab screen (F6): the open tabs one at a time, with a key loop of its own. Its key table
// is read in order and the first rule that matches decides; a rule's condition (split mode,
// waitress mode, the local tab directory) is part of its match, so a key refused in the
// present state falls through to the beep. Every command returns kStay to stay or kLeave
// once the screen has been left; the screen always ends back in the main screen's key loop.
#ifndef VELP_POS_TABSCREEN_TAB_SCREEN_H_
#define VELP_POS_TABSCREEN_TAB_SCREEN_H_

#include <span>
#include <string>

#include "pos/core/outcome.h"
#include "pos/core/station.h"
#include "pos/tabs/tab_view.h"
#include "shared/screen/key_table.h"

namespace velp::pos {

using TabRule = KeyRule<TabView, Outcome>;

// The tab screen's key table, in dispatch order.
std::span<const TabRule> TabScreenRules();

// F6 on the main screen (its key rule asks for an empty entry: no lines, no table): the next
// open tab is shown and the screen runs until it is left. Returns kStay (the main screen
// reads its next key).
Outcome TabScreen(Station& st);

// The tab screen's loop over a tab already shown: the cursor bar, a key, its rule.
Outcome RunTabScreen(TabView& v);

}  // namespace velp::pos

#endif  // VELP_POS_TABSCREEN_TAB_SCREEN_H_
