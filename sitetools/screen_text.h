// The text form of a screen image (.scr) that a person can edit, and its compilation.
//
//   velp-screen
//   header 0xB800 0x0000 4000     optional: segment, offset, length
//   legend . 7,0                  one character per colour pair
//   chars                         then 25 rows of code page 437 glyphs as UTF-8
//   colors                        then 25 rows of legend characters
//
// Compiling and dumping are exact inverses on the bytes of the image: text -> .scr -> text ->
// .scr gives the same file.
#ifndef VELP_SITETOOLS_SCREEN_TEXT_H_
#define VELP_SITETOOLS_SCREEN_TEXT_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velp::sitetools {

struct ScreenImageFile {
  static constexpr uint16_t kDefaultSegment = 0xB800;
  static constexpr uint16_t kDefaultLength = 4000;
  static constexpr size_t kCellBytes = 4000;

  uint16_t segment = kDefaultSegment;
  uint16_t offset = 0;
  uint16_t length = kDefaultLength;  // bytes of cell data the file holds (at most 4000)
  // Character and attribute of each cell, rows from the top; bytes at `length` and beyond are
  // not part of the file.
  std::array<uint8_t, kCellBytes> cells{};
};

// Parses the text form. On failure returns false with *error as "FILE:LINE: message".
bool ParseScreenText(std::string_view text, std::string_view file_name, ScreenImageFile* out,
                     std::string* error);

// The text form of an image.
std::string FormatScreenText(const ScreenImageFile& image,
                             const std::vector<std::string>& notes = {});

// The .scr bytes: 0xFD, segment, offset, length (16-bit little-endian), then `length` bytes.
std::string EncodeScreenFile(const ScreenImageFile& image);

// Reads .scr bytes. A header that claims more data than the file holds keeps what is there
// (with a note saying so, as a comment for the text form). Returns false with *error as
// "FILE: message" when the bytes are no screen image.
bool DecodeScreenFile(std::string_view bytes, std::string_view file_name, ScreenImageFile* out,
                      std::vector<std::string>* notes, std::string* error);

// Attribute byte of the colour pair (fg 0-31, 16 and above flashing; bg 0-15, low three bits).
uint8_t PairAttribute(int fg, int bg);

}  // namespace velp::sitetools

#endif  // VELP_SITETOOLS_SCREEN_TEXT_H_
