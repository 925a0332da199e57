// velptbcr: builds Tables.dat from the floor-plan screen image Layout.Scr.
#include <exception>
#include <string>
#include <vector>

#include "shared/base/errors.h"
#include "shared/io/file_shape.h"
#include "shared/screen/screen_program.h"
#include "tablebuilder/builder.h"

namespace {

// The range ends at 99 because a mark has at most two digits, so the scan cannot find a table 100.
const char kHelp[] =
    "usage: velptbcr\n"
    "Builds Tables.dat in the current directory from the floor plan Layout.Scr.\n"
    "It shows velptbcr.scr first: Enter builds, Esc ends without writing anything.\n"
    "Every table number (1-99) drawn on rows 1-24 of the floor plan gets its row and\n"
    "column and the status blank; records 1-100 are rewritten, the others stay.\n"
    "A one-digit number in column 1 is reported on stderr: move it right by one column.\n";

// Runs the builder and returns its texts in the ScreenEnd instead of printing them while the
// screen is in use. After Esc both stay empty, as RunBuilder returns before it fills `reports`.
velp::ScreenEnd Build(velp::Console& console, const velp::Site&) {
  using velp::tablebuilder::BuildOutcome;
  velp::ScreenEnd end;
  std::vector<std::string> reports;
  if (velp::tablebuilder::RunBuilder(console, &reports) == BuildOutcome::kBuilt) {
    end.out =
        std::string(velp::tablebuilder::kDoneMessage) + "\n" + velp::tablebuilder::kBanner + "\n";
  }
  for (const std::string& r : reports) end.problems.push_back("Layout.Scr: " + r);
  return end;
}

// A file that cannot be used is named on row 25 too.
void ShowFailure(velp::Console& console, const std::exception& e, const std::string& report) {
  // The two error types are tested separately; any other exception leaves the screen as it is.
  if (dynamic_cast<const velp::Error*>(&e) == nullptr &&
      dynamic_cast<const velp::FileShapeError*>(&e) == nullptr) {
    return;
  }
  console.Color(7, 0);
  // Cut to 79 characters so the text stops short of column 80.
  console.WriteAt(25, 1, report.substr(0, 79));
  console.Present();
}

}  // namespace

// RunScreenProgram receives Build and ShowFailure as callbacks, and its result becomes the exit
// status.
int main(int argc, char** argv) {
  return velp::RunScreenProgram(
      {.name = "velptbcr", .help = kHelp, .run = Build, .show_failure = ShowFailure}, argc, argv);
}
