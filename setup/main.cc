// velparse: starts a station. "velparse velppos" reads Setup.Var, shows any doubtful values,
// waits for a key and replaces itself with velppos, handing it the setup values.
#include <iostream>
#include <string>
#include <vector>

#include "setup/run.h"
#include "shared/terminal_backend.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: velparse PROGRAM   (a station starts with: velparse velppos)" << std::endl;
    return 2;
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
