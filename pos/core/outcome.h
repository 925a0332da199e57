// What a function of the station hands back to the loop of the screen that called it.
//
// Every screen that reads keys (the main screen, and each sub-screen such as help, the tab
// screen or the utility menu) runs its own loop and returns an outcome to whoever started it;
// nothing calls a loop from inside a function. kStay keeps the present screen reading keys,
// kLeave ends a sub-screen (its caller reads its next key), and the others end every sub-screen
// and are carried out by the main loop. So a shift of thousands of keys never grows the stack.
#ifndef VELP_POS_CORE_OUTCOME_H_
#define VELP_POS_CORE_OUTCOME_H_

namespace velp::pos {

enum class Outcome {
  kStay,        // read the next key in the present screen
  kLeave,       // leave the present sub-screen; its caller reads its next key
  kFreshEntry,  // back to the main screen: entry reset, then the key loop (no redraw)
  kRedraw,      // back to the main screen: redraw, which goes on with the entry reset
  kRestart,     // start-up again from the reading of stat.dat (after "DOIT")
  kEnd,         // the program ends normally (Shift+F2)
};

}  // namespace velp::pos

#endif  // VELP_POS_CORE_OUTCOME_H_
