// The builder's screens and keys around the scan.
#include "tablebuilder/builder.h"

#include "shared/screen/keys.h"

namespace velp::tablebuilder {

BuildOutcome RunBuilder(Console& console) {
  console.LoadImage("velptbcr.scr");
  for (;;) {
    const std::string key = console.WaitKey();
    if (IsChar(key, kEnter)) break;
    if (IsChar(key, kEsc)) {
      console.screen().Clear();
      console.Present();
      return BuildOutcome::kCancelled;
    }
  }
  console.LoadImage("Layout.Scr");
  const TableScan scan = ScanLayout(console.screen());
  ReprintMarks(console.screen(), scan);
  console.Present();
  WriteTables(scan);
  console.screen().Clear();
  console.Present();
  return BuildOutcome::kBuilt;
}

}  // namespace velp::tablebuilder
