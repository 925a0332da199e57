#include "pos/utility/site_programs.h"

#include <optional>

#include "pos/core/child_program.h"
#include "shared/base/numtext.h"
#include "shared/io/programs.h"
#include "shared/screen/windows.h"

namespace velp::pos {
namespace {

// Runs `program` with the terminal given back around it; a site without it gets a beep.
void RunWithTerminal(Station& st, const std::optional<std::string>& program,
                     const std::vector<std::string>& args) {
  if (!program) {
    st.console.Beep();
    return;
  }
  RunChildProgram(st, *program, args);
}

}  // namespace

Outcome OperatorMaintenance(Station& st) {
  Console& c = st.console;
  c.Send(ShowWindowCommand(window::kBlankMenu));
  c.WriteAt(12, 34, "Loading Operator Routines.. Please Wait");
  RunWithTerminal(st, st.find_program("VELPOPER.EXE"), {});
  return Outcome::kLeave;
}

std::vector<std::string> CheckProgramArguments(const Station& st) {
  return {NumberToText(st.config.setup.number_of_tables)};
}

Outcome CheckProgram(Station& st) {
  RunWithTerminal(st, FindSiteProgram("CHECK.EXE"), CheckProgramArguments(st));
  return Outcome::kLeave;
}

Outcome SiteCommand(Station& st) {
  st.tape.Close();  // the restart that follows opens it again
  RunWithTerminal(st, FindSiteProgram("DOIT"), {});
  return Outcome::kRestart;
}

}  // namespace velp::pos
