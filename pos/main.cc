// velppos: the station. Started by velparse, which hands over the SetupBlock.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "pos/core/station.h"
#include "pos/mainscreen/station_loop.h"
#include "shared/base/clock.h"
#include "shared/base/command_line.h"
#include "shared/base/errors.h"
#include "shared/base/setup_block.h"
#include "shared/io/site.h"
#include "shared/screen/console.h"
#include "shared/screen/terminal_backend.h"

namespace {

constexpr char kHelp[] =
    "usage: velppos   (started by velparse: velparse velppos)\n"
    "The station. velparse reads Setup.Var in the site directory and starts velppos with the\n"
    "setup values; velppos reads no setup of its own. Start a station from its site\n"
    "directory with: velparse velppos\n";

}  // namespace

// Exit codes: 0 after a version or help request, 2 when the setup values are missing or
// unreadable, 1 when an exception ends the station, and otherwise what RunStation returns.
int main(int argc, char** argv) {
  if (velp::AnswerVersion("velppos", argc, argv)) return 0;
  if (velp::AsksForHelp(argc, argv)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  // Comes after the version and help answers, so those work without velparse having handed
  // anything over.
  velp::HandedBlock handed = velp::HandedSetupBlock();
  if (handed.problem != velp::HandedBlock::Problem::kNone) {
    std::fputs(handed.problem == velp::HandedBlock::Problem::kMissing
                   ? "velppos: started by velparse, which hands over the setup values; "
                     "start a station from its site directory with: velparse velppos\n"
                   : "velppos: the setup values handed over cannot be read; start a station "
                     "from its site directory with: velparse velppos\n",
               stderr);
    return 2;
  }
  try {
    // The order of these objects matters: each is passed to a later one, and they are destroyed in
    // reverse, so the station goes before its console, and the console before the site and clock.
    const velp::SystemClock clock;
    const velp::Site site = velp::Site::FromEnvironment(clock);
    const velp::ScopedSite installed(site);
    velp::Console console(velp::MakeTerminalBackend());
    // The block is moved into the station, so handed.block must not be read after this.
    velp::pos::Station station(console, site, std::move(handed.block));
    return velp::pos::RunStation(station);
  } catch (const std::exception& e) {
    // The terminal is given back by the back end's destructor before this line is printed.
    std::fprintf(stderr, "%s\n", velp::FailureReport("velppos", e).c_str());
    // Reached only after everything declared in the try block has been destroyed.
    return 1;
  }
}
