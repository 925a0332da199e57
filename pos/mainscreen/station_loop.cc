// The station's one loop: start-up, then the main screen's key passes and the ends every
// screen hands back to it (redraw, fresh entry, restart, end).
#include "pos/mainscreen/station_loop.h"

#include <cstdio>
#include <string>

#include "pos/mainscreen/main_keys.h"
#include "pos/mainscreen/startup.h"

namespace velp::pos {
namespace {

// Problems met loading the screen library (a window that will not show, a missing file),
// printed once the terminal is given back so a site can find why a window stays empty.
void ReportLibraryProblems(const Station& st) {
  for (const std::string& problem : st.console.manager().diagnostics()) {
    std::fprintf(stderr, "velppos: %s\n", problem.c_str());
  }
}

}  // namespace

int RunStation(Station& st) {
  try {
    Outcome next = Startup(st);
    for (;;) {
      switch (next) {
        case Outcome::kRedraw: next = MainScreenRedraw(st); break;
        case Outcome::kFreshEntry: next = EntryReset(st); break;
        case Outcome::kRestart: next = StartFromStatus(st); break;
        case Outcome::kStay:
        case Outcome::kLeave: next = RunMainScreen(st); break;
        case Outcome::kEnd:
          st.console.backend().Suspend();
          ReportLibraryProblems(st);
          return 0;
      }
    }
  } catch (const ProgramEnd& end) {
    st.tape.Close();
    st.console.Present();
    st.console.backend().Suspend();
    ReportLibraryProblems(st);
    std::fprintf(stderr, "velppos: %s\n", end.StderrText().c_str());
    return 1;
  }
}

}  // namespace velp::pos
