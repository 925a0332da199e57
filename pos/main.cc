// velppos: the station. Started by velparse, which hands over the SetupBlock.
#include "pos/key_loop.h"
#include "pos/station.h"
#include "shared/console.h"
#include "shared/setup_block.h"
#include "shared/terminal_backend.h"

int main() {
  velp::Console console(velp::MakeTerminalBackend());
  velp::pos::Station station(console, velp::HandedSetupBlock());
  return velp::pos::RunStation(station);
}
