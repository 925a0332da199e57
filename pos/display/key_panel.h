// The function key panel of the main screen: End switches between posbar and altkey.
#ifndef VELP_POS_DISPLAY_KEY_PANEL_H_
#define VELP_POS_DISPLAY_KEY_PANEL_H_

#include "pos/core/station.h"

namespace velp::pos {

// The posbar panel with the four display lines; the panel flag says posbar is up.
void ShowPosbarPanel(Station& st);

// End: posbar with the four display lines when altkey is up, altkey otherwise.
void ToggleFunctionKeyPanel(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_DISPLAY_KEY_PANEL_H_
