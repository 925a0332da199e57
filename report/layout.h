// The report as text: a summary, the journals' sections (tenders, tips, checks left
// unfinished, exceptions) and one section per key (operator, class, product, hour, tape), each
// a title, a line of column headings and its lines, at most 80 columns of code page 437. The screen
// shows the sections page by page; the plain text prints them one after the other.
#ifndef VELP_REPORT_LAYOUT_H_
#define VELP_REPORT_LAYOUT_H_

#include <string>
#include <string_view>
#include <vector>

#include "report/report.h"

namespace velp::report {

inline constexpr int kBarWidth = 40;  // the bar of the busiest hour

struct Section {
  std::string title;
  std::string heading;  // the column headings; "" for none
  std::vector<std::string> lines;
};

// The summary (totals, the checks, the two drawer figures and, when the report covers the
// current tape, the open tabs); the journals' figures: tenders by name with the tapes whose
// tenders are unknown and the journals that do not hold, tips by operator, the checks left
// unfinished, exceptions by kind and by operator; then operators by number with their names,
// classes, products best first (by amount), hours in the order of a business day (05 to 04,
// then the lines without a time) as a bar chart scaled to the busiest hour drawn with `bar`,
// and the tapes in the order read.
std::vector<Section> LayOut(const Report& report, char bar);

// What a class of sale lines holds, where the station gives it a meaning ("special prices"
// for S, "coupons, comps, promotions" for U); "" for the others.
const char* ClassName(char c);

// What the report covers: "a122326.TAP (12-23-26)", "3 tapes, 12-23-26 to 12-25-26".
std::string ScopeText(const Report& report);

// The plain text form: a title line with the scope, then each section after a blank line,
// every line ended by `line_end`. Lines are code page 437 bytes as they stand (for a printer),
// or with `utf8` in UTF-8 (for a Linux terminal or file).
std::string PlainText(const Report& report, std::string_view line_end, bool utf8 = false);

}  // namespace velp::report

#endif  // VELP_REPORT_LAYOUT_H_
