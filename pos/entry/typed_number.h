// A number typed on the prompt line and ended by Enter, as the quantity change asks for it.
#ifndef VELP_POS_ENTRY_TYPED_NUMBER_H_
#define VELP_POS_ENTRY_TYPED_NUMBER_H_

#include <optional>
#include <string>
#include <string_view>

#include "shared/screen/console.h"

namespace velp::pos {

// The value of `text` when the whole of it (blanks around it aside) is one number: an
// optional sign, digits with at most one point, at least one digit. Anything else is nothing.
std::optional<float> ParseTypedNumber(std::string_view text);

// Reads a number typed at the cursor: characters are echoed, Backspace takes the last one
// back, Enter ends. A text that is no number is wiped and asked for again. Esc gives nothing.
std::optional<float> ReadTypedNumber(Console& console, size_t max_length = 12);

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_TYPED_NUMBER_H_
