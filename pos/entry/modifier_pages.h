// The modifier pages: pages 14 and 15 of categories 1-4 hold the modifiers (condiments) of the
// item classes B, D, F and M. A modifier's price, and its own tax, are added to the line it
// modifies, and the modifier is recorded as a line of its own at price 0 marked a modifier line
// (MarkModifierLine), so the kitchen ticket prints it under the item. The pages stay open until "+"
// is pressed again.
#ifndef VELP_POS_ENTRY_MODIFIER_PAGES_H_
#define VELP_POS_ENTRY_MODIFIER_PAGES_H_

#include <string_view>

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

// The category (1-4) of the modifier pages of a line class, 0 for a class that has none.
int ModifierCategory(std::string_view line_class);

// True when a modifier of `modifier_class` may go on a line of `line_class`: the same letter in
// either case.
bool ModifierMatches(std::string_view modifier_class, std::string_view line_class);

// "+" and a product whose modifiers flag is set. Opens the modifier page of the modified line's
// class (page 14, or 15 when 14 ends the list), then reads keys: a letter applies that
// modifier, Space turns to the other page, "+" shows the page from before and returns; every
// other key is ignored. Nothing opens without lines, for a class without modifier pages, or
// when both pages end the list. Returns kStay.
Outcome ModifierPages(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_MODIFIER_PAGES_H_
