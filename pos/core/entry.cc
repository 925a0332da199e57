#include "pos/core/entry.h"

namespace velp::pos {

bool Entry::AddLine(EntryLine line) {
  if (line_count() >= kMaxLines) return false;
  lines_.push_back(std::move(line));
  return true;
}

void Entry::Reset() {
  lines_.clear();
  running_total = price = tax = amount = 0;
  table = 0;
  modifier = ModifierMode{};
}

}  // namespace velp::pos
