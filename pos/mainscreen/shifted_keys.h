// Shift+F2 (exit) and Shift+F8 (check recall of the day's tape).
#ifndef VELP_POS_MAINSCREEN_SHIFTED_KEYS_H_
#define VELP_POS_MAINSCREEN_SHIFTED_KEYS_H_

#include "pos/core/outcome.h"
#include "pos/core/station.h"

namespace velp::pos {

// Closes the register tape and ends (kEnd). Its key rule asks for an entry without lines.
Outcome ExitKey(Station& st);

// Closes the tape (its key rule asks for no lines and no table), saves screen buffer 1, gives the
// terminal to velprcal with the Tape Path and waits, then reopens the tape and restores buffer 1. A
// missing velprcal changes nothing.
Outcome CheckRecall(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_MAINSCREEN_SHIFTED_KEYS_H_
