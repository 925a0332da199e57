/*
 * Ends the station's run, or lends the terminal to the recall program and then puts the screen
 * back.
 */
#include "pos/mainscreen/shifted_keys.h"

#include <optional>
#include <string>

#include "pos/core/child_program.h"
#include "shared/screen/windows.h"

namespace velp::pos {

Outcome ExitKey(Station& st) {
  // RunStation does not close the tape on kEnd, so it has to be closed here.
  st.tape.Close();
  return Outcome::kEnd;
}

Outcome CheckRecall(Station& st) {
  std::optional<std::string> program = st.find_program("VELPRCAL");
  if (!program) return Outcome::kStay;
  Console& c = st.console;
  c.Send(SaveScreenCommand(kViewBuffer));
  RunChildProgram(st, *program, {st.config.setup.tape_path}, TapeAroundChild::kClosedAndReopened);
  c.Send(RestoreScreenCommand(kViewBuffer, CommandCase::kUpper));
  return Outcome::kStay;
}

}  // namespace velp::pos
