// A report of the tapes a command line names: their figures, the operators' names, and the
// open tabs when the report covers the current tape. Making it only reads: no file is locked
// or written, so it runs while stations ring.
#ifndef VELP_REPORT_REPORT_H_
#define VELP_REPORT_REPORT_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "report/figures.h"
#include "report/open_tabs.h"
#include "report/tape_set.h"
#include "shared/io/site.h"

namespace velp::report {

inline constexpr char kProgramName[] = "velpreport";

struct Report {
  Figures figures;
  std::map<int, std::string> operator_names;  // the operators PASSWORD.DAT holds
  // Whether names were looked for in PASSWORD.DAT: a report over a database has none to read,
  // and shows operators by number only.
  bool names_read = true;
  std::optional<std::string> current_tape;  // stat.dat's tape, when the report covers it
  std::optional<OpenTabs> open_tabs;        // read when the report covers the current tape
  // The journals that do not hold as written, each its first fault and what the report did.
  std::vector<std::string> journal_faults;
  std::vector<std::string> notes;  // for stderr, one line each
};

// Reads the tapes `names` give (SelectTapes), each with its journal, into a report. stat.dat in
// the site's directory names the current tape and its record count; without a readable one no
// tape is current. The journal faults and the figures' remarks are notes too.
// Throws Error and ReportError as SelectTapes and ScanTape do, before anything is written.
Report BuildReport(const std::vector<std::string>& names, const DateRange& range, const Site& site);

}  // namespace velp::report

#endif  // VELP_REPORT_REPORT_H_
