// Code page 437 conversions: every byte survives the trip through Unicode and UTF-8.
#include "shared/base/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace velp {
namespace {

// Checks the conversions between code page 437 bytes, Unicode code points and UTF-8 text in both
// directions: first over all 256 byte values, then against a table of fixed glyphs, then with
// input that must yield no value.
TEST(Cp437Test, EveryByteRoundTrips) {
  std::set<char32_t> seen;
  std::string all;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    const char32_t c = Cp437ToUnicode(byte);
    // insert().second is false for a code point already in the set, so two bytes mapped to one
    // glyph fail here.
    EXPECT_TRUE(seen.insert(c).second) << "byte " << b << " shares its glyph";
    ASSERT_EQ(UnicodeToCp437(c), byte) << "byte " << b;
    all += static_cast<char>(byte);
  }
  const auto back = Utf8ToCp437(Cp437ToUtf8(all));
  // Must stop the test on failure, since the next line dereferences the optional.
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all);
}

TEST(Cp437Test, KnownGlyphs) {
  struct Row {
    const char* name;
    uint8_t byte;
    char32_t glyph;
    const char* utf8;
  };
  const Row rows[] = {
      {"no-break space for 0x00", 0x00, 0x00A0, "\u00A0"},
      {"smiley", 0x01, 0x263A, "\u263A"},
      {"down triangle", 0x1F, 0x25BC, "\u25BC"},
      {"blank", 0x20, 0x0020, " "},
      {"tilde", 0x7E, 0x007E, "~"},
      {"house", 0x7F, 0x2302, "\u2302"},
      {"C cedilla", 0x80, 0x00C7, "\u00C7"},
      {"pound", 0x9C, 0x00A3, "\u00A3"},
      {"light vertical", 0xB3, 0x2502, "\u2502"},
      {"double down and right", 0xC9, 0x2554, "\u2554"},
      {"double horizontal", 0xCD, 0x2550, "\u2550"},
      {"full block", 0xDB, 0x2588, "\u2588"},
      {"black square", 0xFE, 0x25A0, "\u25A0"},
      {"white square for 0xFF", 0xFF, 0x25A1, "\u25A1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Cp437ToUnicode(row.byte), row.glyph);
    // The count-and-character constructor keeps byte 0x00 as a one-character string; a C string
    // would end there and be empty.
    EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(row.byte))), row.utf8);
    EXPECT_EQ(Utf8ToCp437(row.utf8), std::string(1, static_cast<char>(row.byte)));
  }
}

TEST(Cp437Test, RejectsWhatHasNoByte) {
  struct Row {
    const char* name;
    // A std::string, unlike the const char* above, carries its length, so the row with an embedded
    // NUL reaches the converter as all three bytes.
    std::string utf8;
  };
  const Row rows[] = {
      {"euro sign has no glyph", "A\u20ACB"}, {"NUL is not a glyph", std::string("A\0B", 3)},
      {"truncated sequence", "A\xE2\x95"},    {"stray continuation byte", "\x80"},
      {"overlong slash", "\xC0\xAF"},         {"encoded surrogate", "\xED\xA0\x80"},
      {"invalid lead byte", "\xFF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Utf8ToCp437(row.utf8), std::nullopt);
  }
  EXPECT_EQ(UnicodeToCp437(0x20AC), std::nullopt);
  // Empty text is valid input: the result holds an empty string, which differs from nullopt.
  EXPECT_EQ(Utf8ToCp437(""), std::string());
}

}  // namespace
}  // namespace velp
