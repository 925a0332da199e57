// velparse: starts a station. "velparse velppos" reads Setup.Var, shows any doubtful values,
// waits for a key and replaces itself with velppos, handing it the setup values.
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "setup/run.h"
#include "shared/base/clock.h"
#include "shared/base/command_line.h"
#include "shared/base/errors.h"
#include "shared/io/site.h"
#include "shared/screen/terminal_backend.h"

namespace {

constexpr char kUsage[] = "usage: velparse PROGRAM   (a station starts with: velparse velppos)";

constexpr char kHelp[] =
    "Reads Setup.Var in the current directory over the title screen VELPTITL.SCR, shows the\n"
    "values that look wrong, waits for a key, then starts PROGRAM in its place with the setup\n"
    "values. PROGRAM is looked up without regard to case, \".EXE\" dropped, beside velparse\n"
    "and then on PATH. When it stops instead, the reason is printed on stderr.\n";

}  // namespace

int main(int argc, char** argv) {
  if (velp::AnswerVersion("velparse", argc, argv)) return 0;
  if (argc < 2) {
    std::cerr << kUsage << std::endl;
    // Status 2 marks wrong usage, apart from the 1 of a failed start.
    return 2;
  }
  // Taken as a request for help only when it is the sole argument; otherwise it becomes part of
  // the program name.
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::cout << kUsage << "\n\n" << kHelp;
    return 0;
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    const velp::SystemClock clock;
    const velp::Site site = velp::Site::FromEnvironment(clock);
    // The site is installed before the backend is made. Locals are destroyed in reverse order, so
    // the clock and site outlive the installation that refers to them.
    const velp::ScopedSite installed(site);
    std::unique_ptr<velp::Backend> backend = velp::MakeTerminalBackend();
    // Returns only when the hand-over did not happen, since a successful start replaces this
    // process.
    return velp::setup::RunSetupParser(args, std::move(backend));
  } catch (const std::exception& e) {
    // Unwinding has already destroyed the backend when this prints.
    std::cerr << velp::FailureReport("velparse", e) << std::endl;
    return 1;
  }
}
