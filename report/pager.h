// The report on the terminal: the sections cut into pages of the 80x25 screen, a page at a
// time. Row 1 names the report and the page, rows 3 and 4 the section and its headings, rows
// 5 to 23 its lines, row 25 the keys. A section longer than a page goes on over the next ones.
#ifndef VELP_REPORT_PAGER_H_
#define VELP_REPORT_PAGER_H_

#include <span>
#include <string>
#include <vector>

#include "report/layout.h"
#include "shared/screen/console.h"
#include "shared/screen/key_table.h"

namespace velp::report {

inline constexpr int kBodyRow = 5;
inline constexpr int kBodyRows = 19;  // rows 5 to 23
inline constexpr char kKeysLine[] =
    "PgDn next page  PgUp page before  Home first  End last  Esc ends";
inline constexpr char kScreenBar = '\xDB';  // the full block of code page 437

struct Page {
  std::string title;  // the section's, with "(continued)" after its first page
  std::string heading;
  std::vector<std::string> lines;
};

// Every section on one page or more, kBodyRows lines to a page.
std::vector<Page> Paginate(const std::vector<Section>& sections);

enum class PagerOutcome { kStay, kEnd };

struct PagerState {
  Console& console;
  std::string scope;
  std::vector<Page> pages;
  size_t page = 0;
};

// Draws the page `st.page` over the whole screen.
void ShowPage(PagerState& st);

// PgDn and PgUp one page on (not past either end), Home the first page, End the last, Esc
// ends; any other key does nothing.
std::span<const KeyRule<PagerState, PagerOutcome>> PagerKeys();

// Shows the report from its summary until Esc.
void RunPager(Console& console, const Report& report);

}  // namespace velp::report

#endif  // VELP_REPORT_PAGER_H_
