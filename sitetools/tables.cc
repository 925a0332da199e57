/*
 * Turns the scan of a layout into text for a person: warnings gathered mark by mark, and a
 * one-line summary. Both functions only read the scan.
 */
#include "sitetools/tables.h"

#include <map>

namespace velp::sitetools {

std::vector<std::string> LayoutWarnings(const tablebuilder::TableScan& scan) {
  std::vector<std::string> out;
  std::map<int, int> seen;
  auto at = [](const tablebuilder::TableMark& m) {
    return "row " + std::to_string(m.row) + ", column " + std::to_string(m.col);
  };
  for (const tablebuilder::TableMark& m : scan.marks) {
    if (m.table == 0) {
      out.push_back("mark \"" + m.digits + "\" at " + at(m) + " names no table");
      continue;
    }
    // Tested for exactly 2, so a table drawn four times still gives one warning.
    if (++seen[m.table] == 2) {
      out.push_back("table " + std::to_string(m.table) +
                    " is drawn more than once; the last one counts");
    }
  }
  for (const std::string& r : tablebuilder::MarkReports(scan)) out.push_back(r);
  return out;
}

std::string LayoutSummary(const tablebuilder::TableScan& scan) {
  std::string list;
  int count = 0;
  for (int n = 1; n <= tablebuilder::kTables; ++n) {
    // A row of 0 or less means not found; with none found the result is "0 tables: none".
    if (scan.row[n] <= 0) continue;
    ++count;
    list += " " + std::to_string(n);
  }
  return std::to_string(count) + (count == 1 ? " table:" : " tables:") + (count ? list : " none");
}

}  // namespace velp::sitetools
