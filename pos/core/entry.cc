/*
 * Changes the entry's lines, table and totals.
 */
#include "pos/core/entry.h"

namespace velp::pos {

bool Entry::AddLine(EntryLine line) {
  // With 99 lines held one more still fits; with 100 the new line is refused.
  if (line_count() >= kMaxLines) return false;
  lines_.push_back(std::move(line));
  return true;
}

void Entry::SelectTable(int table, std::string_view banner) {
  table_ = table;
  banner_ = banner;
}

void Entry::Deselect() {
  table_ = 0;
  banner_.clear();
}

void Entry::Reset() {
  lines_.clear();
  running_total = 0;
  last = PricedLine{};
  table_ = 0;
  modifier = ModifierMode{};
}

}  // namespace velp::pos
