/*
 * Maps an outcome to a constant string, so the caller frees nothing; a value that matches no case
 * gives "?" rather than a null pointer.
 */
#include "pos/core/outcome.h"

namespace velp::pos {

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kNextPass: return "next pass";
    case Outcome::kLeave: return "leave";
    case Outcome::kFreshEntry: return "fresh entry";
    case Outcome::kRedraw: return "main screen redraw";
    case Outcome::kRestart: return "restart from stat.dat";
    case Outcome::kEnd: return "end";
  }
  return "?";
}

}  // namespace velp::pos
