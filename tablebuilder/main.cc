// velptbcr: builds Tables.dat from the floor-plan screen image Layout.Scr.
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "shared/base/clock.h"
#include "shared/base/errors.h"
#include "shared/io/file_shape.h"
#include "shared/io/site.h"
#include "shared/screen/console.h"
#include "shared/screen/terminal_backend.h"
#include "tablebuilder/builder.h"

namespace {

const char kHelp[] =
    "usage: velptbcr\n"
    "Builds Tables.dat in the current directory from the floor plan Layout.Scr.\n"
    "It shows velptbcr.scr first: Enter builds, Esc ends without writing anything.\n"
    "Every table number (1-99) drawn on rows 1-24 of the floor plan gets its row and\n"
    "column and the status blank; records 1-100 are rewritten, the others stay.\n"
    "A one-digit number in column 1 is reported on stderr: move it right by one column.\n";

// Ends the builder with `report` on row 25 (while there is a screen) and on stderr.
int EndWith(std::unique_ptr<velp::Console>& console, const std::string& report) {
  if (console) {
    console->Color(7, 0);
    console->WriteAt(25, 1, report.substr(0, 79));
    console->Present();
    console.reset();
  }
  std::cerr << report << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using velp::tablebuilder::BuildOutcome;
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kHelp;
    return 0;
  }
  std::unique_ptr<velp::Console> console;
  try {
    const velp::SystemClock clock;
    const velp::Site site = velp::Site::FromEnvironment(clock);
    const velp::ScopedSite installed(site);
    console = std::make_unique<velp::Console>(velp::MakeTerminalBackend());
    std::vector<std::string> reports;
    const BuildOutcome outcome = velp::tablebuilder::RunBuilder(*console, &reports);
    console.reset();  // gives the terminal back
    if (outcome == BuildOutcome::kBuilt) {
      std::cout << velp::tablebuilder::kDoneMessage << "\n" << velp::tablebuilder::kBanner << "\n";
    }
    for (const std::string& r : reports) std::cerr << "velptbcr: Layout.Scr: " << r << "\n";
    return 0;
  } catch (const velp::Error& e) {
    return EndWith(console, velp::FailureReport("velptbcr", e));
  } catch (const velp::FileShapeError& e) {
    return EndWith(console, velp::FailureReport("velptbcr", e));
  } catch (const std::exception& e) {
    console.reset();
    std::cerr << velp::FailureReport("velptbcr", e) << "\n";
    return 1;
  }
}
