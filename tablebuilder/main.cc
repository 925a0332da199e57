// velptbcr: builds Tables.dat from the floor-plan screen image Layout.Scr.
#include <cstring>
#include <iostream>
#include <memory>

#include "shared/base/errors.h"
#include "shared/screen/console.h"
#include "shared/screen/terminal_backend.h"
#include "tablebuilder/builder.h"

namespace {

const char kHelp[] =
    "usage: velptbcr\n"
    "Builds Tables.dat in the current directory from the floor plan Layout.Scr.\n"
    "It shows velptbcr.scr first: Enter builds, Esc ends without writing anything.\n"
    "Every table number (1-99) drawn on rows 1-24 of the floor plan gets its row and\n"
    "column and the status blank; records 1-100 are rewritten, the others stay.\n";

}  // namespace

int main(int argc, char** argv) {
  using velp::tablebuilder::BuildOutcome;
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kHelp;
    return 0;
  }
  std::unique_ptr<velp::Console> console;
  try {
    console = std::make_unique<velp::Console>(velp::MakeTerminalBackend());
    const BuildOutcome outcome = velp::tablebuilder::RunBuilder(*console);
    console.reset();  // gives the terminal back
    if (outcome == BuildOutcome::kBuilt) {
      std::cout << velp::tablebuilder::kDoneMessage << "\n" << velp::tablebuilder::kBanner << "\n";
    }
    return 0;
  } catch (const velp::Error& e) {
    const std::string report = velp::ErrorReport("velptbcr", e);
    if (console) {
      console->Color(7, 0);
      console->WriteAt(25, 1, report.substr(0, 79));
      console->Present();
      console.reset();
    }
    std::cerr << report << "\n";
    return 1;
  } catch (const velp::TerminalError& e) {
    console.reset();
    std::cerr << "velptbcr: " << e.what() << "\n";
    return 1;
  }
}
