// velparse: starts a station. "velparse velppos" reads Setup.Var, shows any doubtful values,
// waits for a key and replaces itself with velppos, handing it the setup values.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "setup/run.h"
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
  if (argc < 2) {
    std::cerr << kUsage << std::endl;
    return 2;
  }
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::cout << kUsage << "\n\n" << kHelp;
    return 0;
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::unique_ptr<velp::Backend> backend;
  try {
    backend = velp::MakeTerminalBackend();
  } catch (const velp::TerminalError& e) {
    std::cerr << "velparse: " << e.what() << std::endl;
    return 1;
  }
  return velp::setup::RunSetupParser(args, std::move(backend));
}
