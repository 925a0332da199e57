// velppos: the station. Started by velparse, which hands over the SetupBlock.
#include <cstdio>
#include <exception>

#include "pos/core/key_loop.h"
#include "pos/core/station.h"
#include "shared/base/setup_block.h"
#include "shared/screen/console.h"
#include "shared/screen/terminal_backend.h"

int main() {
  try {
    velp::Console console(velp::MakeTerminalBackend());
    velp::pos::Station station(console, velp::HandedSetupBlock());
    return velp::pos::RunStation(station);
  } catch (const std::exception& e) {
    // The terminal is given back by the back end's destructor before this line is printed.
    std::fprintf(stderr, "velppos: %s\n", e.what());
    return 1;
  }
}
