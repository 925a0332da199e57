/*
 * Opens, totals, draws and closes the tab held in a TabView, and reads and writes its records.
 * Opening goes from the header through the totals to the line area, and both totals and drawing
 * read the lines through ForEachLine. The record list built while drawing later ties a screen row
 * back to its tab record. Totals live in the station's entry, not in the view, so closing has to
 * clear them. After an opening that returns false, LeaveTabScreen must still run, as it closes the
 * file and reports a damaged tab.
 */
#include "pos/tabs/tab_view.h"

#include <algorithm>

#include "pos/core/access.h"
#include "pos/core/priced_line.h"
#include "pos/display/line_list.h"
#include "pos/display/main_rows.h"
#include "pos/entry/tab_file.h"
#include "pos/tabs/table_status.h"
#include "shared/base/errors.h"
#include "shared/base/numtext.h"
#include "shared/base/text.h"
#include "shared/io/record_reader.h"
#include "shared/records/table_record.h"
#include "shared/screen/colors.h"
#include "shared/screen/prompt_line.h"
#include "shared/screen/windows.h"

namespace velp::pos {
namespace {

using R = CheckLineRecord;

constexpr char kLeaveBanner[] = "   Adding to Tab ##             ";

// The first word of the operator's name, at most 12 characters (blank included).
std::string ShortName(const std::string& name) {
  // The blank is looked for in the first 20 characters only. "MARY ANN" has it at 4, so n is 5 and
  // the result is "MARY "; with no blank n is 21 and the limit of 12 decides.
  const std::string first20 = name.substr(0, std::min<size_t>(20, name.size()));
  size_t n = first20.find(' ');
  n = n == std::string::npos ? 21 : n + 1;
  return name.substr(0, std::min<size_t>(std::min<size_t>(n, 12), name.size()));
}

// Opens v.tab_name and shows it (step 2 on of opening a tab).
bool ShowOpenedTab(TabView& v) {
  Station& st = v.st;
  Console& c = st.console;
  std::optional<OpenedTab> opened = OpenSoundTab(st, v.tab_name);
  if (!opened) {
    v.damaged = v.tab_name;
    return false;
  }
  v.tab = std::move(opened->file);
  v.item_count = 0;
  const TabHeader header(opened->header);
  v.guests = header.Guests();
  v.tab_operator = header.Operator();
  // Operator 0 means the table has no tab. The file is already in v.tab by now and stays open
  // until CloseShownTab.
  if (v.tab_operator == 0) return false;
  v.next_free = header.NextFree();
  c.Send(ShowWindowCommand(window::kTabLines));
  c.Send(ShowWindowCommand(window::kTabPanel));
  c.WriteAt(4, 32, ShortName(OperatorName(st, v.tab_operator)));
  c.WriteAt(5, 32, FormatPicture("####", v.guests));
  // Lines start at record 2, so ten of them fill records 2 to 11 and next_free is 12; 13 or above
  // means a second page. Voided lines count here too.
  if (v.next_free > 12) {
    c.Color(color::kFlashWhite);
    c.WriteAt(20, 40, "more");
    c.Color(color::kNormal);
  }
  // Must come before RedisplayTab, which shows the item count and takes the running total from
  // what is added up here.
  ComputeTotals(v);
  v.top = 2;
  RedisplayTab(v);
  return true;
}

}  // namespace

std::optional<long> TabView::RecordUnderCursor() const {
  // Row 10 gives index 2. A row above the first line becomes a huge unsigned index, so the one
  // bounds check covers both ends.
  const size_t i = static_cast<size_t>(cursor_row - kFirstLineRow);
  if (i >= rows.size()) return std::nullopt;
  return rows[i];
}

bool TabView::LocalTabs() const {
  return ToUpper(st.files.tab_directory) == ToUpper(kLocalTabDirectory);
}

bool OpenShownTab(TabView& v, int table) {
  // A table the table file does not hold has no tab, and none is made for it.
  if (!TableHeld(v.st, table)) return false;
  // The tab name is worked out from the station alone, so the table has to be selected first.
  v.st.entry.SelectTable(table, "");
  v.tab_name = CurrentTabName(v.st);
  return ShowOpenedTab(v);
}

bool ReopenShownTab(TabView& v) { return ShowOpenedTab(v); }

void CloseShownTab(TabView& v) {
  if (v.tab) {
    v.st.handlers.Run([&] { v.tab->Close(); });
    v.tab.reset();
  }
  Entry& e = v.st.entry;
  e.last = PricedLine{};
  e.running_total = 0;
}

CheckLineRecord ReadLine(TabView& v, long n) {
  CheckLineRecord line;
  ReadTabRecord(v.st, *v.tab, n, line);
  return line;
}

void WriteLine(TabView& v, long n, const CheckLineRecord& line) {
  WriteTabRecord(v.st, *v.tab, n, line);
}

void ForEachLine(TabView& v, long first, long end,
                 const std::function<void(long r, const CheckLineRecord& line)>& f) {
  if (first >= end) return;
  // The reader takes its last record inclusively, hence end - 1; an empty range must have returned
  // before this.
  RecordReader reader(*v.tab, first, end - 1);
  for (long r = first; r < end; ++r) {
    CheckLineRecord line;
    v.st.handlers.Run([&] {
      const std::span<const uint8_t> bytes = reader.Next();
      if (bytes.empty()) throw Error(kErrPastEnd, v.tab->path());
      std::copy(bytes.begin(), bytes.end(), line.bytes.begin());
    });
    f(r, line);
  }
}

void ComputeTotals(TabView& v) {
  Entry& e = v.st.entry;
  e.last = PricedLine{};
  v.item_count = 0;
  ForEachLine(v, 2, v.next_free, [&](long, const CheckLineRecord& line) {
    if (IsCancelled(line)) return;
    e.last += PricedLine::Stored(line);
    // Modifier lines add to the amounts but not to the count, and a line counts once whatever its
    // quantity.
    if (!IsModifierLine(line)) ++v.item_count;
  });
}

void RedisplayTab(TabView& v) {
  Station& st = v.st;
  Console& c = st.console;
  c.Color(color::kNormalOnBlue);
  c.WriteAt(13, 58, FormatPicture("###", static_cast<float>(v.item_count)));
  c.Color(color::kNormal);
  st.entry.running_total = st.entry.last.amount;
  c.WriteAt(3, 32, FormatPicture("####", static_cast<float>(st.entry.table())));
  ShowTotalsPanel(st);
  ShowLineArea(v);
}

void ShowLineArea(TabView& v) {
  Console& c = v.st.console;
  c.Send(ShowWindowCommand(window::kBlankTab));
  c.Color(color::kBlackOnGrey);
  for (int row = kFirstLineRow; row <= kLastLineRow; ++row) c.WriteAt(row, 9, " ");
  c.Color(color::kNormal);
  v.rows.clear();
  // A page is ten records, not ten visible lines. With top 2, next_free 5 and record 3 voided,
  // rows 8 and 9 show records 2 and 4 and v.rows is {2, 4}; the row comes from the list's size, so
  // voided lines leave no gap.
  ForEachLine(v, v.top, std::min(v.top + kLinesPerPage, v.next_free),
              [&](long r, const CheckLineRecord& line) {
                if (IsCancelled(line)) return;
                const int row = kFirstLineRow + static_cast<int>(v.rows.size());
                v.rows.push_back(r);
                c.Color(color::kYellowOnGrey);
                c.WriteAt(row, 9, line.Text(R::kPatron));
                c.Color(color::kNormal);
                const bool condiment = IsModifierLine(line);
                if (!condiment) {
                  c.WriteAt(row, 11,
                            FormatPicture("##", static_cast<float>(line.Int(R::kQuantity))));
                }
                c.WriteAt(row, 14, line.Text(R::kDescription));
                if (!condiment) {
                  c.WriteAt(row, 37,
                            FormatPicture("####.##", static_cast<float>(line.Decimal(R::kAmount))));
                }
              });
}

void LeaveTabScreen(TabView& v, TabExit exit) {
  Station& st = v.st;
  Console& c = st.console;
  CloseShownTab(v);
  c.Send(RestoreScreenCommand(kViewBuffer));
  c.Color(color::kBright);
  ShowCheckNumber(st);
  c.Color(color::kNormal);
  prompt::Clear(c, prompt::kSeventy);
  if (exit == TabExit::kAddToTab) {
    st.entry.SelectTable(st.entry.table(), kLeaveBanner);
    ShowTabBanner(st);
  } else {
    st.entry.Deselect();
  }
  c.Color(color::kNormal);
  UseLocalTables(st);
  if (!v.damaged.empty()) ReportDamagedTab(st, v.damaged);
}

}  // namespace velp::pos
