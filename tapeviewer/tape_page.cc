// Loading and drawing a page of the tape viewer.
#include "tapeviewer/tape_page.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "shared/base/errors.h"
#include "shared/base/numtext.h"
#include "shared/io/record_reader.h"
#include "shared/io/recordfile.h"

namespace velp::tapeviewer {

namespace {

using R = CheckLineRecord;

// How one field of a record is shown.
enum class Shown {
  kNumber,    // the record number, through the picture
  kText,      // the stored bytes as they are
  kInteger,   // a 2-byte integer through the picture
  kDecimal,   // decimal text, read by the leading-number rule, through the picture
  kOperator,  // OperatorText
  kTable,     // TableText
};

struct ShownField {
  int row_offset;  // 0 the record's row, 1 the row below it
  int col;
  Shown how;
  Field field;
  const char* picture;
};

// In the order written: where two fields meet, the later one is written over the earlier.
constexpr ShownField kFields[] = {
    {0, 2, Shown::kNumber, {}, "####"},
    {0, 8, Shown::kText, R::kTimeStamp, nullptr},
    {0, 12, Shown::kText, R::kAmPm, nullptr},
    {0, 14, Shown::kOperator, R::kOperator, nullptr},
    {1, 17, Shown::kText, R::kDescription, nullptr},
    {0, 17, Shown::kText, R::kRemark, nullptr},
    {0, 38, Shown::kInteger, R::kQuantity, "###"},
    {0, 42, Shown::kText, R::kLineClass, nullptr},
    {0, 44, Shown::kText, R::kReferenceFlag, nullptr},
    {0, 46, Shown::kDecimal, R::kPrice, "####.##"},
    {0, 54, Shown::kDecimal, R::kTax, "###.##"},
    {0, 61, Shown::kDecimal, R::kAmount, "####.##"},
    {0, 69, Shown::kText, R::kReferenceCode3, nullptr},  // the last of the three reference codes
    {0, 72, Shown::kTable, R::kTable, nullptr},
    {0, 75, Shown::kDecimal, R::kReferenceNumber, "####"},
};

// The stored bytes of a field, zero bytes included (they show as the character of code 0).
std::string RawText(const CheckLineRecord& record, Field f) {
  return std::string(reinterpret_cast<const char*>(record.bytes.data()) + f.offset, f.width);
}

}  // namespace

RecordWindow::RecordWindow()
    : slots_(static_cast<size_t>(kWindowRecords)), held_(static_cast<size_t>(kWindowRecords), 0) {}

const CheckLineRecord& RecordWindow::Slot(long n) const {
  const size_t place = static_cast<size_t>(n % kWindowRecords);
  if (n < 1 || held_[place] != n) return zero_;
  return slots_[place];
}

void RecordWindow::Store(long n, const CheckLineRecord& record) {
  if (n < 1) return;
  const size_t place = static_cast<size_t>(n % kWindowRecords);
  slots_[place] = record;
  held_[place] = n;
  if (n > highest_) highest_ = n;
}

double LoadPage(std::string_view dos_path, long top, RecordWindow& window) {
  RecordFile file = RecordFile::Open(dos_path, CheckLineRecord::kSize, {});
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(file.path(), ec);
  if (ec) ThrowErrno(ec.value(), file.path());
  const double count = static_cast<double>(bytes) / static_cast<double>(CheckLineRecord::kSize);
  // The page's records in one read; the one past the end of the file reads as zero bytes.
  RecordReader reader(file, top, top + kLoadRecords - 1, kLoadRecords * CheckLineRecord::kSize);
  for (long n = top; n < top + kLoadRecords; ++n) {
    CheckLineRecord record;
    const std::span<const uint8_t> read = reader.Next();
    std::copy(read.begin(), read.end(), record.bytes.begin());
    window.Store(n, record);
    const auto end = static_cast<uintmax_t>(n) * CheckLineRecord::kSize;
    if (end > bytes) break;  // this read ran past the end of the file
  }
  file.Close();
  return count;
}

long NextTop(long top, double record_count) {
  return static_cast<double>(top + kPageRecords) < record_count ? top + kPageRecords : top;
}

long PreviousTop(long top) { return top - kPageRecords < 1 ? 1 : top - kPageRecords; }

std::string RecordNumberText(long n) {
  std::string text = FormatPicture("####", static_cast<double>(n));
  if (text.size() <= kRecordNumberRoom) return text;
  // No room for the "%" of a number too wide: the digits alone, and of a number past six
  // digits its last six.
  if (text[0] == '%') text.erase(0, 1);
  return text.substr(text.size() - std::min(text.size(), kRecordNumberRoom));
}

std::string OperatorText(const CheckLineRecord& record) {
  std::string text = NumberToText(static_cast<float>(record.Int(R::kOperator)));
  if (text.size() <= 3) return FitText(text, 3);
  // Wider than any operator number: marked as a picture marks a value too wide for it.
  if (text[0] == ' ') text.erase(0, 1);
  return "%" + text;
}

std::string TableText(const CheckLineRecord& record) {
  if (RawText(record, R::kTable) == "  ") return "  ";
  return FormatPicture("##", static_cast<double>(record.Int(R::kTable)));
}

void ShowRecord(Screen& screen, int row, long n, const CheckLineRecord& record) {
  for (const ShownField& f : kFields) {
    std::string text;
    switch (f.how) {
      case Shown::kNumber: text = RecordNumberText(n); break;
      case Shown::kText: text = RawText(record, f.field); break;
      case Shown::kInteger:
        text = FormatPicture(f.picture, static_cast<double>(record.Int(f.field)));
        break;
      case Shown::kDecimal: text = FormatPicture(f.picture, record.Decimal(f.field)); break;
      case Shown::kOperator: text = OperatorText(record); break;
      case Shown::kTable: text = TableText(record); break;
    }
    // A number far too wide for its picture stops at the end of the row instead of running on
    // into the rows below (and, from the last rows, scrolling the screen).
    if (text.size() > static_cast<size_t>(Screen::kCols - f.col + 1)) {
      text.resize(static_cast<size_t>(Screen::kCols - f.col + 1));
    }
    screen.Locate(row + f.row_offset, f.col);
    screen.Write(text);
  }
}

void ShowPage(Screen& screen, const RecordWindow& window, long top) {
  for (int k = 0; k < kPageRecords; ++k) {
    ShowRecord(screen, kFirstRow + 2 * k, top + k, window.Slot(top + k));
  }
}

}  // namespace velp::tapeviewer
