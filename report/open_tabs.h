// The site's open tabs, whose money is not on the tape yet: the tab files "tabN.chk" of the
// local tab directory c:\PROD\ and, when drive G is mapped to another directory, of the
// network one G:\PROD\. Each is read read-only, so no station is held up; a tab whose sort was
// stopped is read as the sort's redo file will leave it, without finishing the sort.
#ifndef VELP_REPORT_OPEN_TABS_H_
#define VELP_REPORT_OPEN_TABS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "report/figures.h"

namespace velp::report {

inline constexpr char kLocalTabs[] = "c:\\PROD\\";
inline constexpr char kNetworkTabs[] = "G:\\PROD\\";

struct OpenTab {
  std::string directory;  // kLocalTabs or kNetworkTabs
  int table = 0;
  long lines = 0;        // its lines, without cancelled and modifier lines
  int64_t quantity = 0;  // of those lines
  double amount = 0;     // of its lines that are not cancelled
  int op = 0;            // the operator who last added to it
  // Where the tab is when a report covers more than one station (the report over a
  // database): "TILL 2/" or "THE QUAY/TILL 2/" before a station's own table, "THE QUAY/"
  // before a table of a site's shared tables; "" otherwise.
  std::string place{};
};

// When a station's tabs were read: the report over a database shows each station's last
// snapshot of them, with the time velpsync saw them.
struct TabsSeen {
  std::string site;     // in code page 437
  std::string station;  // in code page 437
  std::string at;       // UTC, "2026-12-23T19:45:00Z"
};

struct OpenTabs {
  std::vector<OpenTab> tabs;       // every tab with a line, by directory and table
  std::vector<std::string> notes;  // tabs that could not be read, one line each
  std::vector<TabsSeen> seen{};    // from a database: each station's snapshot; empty otherwise
};

OpenTabs ReadOpenTabs();

// The lines, quantity and amount of `tabs` together.
Tally TotalOf(const std::vector<OpenTab>& tabs);

}  // namespace velp::report

#endif  // VELP_REPORT_OPEN_TABS_H_
