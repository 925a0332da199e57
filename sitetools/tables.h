// Tables.dat from a layout screen image without the builder's screens, for building a site.
#ifndef VELP_SITETOOLS_TABLES_H_
#define VELP_SITETOOLS_TABLES_H_

#include <string>
#include <vector>

#include "tablebuilder/builder.h"

namespace velp::sitetools {

// What a person should know about a layout: marks in column 1 (whose column 0 matches no
// screen position), marks of table 0, and numbers drawn more than once (the last one counts).
std::vector<std::string> LayoutWarnings(const tablebuilder::TableScan& scan);

// "12 tables: 1 2 3 ..." for the tables found.
std::string LayoutSummary(const tablebuilder::TableScan& scan);

}  // namespace velp::sitetools

#endif  // VELP_SITETOOLS_TABLES_H_
