// The start and end every full-screen program shares: --help and --version, the site from the
// environment, the console on the terminal, the run, the terminal given back, then what is left to
// say on stdout and stderr, and the exit status.
#ifndef VELP_SHARED_SCREEN_SCREEN_PROGRAM_H_
#define VELP_SHARED_SCREEN_SCREEN_PROGRAM_H_

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/io/site.h"
#include "shared/screen/console.h"

namespace velp {

// How a run ended: printed once the terminal is given back.
struct ScreenEnd {
  int status = 0;
  std::string out;                    // for stdout, as it is
  std::vector<std::string> problems;  // one stderr line each, after "PROGRAM: "
};

struct ScreenProgram {
  std::string_view name;  // begins every stderr line
  std::string_view help;  // printed for --help or -h
  std::function<ScreenEnd(Console&, const Site&)> run;
  // Shows a failure on the screen before the terminal is given back (none when empty);
  // `report` is the stderr line that follows.
  std::function<void(Console&, const std::exception&, const std::string& report)> show_failure =
      nullptr;
};

// Runs `program`: status 0 after the help or the version, otherwise the run's status, with the
// screen library's problems on stderr before the run's own; 1 after a failure, reported in one
// FailureReport line.
int RunScreenProgram(const ScreenProgram& program, int argc, const char* const* argv);

}  // namespace velp

#endif  // VELP_SHARED_SCREEN_SCREEN_PROGRAM_H_
