// Table, operator and check numbers are typed or read as numbers and held as integers (the
// record formats store them in 2-byte integer fields). A typed number is checked once, here.
#ifndef VELP_POS_CORE_WHOLE_NUMBER_H_
#define VELP_POS_CORE_WHOLE_NUMBER_H_

#include <cmath>
#include <optional>

namespace velp::pos {

// `v` as an integer when it is whole and within [lo, hi]; nothing otherwise.
inline std::optional<int> WholeNumber(double v, int lo, int hi) {
  if (!(v >= lo && v <= hi) || v != std::floor(v)) return std::nullopt;
  return static_cast<int>(v);
}

// A typed operator number: the number when it is whole (it may still name no record), -1 (no
// record has it) when it is not.
inline int OperatorNumberOf(double v) { return WholeNumber(v, -32768, 32767).value_or(-1); }

}  // namespace velp::pos

#endif  // VELP_POS_CORE_WHOLE_NUMBER_H_
