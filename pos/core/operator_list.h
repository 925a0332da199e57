// The active operator list: the operators signed on at this station, in the order they signed
// on, at most 20 (they fill row 25 of the table layout). Positions count from 1.
#ifndef VELP_POS_CORE_OPERATOR_LIST_H_
#define VELP_POS_CORE_OPERATOR_LIST_H_

#include <vector>

namespace velp::pos {

class OperatorList {
 public:
  static constexpr int kMax = 20;

  int count() const { return static_cast<int>(numbers_.size()); }
  bool full() const { return count() >= kMax; }
  // Operator at position i (1 to count); position 0 holds 0.
  int at(int i) const { return i >= 1 && i <= count() ? numbers_[i - 1] : 0; }
  // The number at the end of the list, 0 when it is empty.
  int last() const { return at(count()); }

  bool Contains(int n) const;
  // Adds n at the end; false (nothing added) when the list is full.
  bool Add(int n);
  void RemoveLast();
  // Removes n where it stands; later entries move up one position.
  void Remove(int n);

 private:
  std::vector<int> numbers_;
};

}  // namespace velp::pos

#endif  // VELP_POS_CORE_OPERATOR_LIST_H_
