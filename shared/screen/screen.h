// The 80x25 text screen every program draws on: cells of (character, attribute) in code page
// 437 with PC attribute bytes, a cursor and a current colour pair. Rows and columns count
// from 1. Back ends show this model; screen images load straight into it.
#ifndef VELP_SHARED_SCREEN_SCREEN_H_
#define VELP_SHARED_SCREEN_SCREEN_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velp {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

// PC attribute of colour pair (fg, bg): fg 0-15 in the low bits, bg 0-7 above, and fg 16 or
// more sets the flashing bit (fg - 16 is the colour). A bg of 8-15 uses its low three bits.
uint8_t MakeAttribute(int fg, int bg);

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  static constexpr size_t kImageBytes = kRows * kCols * 2;  // 4000

  Cell& at(int row, int col) { return cells_[Index(row, col)]; }
  const Cell& at(int row, int col) const { return cells_[Index(row, col)]; }

  // Moves the cursor; values are clamped to the screen.
  void Locate(int row, int col);
  int row() const { return row_; }
  int col() const { return col_; }

  void SetColor(int fg, int bg) { attr_ = MakeAttribute(fg, bg); }
  uint8_t attribute() const { return attr_; }
  // Makes `attr` (a PC attribute byte, as attribute() gave it) the current colour again.
  void SetAttribute(uint8_t attr) { attr_ = attr; }

  // Writes text (code page 437 bytes, each shown as its glyph) at the cursor with the current
  // attribute; the cursor advances, and a write that ends a line moves it to column 1 of the
  // next row. On row 25 the cursor stays on column 80 after the last cell is written, and only
  // a further character scrolls the screen up one row, so the prompt line can be filled.
  void Write(std::string_view text);
  // Write, then a line end: the cursor moves to column 1 of the next row (scrolling on row 25).
  // A text that itself ended its line gets no second line end.
  void WriteLine(std::string_view text);
  // Writes at (row, col) without moving the cursor (the BIOS write-at-cursor service); a cell
  // off the screen is not written.
  void PutCell(int row, int col, uint8_t ch, uint8_t attr);

  // Fills the screen with blanks in the current attribute; cursor to (1, 1).
  void Clear();

  // Copies image data (character, attribute pairs, rows from the top) to the start of the
  // screen; data beyond 4000 bytes is ignored, a short image leaves the rest unchanged, and an
  // odd last byte (half a cell) is ignored. The cursor does not move.
  void LoadImage(std::span<const uint8_t> data);
  // The screen as image data (4000 bytes).
  std::array<uint8_t, kImageBytes> Image() const;

  // The 80 characters of a row, as code page 437 bytes.
  std::string RowText(int row) const;

  const std::array<Cell, kRows * kCols>& cells() const { return cells_; }
  void set_cells(const std::array<Cell, kRows * kCols>& cells) { cells_ = cells; }

 private:
  // Out-of-range rows and columns are clamped to the screen.
  static int Index(int row, int col);
  void NewLine();
  void ScrollUp();
  // Writes one byte at the cursor and advances; returns true when it ended a line.
  bool Put(uint8_t ch);

  std::array<Cell, kRows * kCols> cells_{};
  int row_ = 1;
  int col_ = 1;
  uint8_t attr_ = 7;
  // The last cell of row 25 was written: the next character scrolls first.
  bool wrap_pending_ = false;
};

// Reads a .scr file (7-byte header 0xFD, segment, offset, length; then `length` bytes) and
// loads it into `screen` at row 1, column 1. A header that claims more than the file holds or
// more than 4000 bytes loads what fits, and a file shorter than its header loads nothing.
// Throws Error (53 for a missing file; 75 for a file that is no regular file, so a FIFO never
// blocks, or one larger than its 16-bit length allows). The first header byte is not checked.
void LoadScreenImage(Screen& screen, std::string_view dos_path);
// As LoadScreenImage, for a program that reads the image as its data: a file without the
// whole header or whose first byte is not 0xFD is refused (FileShapeError, naming the file,
// its length and what was expected) and nothing is loaded.
void LoadWholeScreenImage(Screen& screen, std::string_view dos_path);

// The largest .scr file: the header and a 16-bit length of image data.
inline constexpr size_t kMaxScreenFileBytes = 7 + 0xFFFF;

}  // namespace velp

#endif  // VELP_SHARED_SCREEN_SCREEN_H_
