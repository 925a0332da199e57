#include "pos/mainscreen/shifted_keys.h"

#include <optional>
#include <string>

#include "pos/core/startup.h"
#include "shared/io/programs.h"

namespace velp::pos {

Outcome ExitKey(Station& st) {
  if (st.entry.line_count != 0) return Outcome::kNextPass;
  if (st.tape) st.tape->Close();
  return Outcome::kEnd;
}

Outcome CheckRecall(Station& st) {
  if (st.entry.line_count != 0 || st.entry.table != 0) return Outcome::kNextPass;
  std::optional<std::string> program = st.find_program("VELPRCAL");
  if (!program) return Outcome::kNextPass;
  Console& c = st.console;
  if (st.tape) st.tape->Close();
  c.Send("~x:b=#1/");
  c.Present();
  c.backend().Suspend();
  RunChild(*program, {st.setup.tape_path});
  c.backend().Resume();
  OpenRegisterTape(st);
  c.Send("~X:S=#1/");
  return Outcome::kNextPass;
}

}  // namespace velp::pos
