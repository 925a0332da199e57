// velptprt: pages through a register tape, nine records to a screen.
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>

#include "shared/base/clock.h"
#include "shared/base/errors.h"
#include "shared/io/site.h"
#include "shared/screen/console.h"
#include "shared/screen/terminal_backend.h"
#include "tapeviewer/viewer.h"

namespace {

const char kHelp[] =
    "usage: velptprt\n"
    "Pages through a register tape, nine records to a screen, reading it only: a station\n"
    "may go on ringing onto the same tape meanwhile. Run it in the site directory, where\n"
    "VELPTPRT.SCR lies. At \"Enter Register Tape : \" type the tape's name without .TAP\n"
    "(the viewer adds it), with its folder, such as tapes/a122326, and Enter.\n"
    "PgDn shows the next nine records, PgUp the nine before; Esc, or Enter on an empty\n"
    "name, ends the viewer. Each record shows its number, time and am/pm, operator,\n"
    "remark (description below it), quantity, class (C), reference flag (F), price, tax,\n"
    "amount, last reference code (RC), table (Tb, blank for a direct sale) and reference\n"
    "number (Ref).\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
      std::cout << kHelp;
      return 0;
    }
    std::cerr << "velptprt: usage: velptprt (the tape is named at the prompt)\n";
    return 2;
  }
  std::unique_ptr<velp::Console> console;
  try {
    const velp::SystemClock clock;
    const velp::Site site = velp::Site::FromEnvironment(clock);
    const velp::ScopedSite installed(site);
    console = std::make_unique<velp::Console>(velp::MakeTerminalBackend());
    velp::tapeviewer::RunViewer(*console);
    console.reset();  // gives the terminal back
    return 0;
  } catch (const velp::Error& e) {
    if (console) {
      velp::tapeviewer::ShowGeneralError(*console, e);
      console.reset();
    }
    std::cerr << velp::FailureReport("velptprt", e) << "\n";
    return 1;
  } catch (const std::exception& e) {
    console.reset();
    std::cerr << velp::FailureReport("velptprt", e) << "\n";
    return 1;
  }
}
