// velprcal TAPE_PATH: the day's register tape, newest line first. The station runs it on
// Shift+F8 with its Tape Path.
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "recall/recall.h"
#include "shared/base/clock.h"
#include "shared/base/command_line.h"
#include "shared/base/errors.h"
#include "shared/io/site.h"
#include "shared/screen/console.h"
#include "shared/screen/terminal_backend.h"

namespace {

const char kHelp[] =
    "usage: velprcal [TAPE_PATH]\n"
    "Shows the current register tape newest line first, the lines of each check\n"
    "together and a blank row before each further check. stat.dat in the current\n"
    "directory names the tape and its record count; the tape is TAPE_PATH followed by\n"
    "that name (the station passes its Tape Path, such as C:\\TAPES\\).\n"
    "Page Up 20 newer lines, Page Down 20 older, Up and Down one line, Esc ends.\n"
    "Nothing is written, and no file is locked: stations go on ringing meanwhile.\n"
    "A file that cannot be read is named on the bottom line; the exit status is then 1.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kHelp;
    return 0;
  }
  const std::string program = velp::recall::kProgramName;
  std::unique_ptr<velp::Console> console;
  try {
    const velp::SystemClock clock;
    const velp::Site site = velp::Site::FromEnvironment(clock);
    const velp::ScopedSite installed(site);
    console = std::make_unique<velp::Console>(velp::MakeTerminalBackend());
    std::vector<std::string> problems =
        velp::recall::RunRecall(*console, site, velp::ArgumentText(argc, argv));
    std::vector<std::string> library = console->manager().diagnostics();
    console.reset();  // gives the terminal back
    for (const std::string& line : library) std::cerr << program << ": " << line << "\n";
    for (const std::string& line : problems) std::cerr << program << ": " << line << "\n";
    return problems.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    console.reset();
    std::cerr << velp::FailureReport(program, e) << "\n";
    return 1;
  }
}
