// The 80x25 screen model: cursor movement, wrapping and scrolling of written text, and the
// .scr memory images that load straight into the cells.
#include "shared/screen/screen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "shared/base/errors.h"
#include "shared/io/dospath.h"
#include "shared/io/file_shape.h"

namespace velp {

uint8_t MakeAttribute(int fg, int bg) {
  const int blink = fg >= 16 ? 0x80 : 0;
  return static_cast<uint8_t>(blink | ((bg & 0x07) << 4) | (fg & 0x0F));
}

int Screen::Index(int row, int col) {
  row = std::clamp(row, 1, kRows);
  col = std::clamp(col, 1, kCols);
  return (row - 1) * kCols + (col - 1);
}

void Screen::Locate(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
  wrap_pending_ = false;
}

void Screen::ScrollUp() {
  std::copy(cells_.begin() + kCols, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kCols, cells_.end(), Cell{' ', attr_});
}

bool Screen::Put(uint8_t ch) {
  if (wrap_pending_) {
    ScrollUp();
    row_ = kRows;
    col_ = 1;
    wrap_pending_ = false;
  }
  cells_[Index(row_, col_)] = Cell{ch, attr_};
  if (col_ < kCols) {
    ++col_;
    return false;
  }
  if (row_ < kRows) {
    ++row_;
    col_ = 1;
  } else {
    wrap_pending_ = true;
  }
  return true;
}

void Screen::Write(std::string_view text) {
  for (const char c : text) Put(static_cast<uint8_t>(c));
}

void Screen::NewLine() {
  if (wrap_pending_ || row_ == kRows) {
    ScrollUp();
    wrap_pending_ = false;
  } else {
    ++row_;
  }
  col_ = 1;
}

void Screen::WriteLine(std::string_view text) {
  bool ended = false;
  for (const char c : text) ended = Put(static_cast<uint8_t>(c));
  // A text that filled its row already moved to the next one; on row 25 that move is the
  // pending scroll.
  if (!ended || wrap_pending_) NewLine();
}

void Screen::PutCell(int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  cells_[Index(row, col)] = Cell{ch, attr};
}

void Screen::Clear() {
  cells_.fill(Cell{' ', attr_});
  Locate(1, 1);
}

void Screen::LoadImage(std::span<const uint8_t> data) {
  const size_t cells = std::min(data.size(), kImageBytes) / 2;
  for (size_t i = 0; i < cells; ++i) cells_[i] = Cell{data[2 * i], data[2 * i + 1]};
}

std::array<uint8_t, Screen::kImageBytes> Screen::Image() const {
  std::array<uint8_t, kImageBytes> out{};
  for (size_t i = 0; i < cells_.size(); ++i) {
    out[2 * i] = cells_[i].ch;
    out[2 * i + 1] = cells_[i].attr;
  }
  return out;
}

std::string Screen::RowText(int row) const {
  std::string out;
  out.reserve(kCols);
  for (int col = 1; col <= kCols; ++col) out += static_cast<char>(at(row, col).ch);
  return out;
}

namespace {

// The .scr header: the byte 0xFD, then segment, offset and length as little-endian words.
constexpr size_t kHeaderBytes = 7;
constexpr size_t kLengthAt = 5;
constexpr uint8_t kImageMark = 0xFD;

// Loads the image; `whole` refuses a file that does not begin with the image header.
void Load(Screen& screen, std::string_view dos_path, bool whole) {
  const std::string where(dos_path);
  const int fd = OpenRegularFile(TranslatePath(dos_path), kMaxScreenFileBytes, where);

  // Nothing past a full screen is ever used, so that is all that is read.
  std::array<uint8_t, kHeaderBytes + Screen::kImageBytes> buf{};
  size_t got = 0;
  while (got < buf.size()) {
    const ssize_t n = read(fd, buf.data() + got, buf.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      close(fd);
      ThrowErrno(saved, where);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);

  if (whole && (got < kHeaderBytes || buf[0] != kImageMark)) {
    struct stat st;
    const long long size =
        stat(TranslatePath(dos_path).c_str(), &st) == 0 ? st.st_size : static_cast<long long>(got);
    char first[40] = "";
    if (got > 0) std::snprintf(first, sizeof first, " beginning with 0x%02X", buf[0]);
    throw FileShapeError(where + ": " + std::to_string(size) + " bytes" + first +
                         ", not a screen image (7-byte header beginning with 0xFD)");
  }
  if (got < kHeaderBytes) return;  // a header cut short holds no cells: nothing fits
  const size_t length = buf[kLengthAt] | (static_cast<size_t>(buf[kLengthAt + 1]) << 8);
  const size_t usable = std::min({length, got - kHeaderBytes, Screen::kImageBytes});
  screen.LoadImage(std::span<const uint8_t>(buf.data() + kHeaderBytes, usable));
}

}  // namespace

void LoadScreenImage(Screen& screen, std::string_view dos_path) { Load(screen, dos_path, false); }

void LoadWholeScreenImage(Screen& screen, std::string_view dos_path) {
  Load(screen, dos_path, true);
}

}  // namespace velp
