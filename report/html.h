// The report as a page to look at: one HTML file that holds everything it shows (its style
// inline, its charts inline SVG, no script, no link to anything outside it) and says so in a
// Content-Security-Policy of its own, so a browser fetches nothing for it. It reads on a
// 360-pixel phone and prints on A4. Every number on it is the CSV's (FigureRows), so the
// two forms agree to the cent.
#ifndef VELP_REPORT_HTML_H_
#define VELP_REPORT_HTML_H_

#include <string>

#include "report/report.h"

namespace velp::report {

// The page, UTF-8: the headline figures (sales, checks, what the drawer should hold), the
// drawer reconciliation, the sales and their tax, sales by hour as a bar chart (business-day
// order, 05 to 04, then the lines without a time), products best first and operators with
// bars, the open tabs when the report covers the current tape, for a chain one row per site
// with its figures and the time of its last push, classes, tapes, and the report's notes. Every
// chart has its table. The same report gives the same bytes.
std::string HtmlPage(const Report& report);

// Writes HtmlPage(report) to the file `typed` names: a Linux path, or a DOS name (one with a
// drive or a backslash, C:\REPORTS\DAY.HTM) through the site's drives. The page is written
// beside the file and renamed over it once it is on disk, so a reader sees the old page or
// the new one. Throws Error naming the file as typed (76 for a folder that is not there, 75
// for a file that cannot be written or a link out of the site).
void WriteHtmlPage(const Report& report, const std::string& typed);

}  // namespace velp::report

#endif  // VELP_REPORT_HTML_H_
