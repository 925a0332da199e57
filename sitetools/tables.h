// Tables.dat from a layout screen image without the builder's screens, for building a site.
#ifndef VELP_SITETOOLS_TABLES_H_
#define VELP_SITETOOLS_TABLES_H_

#include <string>
#include <vector>

#include "tablebuilder/builder.h"

namespace velp::sitetools {

// What a person should know about a layout: marks of table 0, numbers drawn more than once
// (the last one counts), and one-digit marks in column 1 (shown one column off: move them).
std::vector<std::string> LayoutWarnings(const tablebuilder::TableScan& scan);

// "12 tables: 1 2 3 ..." for the tables found.
std::string LayoutSummary(const tablebuilder::TableScan& scan);

}  // namespace velp::sitetools

#endif  // VELP_SITETOOLS_TABLES_H_
