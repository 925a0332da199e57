// Code page 437, the character set of the screen cells, to and from Unicode.
//
// 0x20-0x7E are ASCII; 0x01-0x1F and 0x7F are the PC glyphs (U+263A ... U+2302); 0x80-0xFF the
// accented letters, box drawing and symbols. Byte 0x00 maps to U+00A0 and 0xFF to U+25A1 so a
// text form of a screen keeps every byte distinct.
#ifndef VELP_SHARED_BASE_CP437_H_
#define VELP_SHARED_BASE_CP437_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velp {

char32_t Cp437ToUnicode(uint8_t byte);
// The byte whose glyph is `c`, or nullopt.
std::optional<uint8_t> UnicodeToCp437(char32_t c);

// Whole strings: bytes to UTF-8, and UTF-8 back to bytes (nullopt on invalid UTF-8 or a
// character with no code page 437 glyph).
std::string Cp437ToUtf8(std::string_view bytes);
std::optional<std::string> Utf8ToCp437(std::string_view utf8);

}  // namespace velp

#endif  // VELP_SHARED_BASE_CP437_H_
