// UTF-8, the encoding of every text file a person edits (screen texts, the screen library)
// and of what the terminal shows.
#ifndef VELP_SHARED_BASE_UTF8_H_
#define VELP_SHARED_BASE_UTF8_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velp {

// Appends the UTF-8 form of code point `c` (at most U+10FFFF) to `out`.
void AppendUtf8(std::string& out, char32_t c);

// Decodes the character at `pos` and moves `pos` past it; nullopt, with `pos` unchanged, on a
// malformed sequence (cut short, overlong, a surrogate or beyond U+10FFFF).
std::optional<char32_t> NextUtf8(std::string_view s, size_t& pos);

// The code points of `s`; nullopt when any sequence is malformed.
std::optional<std::u32string> DecodeUtf8(std::string_view s);

}  // namespace velp

#endif  // VELP_SHARED_BASE_UTF8_H_
