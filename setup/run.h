// The setup parser as a program: title screen, Setup.Var with its reports, one key, then the
// named program in its place with the SetupBlock.
#ifndef VELP_SETUP_RUN_H_
#define VELP_SETUP_RUN_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/base/setup_block.h"
#include "shared/screen/console.h"

namespace velp::setup {

inline constexpr char kTitleScreen[] = "VELPTITL.SCR";

// The program to start: the arguments joined by blanks, leading blanks dropped, letters a-z
// upper-cased, ".EXE" appended unless the name already ends with it ("velppos" and
// "velppos.exe" -> "VELPPOS.EXE").
std::string ProgramName(const std::vector<std::string>& args);

// What the start-up ended with: the block to hand over, or why the parser stops
// ("Setup.Var:14: value line without '*'").
struct StartUpResult {
  std::optional<SetupBlock> block;
  std::string failure;
  std::vector<std::string> report_lines;  // the reports shown, two lines per doubtful value
};

// Loads the title screen, reads Setup.Var writing the report of each doubtful value from the
// cursor on, and waits for one key (shown screen first). Stops without waiting on the first
// failure. The current directory is the site directory.
StartUpResult StartUp(Console& console);

// The whole program with `args` (the command line after the program name). Returns the exit
// status when it does not hand over; it gives the terminal back before handing over or
// printing on stderr the reports shown, then why it stopped.
int RunSetupParser(const std::vector<std::string>& args, std::unique_ptr<Backend> backend);

}  // namespace velp::setup

#endif  // VELP_SETUP_RUN_H_
