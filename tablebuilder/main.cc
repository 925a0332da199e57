// velptbcr: builds Tables.dat from the floor-plan screen image Layout.Scr.
#include <iostream>
#include <memory>

#include "shared/console.h"
#include "shared/errors.h"
#include "shared/terminal_backend.h"
#include "tablebuilder/builder.h"

int main() {
  using velp::tablebuilder::BuildOutcome;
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
