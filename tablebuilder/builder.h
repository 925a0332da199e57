// The table file builder: finds the table numbers drawn on the floor-plan screen image and
// writes Tables.dat, one 5-byte record per table 1-100.
// The site tools link this library, so they build the table file with the very same scan.
#ifndef VELP_TABLEBUILDER_BUILDER_H_
#define VELP_TABLEBUILDER_BUILDER_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "shared/io/recordfile.h"
#include "shared/records/table_record.h"
#include "shared/screen/console.h"
#include "shared/screen/screen.h"

namespace velp::tablebuilder {

inline constexpr int kTables = 100;
inline constexpr int kScanRows = 24;  // row 25, the prompt line, holds no tables

// One table number as it stands on the layout.
struct TableMark {
  int row = 0;
  int col = 0;         // column of its first digit
  std::string digits;  // one or two digits
  int table = 0;
};

struct TableScan {
  // Row and column recorded for tables 0-100; a row of 0 means the table is not on the layout.
  // The column is where the number, printed two wide and right-aligned, begins.
  std::array<int, kTables + 1> row{};
  std::array<int, kTables + 1> col{};
  std::vector<TableMark> marks;  // every mark, in scan order
};

// Rows 1-24 from the top, each from column 1 while the column is below 80. A digit starts a
// mark and a digit after it is its second digit; a mark is at most two digits, so "123" is
// table 12 and table 3. A later mark of the same number replaces an earlier one. A one-digit
// mark is recorded one column to its left, but never left of column 1.
TableScan ScanLayout(const Screen& screen);

// What a person should move on the layout: each one-digit mark in column 1, which is recorded
// with column 1 but shown by a station in column 2. One line per mark, naming its row and
// column.
std::vector<std::string> MarkReports(const TableScan& scan);

// Shows every mark found in red on black, as the builder does while it scans, and leaves the
// colour light grey on black.
void ReprintMarks(Screen& screen, const TableScan& scan);

// Rewrites records 1-100 of the table file: a table on the layout gets its row and column and
// the status " ", any other the status "X" with the row and column of the record written
// before it. An existing file is not shortened, so records past 100 stay. Throws Error.
void WriteTables(const TableScan& scan, std::string_view dos_path = kTableFileName);

enum class BuildOutcome { kBuilt, kCancelled };

// The builder's run on a console: shows "velptbcr.scr", waits for Enter (build) or Esc (clear
// the screen and stop, writing nothing), loads "Layout.Scr", shows the marks in red, writes
// "Tables.dat" and clears the screen. Throws Error on a file that cannot be read or written,
// FileShapeError on a screen image without its header (nothing written). `reports` (when
// given) receives MarkReports of the layout built.
BuildOutcome RunBuilder(Console& console, std::vector<std::string>* reports = nullptr);

// The two lines printed once the terminal is given back after a build.
inline constexpr char kDoneMessage[] = "VELPTBCR - Table.Dat Created.";
inline constexpr char kBanner[] = "velp point of sale - table file builder";

}  // namespace velp::tablebuilder

#endif  // VELP_TABLEBUILDER_BUILDER_H_
