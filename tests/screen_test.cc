// The screen model: attributes of colour pairs, the cursor through writes, wraps and scrolls,
// and .scr images, whole and damaged.
#include "shared/screen/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/base/errors.h"
#include "tests/support/screen_image.h"
#include "tests/test_util.h"

namespace velp {
namespace {

TEST(ScreenTest, ColourPairsGiveTheirAttributeBytes) {
  struct Row {
    const char* name;
    int fg, bg;
    // Foreground sits in the low four bits, background in bits 4 to 6, and a foreground of 16 or
    // more sets bit 7: 20 is 16 + 4, giving 0x80 | 0x04 = 0x84, and 15 on 4 gives 0x4F.
    uint8_t attr;
  };
  // Background 8-15 keeps only its low three bits (the fourth is the flashing bit), so 12,8
  // is light red on black.
  const Row rows[] = {
      {"normal text", 7, 0, 0x07},
      {"bright white", 15, 0, 0x0F},
      {"light red", 12, 0, 0x0C},
      {"flashing red", 20, 0, 0x84},
      {"flashing yellow", 30, 0, 0x8E},
      {"flashing light grey", 23, 0, 0x87},
      {"flashing bright white", 31, 0, 0x8F},
      {"cyan", 3, 0, 0x03},
      {"red", 4, 0, 0x04},
      {"light red on background 8", 12, 8, 0x0C},
      {"bright white on red", 15, 4, 0x4F},
      {"black on light grey", 0, 7, 0x70},
      {"yellow on light grey", 14, 7, 0x7E},
      {"bright white on blue", 15, 1, 0x1F},
      {"light grey on blue", 7, 1, 0x17},
      {"background 15 is light grey", 0, 15, 0x70},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MakeAttribute(row.fg, row.bg), row.attr);
    Screen screen;
    // The same pair must give the same byte through SetColor and Write as from MakeAttribute
    // directly.
    screen.SetColor(row.fg, row.bg);
    screen.Write("x");
    EXPECT_EQ(screen.at(1, 1), (Cell{'x', row.attr}));
  }
}

// Every cell of `screen` outside the run of `text` starting at (row, col) is still `fill`.
void ExpectOnlyText(const Screen& screen, int row, int col, const std::string& text, Cell fill) {
  // Row 3, column 5 is index 2 * 80 + 4 = 164. Text that wraps simply runs on in the flat array,
  // but the sum holds only if the screen has not scrolled since the text was written.
  int index = (row - 1) * Screen::kCols + (col - 1);
  for (int i = 0; i < Screen::kRows * Screen::kCols; ++i) {
    const Cell& got = screen.cells()[i];
    if (i >= index && i < index + static_cast<int>(text.size())) {
      EXPECT_EQ(got.ch, static_cast<uint8_t>(text[i - index])) << "cell " << i;
    } else {
      // The whole cell is compared here, attribute included; inside the text only the character
      // is.
      EXPECT_EQ(got, fill) << "cell " << i;
    }
  }
}

TEST(ScreenTest, WriteAdvancesWrapsAndEndsLines) {
  struct Row {
    const char* name;
    int row, col;
    std::string text;
    bool line;  // WriteLine instead of Write
    int end_row, end_col;
  };
  // Filling column 80 moves the cursor on at once: ABCD from 3,77 covers columns 77 to 80 and ends
  // at 4,1, and WriteLine then adds no second line end. Row 25 differs: 78 characters from column
  // 3 fill it, yet the cursor stays at column 80 and nothing scrolls.
  const Row rows[] = {
      {"plain write", 3, 5, "ABC", false, 3, 8},
      {"write that ends a line", 3, 77, "ABCD", false, 4, 1},
      {"wrap at column 80", 3, 78, "ABCDEF", false, 4, 4},
      {"whole row from column 1", 7, 1, std::string(80, 'r'), false, 8, 1},
      {"write line", 3, 5, "ABC", true, 4, 1},
      {"write line that fills the row ends it once", 3, 71, "0123456789", true, 4, 1},
      {"empty write line", 10, 40, "", true, 11, 1},
      {"prompt line filled to column 80 keeps the screen", 25, 3, std::string(78, 'p'), false, 25,
       80},
      {"text up to the last cell of row 24", 24, 79, "ABC", false, 25, 2},
  };
  // A visible fill, so a row blanked by a stray scroll or clear fails the comparison.
  const Cell fill{'.', 0x17};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Screen screen;
    // Splits 0x17 back into foreground 7 and background 1; this works because the fill's flashing
    // bit is clear.
    screen.SetColor(fill.attr & 0x0F, fill.attr >> 4);
    for (int r = 1; r <= Screen::kRows; ++r) {
      for (int c = 1; c <= Screen::kCols; ++c) screen.PutCell(r, c, fill.ch, fill.attr);
    }
    screen.Locate(row.row, row.col);
    if (row.line) {
      screen.WriteLine(row.text);
    } else {
      screen.Write(row.text);
    }
    EXPECT_EQ(screen.row(), row.end_row);
    EXPECT_EQ(screen.col(), row.end_col);
    ExpectOnlyText(screen, row.row, row.col, row.text, fill);
  }
}

TEST(ScreenTest, WritingPastTheLastCellScrollsOneRow) {
  Screen screen;
  for (int r = 1; r <= Screen::kRows; ++r) {
    // Column 1 reads A to Y down the screen, so the letter in row 1 tells how many scrolls have
    // happened.
    screen.PutCell(r, 1, static_cast<uint8_t>('A' + r - 1), 7);
  }
  screen.SetColor(15, 1);
  screen.Locate(25, 79);
  // The y lands in the last cell, which leaves the scroll pending until another character comes.
  screen.Write("xy");
  EXPECT_EQ(screen.RowText(1)[0], 'A');  // not scrolled yet
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.col(), 80);
  // Now the pending scroll runs first and the z goes to 25,1, with the old bottom row moved up to
  // row 24.
  screen.Write("z");
  EXPECT_EQ(screen.RowText(1)[0], 'B');
  EXPECT_EQ(screen.RowText(24), "Y" + std::string(77, ' ') + "xy");
  EXPECT_EQ(screen.at(25, 1), (Cell{'z', 0x1F}));
  EXPECT_EQ(screen.at(25, 2), (Cell{' ', 0x1F}));  // the new row is blank in the colour
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.col(), 2);

  // Ending a line on row 25 scrolls at once, unlike filling column 80, so zend is already on row
  // 24 when the cursor returns to column 1.
  screen.WriteLine("end");
  EXPECT_EQ(screen.RowText(1)[0], 'C');
  EXPECT_EQ(screen.RowText(24).substr(0, 4), "zend");
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.col(), 1);
}

TEST(ScreenTest, LocateClampsAndCancelsThePendingScroll) {
  Screen screen;
  struct Row {
    const char* name;
    int row, col, want_row, want_col;
  };
  // Row and column are clamped separately, to 1-25 and 1-80.
  const Row rows[] = {
      {"inside", 12, 40, 12, 40},         {"zero", 0, 0, 1, 1},
      {"negative", -5, -1, 1, 1},         {"beyond", 26, 81, 25, 80},
      {"far beyond", 9999, 9999, 25, 80},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    screen.Locate(row.row, row.col);
    EXPECT_EQ(screen.row(), row.want_row);
    EXPECT_EQ(screen.col(), row.want_col);
  }
  // The x in the last cell leaves a scroll pending and Locate must drop it. If it survived, the y
  // would push the x up to row 24.
  screen.Locate(25, 80);
  screen.Write("x");
  screen.Locate(25, 1);
  screen.Write("y");
  EXPECT_EQ(screen.RowText(25), "y" + std::string(78, ' ') + "x");
}

TEST(ScreenTest, PutCellAndClear) {
  Screen screen;
  screen.Locate(5, 6);
  screen.PutCell(10, 20, 'Q', 0x4F);
  // Positions off the screen are ignored rather than clamped or wrapped into a neighbouring row;
  // any cell they touched would raise the count below above 1.
  screen.PutCell(0, 1, 'X', 1);
  screen.PutCell(26, 1, 'X', 1);
  screen.PutCell(1, 81, 'X', 1);
  EXPECT_EQ(screen.at(10, 20), (Cell{'Q', 0x4F}));
  EXPECT_EQ(screen.row(), 5);
  EXPECT_EQ(screen.col(), 6);
  int changed = 0;
  for (const Cell& c : screen.cells()) changed += c == Cell{} ? 0 : 1;
  EXPECT_EQ(changed, 1);

  screen.SetColor(0, 7);
  // Clear blanks in the current colour, here 0 on 7 = 0x70, and sends the cursor home.
  screen.Clear();
  for (const Cell& c : screen.cells()) ASSERT_EQ(c, (Cell{' ', 0x70}));
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.col(), 1);
}

TEST(ScreenTest, ImageAndLoadImage) {
  Screen screen;
  // Ten bytes more than an image holds, to show that the excess is ignored.
  std::vector<uint8_t> data(Screen::kImageBytes + 10);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  screen.LoadImage(data);
  const auto image = screen.Image();
  EXPECT_TRUE(std::equal(image.begin(), image.end(), data.begin()));

  Screen partial;
  const uint8_t three[] = {'a', 0x1E, 'b'};  // the odd last byte is half a cell
  partial.LoadImage(three);
  EXPECT_EQ(partial.at(1, 1), (Cell{'a', 0x1E}));
  EXPECT_EQ(partial.at(1, 2), Cell{});
}

class ScreenImageTest : public ::testing::Test {
 protected:
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    testing::WriteFileBytes(path, bytes);
    return path;
  }

  // Builds the seven header bytes: 0xFD, then three 16-bit words, low byte first. A length of 4000
  // is 0x0FA0 and is stored as A0 0F.
  static std::string Header(int segment, int offset, int length) {
    std::string h = "\xFD";
    for (int w : {segment, offset, length}) {
      h += static_cast<char>(w & 0xFF);
      h += static_cast<char>((w >> 8) & 0xFF);
    }
    return h;
  }

  // A screen whose every cell is the marker, to show which cells a load touched.
  static Screen Marked() {
    Screen s;
    for (int r = 1; r <= Screen::kRows; ++r) {
      for (int c = 1; c <= Screen::kCols; ++c) s.PutCell(r, c, '?', 0x11);
    }
    // Away from the home position, so a load that moves the cursor is noticed.
    s.Locate(13, 27);
    return s;
  }

  // Each byte is 31 more than the one before, modulo 256, so data shifted by a byte shows. No cell
  // made from it can equal the marker, whose two bytes do not differ by 31.
  static std::string Pattern(size_t bytes) {
    std::string p(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<char>((i * 31 + 5) & 0xFF);
    return p;
  }

  // Checks that the first `cells` cells hold `data` and the rest are still the marker.
  static void ExpectLoaded(const Screen& s, const std::string& data, size_t cells) {
    // The data must hold at least 2 * cells bytes, as each cell takes a character and then an
    // attribute.
    for (size_t i = 0; i < s.cells().size(); ++i) {
      const Cell want =
          i < cells ? Cell{static_cast<uint8_t>(data[2 * i]), static_cast<uint8_t>(data[2 * i + 1])}
                    : Cell{'?', 0x11};
      if (s.cells()[i] != want) {
        ADD_FAILURE() << "cell " << i << " holds " << int{s.cells()[i].ch} << "/"
                      << int{s.cells()[i].attr} << ", want " << int{want.ch} << "/"
                      << int{want.attr};
        // Stops at the first wrong cell, so one bad load does not report up to 2000 failures.
        return;
      }
    }
  }

  // Must stay above dir_: members are initialised in declaration order, and dir_ asks tmp_ for its
  // path.
  testing::TempDir tmp_{"velp-screen"};
  const std::string dir_ = tmp_.path();
};

TEST_F(ScreenImageTest, LoadsAtTheTopLeftWhateverTheHeaderSaysAndKeepsTheCursor) {
  const std::string data = Pattern(Screen::kImageBytes);
  // If the offset were honoured, 0x0140 = 320 bytes would start the image two rows down.
  for (const auto& [segment, offset] : {std::pair{0xB800, 0}, {0xB000, 0x0140}, {0, 0xFFFF}}) {
    SCOPED_TRACE(::testing::Message() << segment << ":" << offset);
    const std::string path =
        WriteFile("img.scr", Header(segment, offset, Screen::kImageBytes) + data);
    Screen s = Marked();
    LoadScreenImage(s, path);
    ExpectLoaded(s, data, Screen::kRows * Screen::kCols);
    EXPECT_EQ(s.row(), 13);
    EXPECT_EQ(s.col(), 27);
  }
}

TEST_F(ScreenImageTest, MissingFileIsAnErrorAndAShortHeaderLoadsNothing) {
  Screen s = Marked();
  try {
    LoadScreenImage(s, dir_ + "/nothere.scr");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kErrFileNotFound);
  }
  const Screen before = s;
  // The explicit counts keep the zero bytes, at which a plain literal would end. Six bytes is one
  // short of a whole header.
  for (const std::string& bytes :
       {std::string(), std::string("\xFD\x00", 2), std::string("\xFD\x00\xB8\x00\x00\xA0", 6)}) {
    SCOPED_TRACE(bytes.size());
    LoadScreenImage(s, WriteFile("short.scr", bytes));
    EXPECT_EQ(s.cells(), before.cells());
  }
}

TEST_F(ScreenImageTest, FindsTheFileIgnoringCase) {
  const std::string data = Pattern(Screen::kImageBytes);
  WriteFile("Layout.Scr", Header(0xB800, 0, Screen::kImageBytes) + data);
  Screen s = Marked();
  LoadScreenImage(s, dir_ + "/layout.scr");
  ExpectLoaded(s, data, Screen::kRows * Screen::kCols);
}

TEST_F(ScreenImageTest, DamagedImagesLoadWhatFits) {
  struct Row {
    const char* name;
    int header_length;
    size_t data_bytes;
    size_t cells;
  };
  // The cells loaded are half the smallest of header length, data size and 4000, rounded down: 9
  // data bytes give 4 cells, a length of 3 gives 1.
  const Row rows[] = {
      {"length beyond 4000", 65535, 4000, 2000},
      {"length beyond 4000 with more data", 65535, 4600, 2000},
      {"length beyond the data", 65535, 100, 50},
      {"odd length drops the half cell", 3, 4000, 1},
      {"odd data drops the half cell", 4000, 9, 4},
      {"length shorter than the data", 10, 4000, 5},
      {"zero length", 0, 4000, 0},
      {"header only", 4000, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string data = Pattern(row.data_bytes);
    const std::string path = WriteFile("bad.scr", Header(0xB800, 0, row.header_length) + data);
    Screen s = Marked();
    LoadScreenImage(s, path);
    ExpectLoaded(s, data, row.cells);
  }
}

TEST_F(ScreenImageTest, CutAtEveryLength) {
  const std::string full = Header(0xB800, 0, Screen::kImageBytes) + Pattern(Screen::kImageBytes);
  const std::string data = full.substr(7);
  const std::string path = WriteFile("cut.scr", full);
  // The decrement sits in the condition, so len runs from the full size down to 0 without
  // wrapping. It has to go down because every pass cuts the same file; growing it again would fill
  // in zeros instead of the data.
  for (size_t len = full.size() + 1; len-- > 0;) {
    SCOPED_TRACE(::testing::Message() << "length " << len);
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(len)), 0);
    Screen s = Marked();
    LoadScreenImage(s, path);  // a header cut short loads no cells
    // With 4007 bytes all 2000 cells load, with 4006 only 1999; 8 bytes hold half a cell and load
    // none.
    ExpectLoaded(s, data, len < 7 ? 0 : (len - 7) / 2);
  }
}

TEST_F(ScreenImageTest, EncodedScreenLoadsBackTheSame) {
  Screen original;
  for (int i = 0; i < Screen::kRows * Screen::kCols; ++i) {
    // Both values wrap at 256, and i / 7 reaches 285, so every character and every attribute byte
    // occurs, flashing ones included.
    original.PutCell(i / 80 + 1, i % 80 + 1, static_cast<uint8_t>(i), static_cast<uint8_t>(i / 7));
  }
  const std::string encoded = EncodeScreenImage(original);
  ASSERT_EQ(encoded.size(), 4007u);
  // Segment 0xB800, offset 0 and length 0x0FA0 = 4000, as Header would write them.
  EXPECT_EQ(encoded.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7));
  Screen loaded;
  LoadScreenImage(loaded, WriteFile("round.scr", encoded));
  EXPECT_EQ(loaded.cells(), original.cells());
}

}  // namespace
}  // namespace velp
