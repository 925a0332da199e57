// The ITEM window of the main screen: one product page with its title and the 26 products of
// the keys "a" to "z", chosen through the key index table by category and page.
#ifndef VELP_POS_DISPLAY_ITEM_WINDOW_H_
#define VELP_POS_DISPLAY_ITEM_WINDOW_H_

#include "pos/core/station.h"

namespace velp::pos {

// The product page of (category, page); a page past 15 counts as the end of the list (99).
int ProductPageOf(const Station& st, int category, int page);

// Shows the page of the entry's category and page; the end of a list (99) shows category 5,
// page 1 and leaves the entry there.
void ShowItemWindow(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_DISPLAY_ITEM_WINDOW_H_
