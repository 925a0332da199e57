// What a function of the station hands back to the one loop that drives it.
//
// Nothing calls the key loop from inside a function: a function ends, and the loop carries on
// with the next key, a fresh entry, a main screen redraw or the end of the program. So a shift
// of thousands of keys never grows the stack.
#ifndef VELP_POS_CORE_OUTCOME_H_
#define VELP_POS_CORE_OUTCOME_H_

namespace velp::pos {

enum class Outcome {
  kNextPass,    // read the next key
  kFreshEntry,  // entry reset, then the key loop (the screen is not redrawn)
  kRedraw,      // main screen redraw, which goes on with the entry reset
  kEnd,         // the program ends normally (Shift+F2)
};

const char* OutcomeName(Outcome outcome);

}  // namespace velp::pos

#endif  // VELP_POS_CORE_OUTCOME_H_
