// The report over the database velpsync fills: the figures of the tapes and journals the
// database holds, made by the same FigureBuilder as the report over the files and from the same
// records, each tape's raw 108-byte records in order and then its journal's raw records in
// sequence order, read back from the tables instead of the files. Everything is read in one
// transaction that only reads, so a push committed meanwhile is seen whole or not at all, and
// nothing is written.
//
// The tapes go site by site (by name), each site's by business date, station and name, as the
// report over a folder of tapes takes them by date and name. In a report of several sites each
// site's figures are kept apart as well (Figures::sites), with the time of its last push. A
// tape is named with its place where the name alone could be another's: its site in a report
// of several sites ("THE QUAY/a122326.TAP"), its station where a site has more than one ("TILL
// 2/a122326.TAP", "THE QUAY/TILL 2/a122326.TAP"), so the tapes two stations opened on one day
// stay apart.
//
// The open tabs are each station's last snapshot, with the time it was seen, when the report
// covers that station's current tape (the one it is not done with). The tabs of a site's
// shared tables (G:\PROD\) are in the snapshot of every station that uses them, and are taken
// once per site and table, from the latest snapshot that holds it. Operators are shown by
// number: the database holds no names.
#ifndef VELP_REPORT_DATABASE_REPORT_H_
#define VELP_REPORT_DATABASE_REPORT_H_

#include <string>
#include <vector>

#include "report/report.h"
#include "report/tape_set.h"
#include "shared/db/database.h"

namespace velp::report {

struct DatabaseScope {
  // The sites to report, each matched to a site's name ignoring case; none for every site.
  std::vector<std::string> sites;
  DateRange range;  // the tapes of these business dates
};

// The report of the tapes `scope` selects in `db`. Throws db::DbError when the database fails or
// holds tables of another version, ReportError for a site it does not hold and when no tape is
// left to report.
Report BuildDatabaseReport(db::Database& db, const DatabaseScope& scope);

}  // namespace velp::report

#endif  // VELP_REPORT_DATABASE_REPORT_H_
