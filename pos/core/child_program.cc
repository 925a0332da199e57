/*
 * Lends the terminal, and on request the register tape, to a child program; the tape is closed
 * before the console is suspended and reopened after it resumes.
 */
#include "pos/core/child_program.h"

#include "pos/core/station_files.h"
#include "shared/io/programs.h"

namespace velp::pos {

void RunChildProgram(Station& st, const std::string& program, const std::vector<std::string>& args,
                     TapeAroundChild tape) {
  const bool reopen = tape == TapeAroundChild::kClosedAndReopened;
  if (reopen) st.tape.Close();
  Console& c = st.console;
  c.Present();
  c.backend().Suspend();
  RunChild(program, args);
  c.backend().Resume();
  if (reopen) OpenRegisterTape(st);
}

}  // namespace velp::pos
