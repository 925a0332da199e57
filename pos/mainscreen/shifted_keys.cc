#include "pos/mainscreen/shifted_keys.h"

#include <optional>
#include <string>

#include "pos/core/station_files.h"
#include "shared/io/programs.h"
#include "shared/screen/windows.h"

namespace velp::pos {

Outcome ExitKey(Station& st) {
  if (st.files.tape) st.files.tape->Close();
  return Outcome::kEnd;
}

Outcome CheckRecall(Station& st) {
  std::optional<std::string> program = st.find_program("VELPRCAL");
  if (!program) return Outcome::kStay;
  Console& c = st.console;
  if (st.files.tape) st.files.tape->Close();
  c.Send(SaveScreenCommand(kViewBuffer));
  c.Present();
  c.backend().Suspend();
  RunChild(*program, {st.config.setup.tape_path});
  c.backend().Resume();
  OpenRegisterTape(st);
  c.Send(RestoreScreenCommand(kViewBuffer, CommandCase::kUpper));
  return Outcome::kStay;
}

}  // namespace velp::pos
