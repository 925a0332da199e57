// A program run as a child of the station, with the terminal given back to it for the run:
// what the screen holds is presented first, the console is suspended while the child runs and
// resumed after it. Every child the station starts (the tab sorter, check recall, operator
// maintenance and the site's programs) runs here.
#ifndef VELP_POS_CORE_CHILD_PROGRAM_H_
#define VELP_POS_CORE_CHILD_PROGRAM_H_

#include <string>
#include <vector>

#include "pos/core/station.h"

namespace velp::pos {

// What becomes of the register tape while the child runs: kept open, or closed for the child
// (which reads the tape itself) and opened again after it as at start-up.
enum class TapeAroundChild { kKeptOpen, kClosedAndReopened };

// Runs `program` with `args` as above. With kClosedAndReopened a tape another station took
// meanwhile ends the program (OpenRegisterTape).
void RunChildProgram(Station& st, const std::string& program, const std::vector<std::string>& args,
                     TapeAroundChild tape = TapeAroundChild::kKeptOpen);

}  // namespace velp::pos

#endif  // VELP_POS_CORE_CHILD_PROGRAM_H_
