// The entry being rung: its lines, the totals of the last line and of the entry, the table it
// goes to and where the ITEM window stands. The entry reset clears it (the tab banner is
// cleared where a table is deselected). The lines are the one count of the entry: there is no
// line count apart from them. The table and its banner change together, through SelectTable
// and Deselect only.
#ifndef VELP_POS_CORE_ENTRY_H_
#define VELP_POS_CORE_ENTRY_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pos/core/priced_line.h"

namespace velp::pos {

// The line the modifier pages add to, fixed when the pages open with the mode not yet started,
// and the ITEM window's category and page from before the pages opened.
struct ModifierMode {
  bool active = false;     // set by the first modifier applied; ringing an item clears it
  long record = 0;         // the modified line's record on the tape or in the tab
  int position = 0;        // its line of the entry (below 1: a line of an earlier entry)
  std::string line_class;  // its class, found when the mode started
  int saved_category = 5;
  int saved_page = 1;
};

// The line a modifier raised and its price, tax and amount fields as they stood before (their
// decimal texts, so giving them back restores them exactly).
struct RaisedLine {
  long record = 0;
  int position = 0;  // its line of the entry (below 1: a line of an earlier entry)
  std::string price, tax, amount;
};

struct EntryLine {
  float quantity = 0;
  std::string description;
  float amount = 0;
  long record = 0;                                  // its record on the tape or in the tab
  int generation = -1;                              // on a tab: the generation it was written in
  std::optional<RaisedLine> raised = std::nullopt;  // a modifier line: the line it raised
};

class Entry {
 public:
  static constexpr int kMaxLines = 100;

  int line_count() const { return static_cast<int>(lines_.size()); }
  bool has_lines() const { return !lines_.empty(); }
  // Line k, from 1 to line_count().
  const EntryLine& line(int k) const { return lines_[k - 1]; }
  EntryLine& line(int k) { return lines_[k - 1]; }
  // Adds a line at the end; false (nothing added) when the entry holds kMaxLines already.
  bool AddLine(EntryLine line);
  void ClearLines() { lines_.clear(); }

  // No lines and no table: what the keys that leave the main screen ask for.
  bool empty() const { return !has_lines() && table_ == 0; }

  // 0 = no table (direct sale); otherwise 1 to the Number of Tables.
  int table() const { return table_; }
  // The tab banner written at row 2 with the table number, shown only while a table is
  // current; a table the tab screen shows has none until items are added to it.
  const std::string& banner() const { return banner_; }
  // Makes `table` (1 or more) the current table, shown on row 2 with `banner`.
  void SelectTable(int table, std::string_view banner);
  // No table any more, and no banner.
  void Deselect();

  // The entry reset: no lines, totals 0, no table, no modifier mode (a new entry never adds to
  // a line of the last one); quantity, page and category are set by the
  // reset itself after the sign-on. The banner stays: it is shown only with a table, and every
  // selection sets its own.
  void Reset();

  float running_total = 0;
  PricedLine last;  // the last line's price, tax and amount (on the tab screen: the tab's totals)
  float quantity = 1;  // for the next item
  int category = 5;
  int page = 1;
  int product_page = 0;  // the product page the ITEM window shows
  ModifierMode modifier;

 private:
  std::vector<EntryLine> lines_;
  int table_ = 0;
  std::string banner_;
};

}  // namespace velp::pos

#endif  // VELP_POS_CORE_ENTRY_H_
