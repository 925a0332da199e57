/*
 * Takes a full-screen program from its command line to its exit status. Help and version requests
 * are answered before a console exists. Otherwise the run works on the console and hands back its
 * text and problems, which are printed after the console is destroyed.
 */
#include "shared/screen/screen_program.h"

#include <iostream>
#include <memory>

#include "shared/base/clock.h"
#include "shared/base/command_line.h"
#include "shared/base/errors.h"
#include "shared/screen/terminal_backend.h"

namespace velp {

int RunScreenProgram(const ScreenProgram& program, int argc, const char* const* argv) {
  if (AsksForHelp(argc, argv)) {
    std::cout << program.help;
    return 0;
  }
  if (AnswerVersion(program.name, argc, argv)) return 0;
  // Declared outside the try block so that it outlives the exception and the handler can still
  // draw on it.
  std::unique_ptr<Console> console;
  try {
    const SystemClock clock;
    const Site site = Site::FromEnvironment(clock);
    const ScopedSite installed(site);
    console = std::make_unique<Console>(MakeTerminalBackend());
    const ScreenEnd end = program.run(*console, site);
    // Copied because the manager's list goes away with the console.
    const std::vector<std::string> library = console->manager().diagnostics();
    console.reset();  // gives the terminal back
    std::cout << end.out;
    for (const std::string& line : library) std::cerr << program.name << ": " << line << "\n";
    for (const std::string& line : end.problems) {
      std::cerr << program.name << ": " << line << "\n";
    }
    return end.status;
  } catch (const std::exception& e) {
    const std::string report = FailureReport(program.name, e);
    // The console is null when the failure came before or during its creation.
    if (console && program.show_failure) {
      // The report reaches stderr below even when the screen cannot show it.
      try {
        program.show_failure(*console, e, report);
      } catch (const std::exception&) {
      }
    }
    console.reset();
    std::cerr << report << "\n";
    return 1;
  }
}

}  // namespace velp
