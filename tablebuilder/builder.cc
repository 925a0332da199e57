// The builder's screens and keys around the scan.
#include "tablebuilder/builder.h"

#include "shared/screen/keys.h"

namespace velp::tablebuilder {

BuildOutcome RunBuilder(Console& console, std::vector<std::string>* reports) {
  // Both images are the builder's data: a file that is not a screen image is refused.
  LoadWholeScreenImage(console.screen(), "velptbcr.scr");
  for (;;) {
    const std::string key = console.WaitKey();
    if (IsChar(key, kEnter)) break;
    if (IsChar(key, kEsc)) {
      console.screen().Clear();
      console.Present();
      return BuildOutcome::kCancelled;
    }
  }
  LoadWholeScreenImage(console.screen(), "Layout.Scr");
  const TableScan scan = ScanLayout(console.screen());
  if (reports != nullptr) *reports = MarkReports(scan);
  ReprintMarks(console.screen(), scan);
  console.Present();
  WriteTables(scan);
  console.screen().Clear();
  console.Present();
  return BuildOutcome::kBuilt;
}

}  // namespace velp::tablebuilder
