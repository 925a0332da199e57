// Number-to-text, leading-number, pictures and the small conversions beside them.
#include "shared/base/numtext.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shared/base/errors.h"

namespace velp {
namespace {

// Expected texts start with a sign place, blank for zero and above and '-' below zero. A float
// gets at most seven significant digits, so 12345678 rounds to 1.234568E+07, while 9999999 still
// fits in plain form and 1E+07 does not. Below one, .0000001 uses all seven places; 1.5E-08 would
// need nine and switches to an exponent.
TEST(NumTextTest, SingleToText) {
  struct Row {
    const char* name;
    float value;
    const char* text;
  } rows[] = {
      {"quarter", 0.25f, " .25"},
      {"whole", 2.0f, " 2"},
      {"negative fraction", -3.1f, "-3.1"},
      {"zero", 0.0f, " 0"},
      {"negative zero", -0.0f, " 0"},
      {"price with cents", 12.95f, " 12.95"},
      {"tax", 0.12f, " .12"},
      {"seven digits", 9999999.0f, " 9999999"},
      {"eight digits rounds to seven", 12345678.0f, " 1.234568E+07"},
      {"ten million", 1e7f, " 1E+07"},
      {"seven digits mixed", 1234.567f, " 1234.567"},
      {"small fixed", 0.0001f, " .0001"},
      {"leading zeros count", 0.0000001f, " .0000001"},
      {"too small", 1.5e-8f, " 1.5E-08"},
      {"too small negative", -1.5e-8f, "-1.5E-08"},
      {"too many digits below one", 1.234567e-8f, " 1.234567E-08"},
      {"float noise hidden", 0.1f + 0.2f, " .3"},
      {"rounds up to next power", 9999999.6f, " 1E+07"},
      {"large", 3e20f, " 3E+20"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NumberToText(row.value), row.text);
  }
}

// The same value can read differently by type: 12345678 stays whole here but needs an exponent as
// a float. The limit is 16 significant digits, so a 17-digit whole number becomes
// 1.234567890123457E+16, and the stray last digit of 0.1 + 0.2 is rounded away to give .3.
TEST(NumTextTest, DoubleToText) {
  struct Row {
    const char* name;
    double value;
    const char* text;
  } rows[] = {
      {"sum with cents", 123456.78, " 123456.78"},
      {"sixteen digits", 1234567890123456.0, " 1234567890123456"},
      {"seventeen digits", 12345678901234567.0, " 1.234567890123457E+16"},
      {"double noise hidden", 0.1 + 0.2, " .3"},
      {"small", 0.0001, " .0001"},
      {"three digit exponent", 1e100, " 1E+100"},
      {"negative", -2.5, "-2.5"},
      {"negative zero", -0.0, " 0"},
      {"more than a single holds", 12345678.0, " 12345678"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NumberToText(row.value), row.text);
  }
}

// Conversion takes the longest numeric start of the text and ignores the rest; a text without
// digits there gives 0 rather than an error. An exponent letter counts only with digits behind it,
// so "3E+x" is 3. Leading blanks are skipped but a tab is not, and 'D' works like 'E'; strtod
// differs on both points.
TEST(NumTextTest, LeadingNumber) {
  struct Row {
    const char* name;
    const char* text;
    double value;
  } rows[] = {
      {"blanks then fraction", "  .25", 0.25},
      {"stops at letters", "-3.1xyz", -3.1},
      {"nothing numeric", "abc", 0},
      {"empty", "", 0},
      {"stops at blank", "1 2", 1},
      {"decimal field", " 2      ", 2},
      {"plus sign", "+7", 7},
      {"exponent", " 1E+07", 1e7},
      {"lower-case exponent", "1.5e-8", 1.5e-8},
      {"D exponent", "2D3", 2000},
      {"d exponent", "2d-1", 0.2},
      {"E without digits", "3E", 3},
      {"E with sign only", "3E+x", 3},
      {"second point stops", "1.2.3", 1.2},
      {"sign alone", "-", 0},
      {"point alone", " .", 0},
      {"sign then blank", "- 5", 0},
      {"tab is not a blank", "\t5", 0},
      {"trailing point", "5.", 5},
      {"initial amount", "0       ", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // This comparison allows a few units in the last place; the next test compares exact bits.
    EXPECT_DOUBLE_EQ(LeadingNumber(row.text), row.value);
  }
}

TEST(NumTextTest, LeadingNumberIsTheLibrarysConversionToTheLastBit) {
  // Short numbers are converted without the library; the value must not differ by a bit.
  std::vector<std::string> texts = {" 0.000123",
                                    "-0",
                                    "123456789012345",
                                    "1234567890123456",
                                    " 1E22",
                                    "1E23",
                                    "9.99E-23",
                                    "1e-22",
                                    "00000000000000001",
                                    ".1234567890123456789",
                                    " 7.42",
                                    "-2.675",
                                    " 3.3333333",
                                    " 1E+02",
                                    "4.35",
                                    "0.1"};
  // Steps of 7 give 5715 values of i, from -20000 to 19998, and two texts for each.
  for (int i = -20000; i <= 20000; i += 7) {
    texts.push_back(NumberToText(static_cast<float>(i) * 0.01f));
    // Thirds mostly have endless decimals, so these texts run to the full 16 digits, while the
    // float texts above stay at seven or fewer.
    texts.push_back(NumberToText(static_cast<double>(i) / 3.0));
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // Comparing bit patterns also separates -0 from 0, which == on doubles would treat as equal;
    // the text "-0" depends on that.
    EXPECT_EQ(std::bit_cast<uint64_t>(LeadingNumber(text)),
              std::bit_cast<uint64_t>(std::strtod(text.c_str(), nullptr)));
  }
}

// Seven digits do not identify every float, so this holds for values like these, whose short
// decimal form leads back to the same float.
TEST(NumTextTest, TextRoundTripsThroughLeadingNumber) {
  const float values[] = {0.25f, 2.0f, -3.1f, 12.95f, 9999999.0f, 1e7f, 1.5e-8f, -0.07f, 1e30f};
  for (float v : values) {
    SCOPED_TRACE(NumberToText(v));
    // The cast is needed because LeadingNumber gives a double: -3.1 as a double is not equal to
    // -3.1f.
    EXPECT_EQ(static_cast<float>(LeadingNumber(NumberToText(v))), v);
  }
}

// Each '#' before the point is a place for a digit or the minus sign. A number too wide is written
// in full behind '%', with the literals around it kept: "[##]" with 123 gives "[%123]". The zero
// before the point is dropped only when it does not fit, as in "-.25" for "#.##". Rounding works
// on the decimal digits, half away from zero: 2.675f is stored slightly below 2.675 yet gives
// 2.68.
TEST(NumTextTest, Picture) {
  struct Row {
    const char* name;
    const char* picture;
    float value;
    const char* text;
  } rows[] = {
      {"whole", "####", 12, "  12"},
      {"too wide", "####", 10000, "%10000"},
      {"decimals", "####.##", 2.5f, "   2.50"},
      {"negative decimals", "####.##", -3.1f, "  -3.10"},
      {"one digit", "##", 7, " 7"},
      {"minus takes a position", "##", -5, "-5"},
      {"minus makes it too wide", "##", -15, "%-15"},
      {"literals around", "  Price # ", 5, "  Price 5 "},
      {"zero keeps its zero", "#####.##", 0, "    0.00"},
      {"rounded on shown digits", ".##", 2.675f, "%2.68"},
      {"half away from zero", "#.##", 2.675f, "2.68"},
      {"negative half away from zero", "##.##", -2.675f, "-2.68"},
      {"half rounds up whole", "##", 2.5f, " 3"},
      {"negative half rounds away", "###", -2.5f, " -3"},
      {"below half", "##", 2.49f, " 2"},
      {"zero dropped to fit", ".##", 0.5f, ".50"},
      {"zero dropped after minus", "#.##", -0.25f, "-.25"},
      {"zero kept when it fits", "##.##", 0.25f, " 0.25"},
      {"negative rounding to zero", "#.##", -0.001f, "0.00"},
      {"carry into new digit", "##.#", 9.96f, "10.0"},
      {"carry too wide", "#.#", 9.96f, "%10.0"},
      {"literals kept around overflow", "[##]", 123, "[%123]"},
      {"point before first digit", "$.##", 0.07f, "$.07"},
      {"total line", "Total: ######.##", 1234.5f, "Total:   1234.50"},
      {"tiny value", "###.##", 1e-20f, "  0.00"},
      {"second point is literal", "#.#.", 1.25f, "1.3."},
      {"starting cash", "####.##", 12.5f, "  12.50"},
      {"check price of 100", "##.##", 100, "%100.00"},
      {"check number 10000", "####", 10000, "%10000"},
      {"tab banner", "   Adding to Tab ##   ", 12, "   Adding to Tab 12   "},
      {"count and text", "# Checks requested", 3, "3 Checks requested"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FormatPicture(row.picture, row.value), row.text);
  }
}

TEST(NumTextTest, PictureOfDouble) {
  // A double keeps digits a single cannot: 1234567.89 is 1234568 as a single.
  EXPECT_EQ(FormatPicture("#########.##", 1234567.89), "  1234567.89");
  // The float nearest 1234567.89 is 1234567.875; cut to seven digits it is 1234568, so the cents
  // come out as 00.
  EXPECT_EQ(FormatPicture("#########.##", 1234567.89f), "  1234568.00");
  // The double 1.005 lies just under its decimal value, so rounding the stored binary value would
  // give 1.00.
  EXPECT_EQ(FormatPicture("#.##", 1.005), "1.01");
  EXPECT_EQ(FormatPicture("######", -0.0), "     0");
  // Infinity follows the overflow rule, '%' inside the kept literals, and a negative one keeps its
  // minus.
  EXPECT_EQ(FormatPicture("[##]", HUGE_VAL), "[%INF]");
  EXPECT_EQ(FormatPicture("##", -HUGE_VAL), "%-INF");
}

// The result is the number's text with its sign place, followed by one blank.
TEST(NumTextTest, PrintForm) {
  EXPECT_EQ(PrintForm(52), " 52 ");
  EXPECT_EQ(PrintForm(-3), "-3 ");
  EXPECT_EQ(PrintForm(0.5f), " .5 ");
  EXPECT_EQ(PrintForm(0), " 0 ");
}

// Halves go to the even neighbour, unlike the pictures, which round them away from zero. The range
// applies to the rounded value, so 32767.4 is accepted as 32767.
TEST(NumTextTest, RoundToInt16) {
  struct Row {
    const char* name;
    double value;
    int16_t result;
  } rows[] = {
      {"half to even down", 2.5, 2},
      {"half to even up", 3.5, 4},
      {"negative half to even", -2.5, -2},
      {"negative half up", -3.5, -4},
      {"half of one", 0.5, 0},
      {"nearest", 2.6, 3},
      {"nearest negative", -2.4, -2},
      {"largest", 32767, 32767},
      {"smallest", -32768, -32768},
      {"rounds down into range", 32767.4, 32767},
      {"half to even at the top", 32766.5, 32766},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RoundToInt16(row.value), row.result);
  }
}

// 32767.5 is refused because its even neighbour is 32768, one above the largest int16_t. NaN and
// infinity raise the same error number.
TEST(NumTextTest, RoundToInt16Overflow) {
  const double values[] = {32768, 32767.5, -32768.6, -40000, 1e10, NAN, INFINITY};
  for (double v : values) {
    SCOPED_TRACE(v);
    try {
      // A call that returns reaches ADD_FAILURE, which records the failure and lets the remaining
      // values run.
      RoundToInt16(v);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kErrOverflow);
    }
  }
}

// The result has exactly the width asked for: short text is padded with blanks on the right, long
// text loses its end.
TEST(NumTextTest, FitText) {
  EXPECT_EQ(FitText("ab", 4), "ab  ");
  EXPECT_EQ(FitText("abcdef", 4), "abcd");
  EXPECT_EQ(FitText("", 2), "  ");
  EXPECT_EQ(FitText("abc", 0), "");
}

}  // namespace
}  // namespace velp
