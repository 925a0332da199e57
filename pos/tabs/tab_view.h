// The tab screen's state and what every command of it shares: opening a tab, its totals,
// the line area and leaving the screen.
//
// The shown tab file stays open (so locked against other stations) from its opening until the
// screen leaves it. The line area shows up to ten records from the top record on, voided lines
// left out; each row addresses the line it shows, so the cursor bar, void, one more and patron
// act on what the operator sees.
#ifndef VELP_POS_TABS_TAB_VIEW_H_
#define VELP_POS_TABS_TAB_VIEW_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pos/core/station.h"
#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"

namespace velp::pos {

inline constexpr int kFirstLineRow = 8;
inline constexpr int kLastLineRow = 17;
inline constexpr int kLinesPerPage = 10;

struct TabView {
  explicit TabView(Station& s) : st(s) {}

  Station& st;
  std::optional<RecordFile> tab;  // the shown tab, open while it is shown
  std::string tab_name;           // its DOS name
  int tab_operator = 0;
  float guests = 0;
  long next_free = 2;
  long top = 2;  // record of the page's first line
  int cursor_row = kFirstLineRow;
  bool split = false;
  int item_count = 0;
  std::vector<long> rows;  // the record shown on each row from row 8 on
  std::string saved_line;  // the cursor row as shown before the bar
  std::string damaged;     // the name of a damaged tab met, reported again on leaving

  // The record shown on the cursor row; nothing on an empty row.
  std::optional<long> RecordUnderCursor() const;
  bool waitress() const { return st.config.waitress == WaitressMode::kYes; }
  // The tab directory in use is the local one ("C:\PROD\" in any case).
  bool LocalTabs() const;
};

// Makes `table` the current table, opens its tab and shows it. Returns false when the screen
// is to be left: the tab has no operator (no tab) or its header is damaged.
bool OpenShownTab(TabView& v, int table);

// Opens the shown tab again (after the sorter) and shows it.
bool ReopenShownTab(TabView& v);

// Closes the shown tab and sets the totals panel values and running total to 0.
void CloseShownTab(TabView& v);

// Runs `f` on records first to end - 1 of the shown tab, read in one stretch under the handler
// in force (a record the file does not hold is error 62).
void ForEachLine(TabView& v, long first, long end,
                 const std::function<void(long r, const CheckLineRecord& line)>& f);

// Totals and item count over the tab's lines that are not voided.
void ComputeTotals(TabView& v);

// Item count, table, totals panel and line area.
void RedisplayTab(TabView& v);

// The line area from the top record.
void ShowLineArea(TabView& v);

// Record n of the shown tab, read or written under the handler in force.
CheckLineRecord ReadLine(TabView& v, long n);
void WriteLine(TabView& v, long n, const CheckLineRecord& line);

// Why the tab screen is left, which decides whether its table stays current.
enum class TabExit {
  kLetTableGo,  // Esc, a payment, a table reached without a tab, checks printed
  kAddToTab,    // "A": the table stays current and the items rung next go to its tab
};

// Closes the tab, restores the screen under it and shows the check number; the table stays
// current only on kAddToTab, and the banner then shows it. The local tab directory and table
// file are restored.
void LeaveTabScreen(TabView& v, TabExit exit);

}  // namespace velp::pos

#endif  // VELP_POS_TABS_TAB_VIEW_H_
