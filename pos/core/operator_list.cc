/*
 * Searches and edits the numbers in sign-on order; Add does not test for a duplicate, and Remove
 * erases only the first match, so a number added twice stays listed once.
 */
#include "pos/core/operator_list.h"

#include <algorithm>

namespace velp::pos {

bool OperatorList::Contains(int n) const {
  return std::find(numbers_.begin(), numbers_.end(), n) != numbers_.end();
}

bool OperatorList::Add(int n) {
  if (full()) return false;
  numbers_.push_back(n);
  return true;
}

void OperatorList::RemoveLast() {
  if (!numbers_.empty()) numbers_.pop_back();
}

void OperatorList::Remove(int n) {
  auto it = std::find(numbers_.begin(), numbers_.end(), n);
  if (it != numbers_.end()) numbers_.erase(it);
}

}  // namespace velp::pos
