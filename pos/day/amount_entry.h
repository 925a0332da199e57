// The amount typed at the cash prompts (starting cash, cash out, overring, cash tendered): up
// to 7 characters of digits with at most one ".", echoed where it is typed. A key that makes
// the text longer or adds a second "." starts the entry again from empty without a word.
#ifndef VELP_POS_DAY_AMOUNT_ENTRY_H_
#define VELP_POS_DAY_AMOUNT_ENTRY_H_

#include <functional>
#include <optional>
#include <string>

#include "pos/core/station.h"

namespace velp::pos {

inline constexpr size_t kAmountWidth = 7;

// Reads keys until Enter (the text typed) or Esc (nullopt). `start` clears the place and is
// run before the first key and at every restart; each digit or "." is added to the text and
// the text written at `row`, `col` in the colour in force. Other keys are ignored.
std::optional<std::string> ReadAmountText(Station& st, int row, int col,
                                          const std::function<void()>& start);

// The amount of an entry text by the leading-number rule; an empty text is 0.
float AmountOf(const std::string& text);

}  // namespace velp::pos

#endif  // VELP_POS_DAY_AMOUNT_ENTRY_H_
