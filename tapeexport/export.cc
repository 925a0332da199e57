// Columns of the export, in the order they are written, as one table: numbers are re-written as
// decimal text, text columns are the record's bytes as they stand. Lines are built in a block
// of a megabyte that goes to the output in one write when full.
#include "tapeexport/export.h"

#include <bit>
#include <cstring>
#include <exception>
#include <iterator>
#include <span>
#include <utility>

#include "shared/base/command_line.h"
#include "shared/base/errors.h"
#include "shared/io/file_argument.h"
#include "shared/io/file_replacement.h"
#include "shared/io/file_shape.h"
#include "shared/io/record_reader.h"
#include "shared/io/recordfile.h"
#include "shared/records/tab_file.h"
#include "shared/records/tab_redo.h"
#include "tapeexport/number_text.h"

namespace velp::tapeexport {
namespace {

using R = CheckLineRecord;

enum class Kind {
  kText,        // the bytes, a double quote written twice
  kInteger,     // a 2-byte integer
  kIntOrBlank,  // a 2-byte integer, or 0 when the field holds two blanks
  kSingle,      // a 4-byte single
  kDecimal,     // decimal text, read by the leading-number rule and written again
};

struct Column {
  Kind kind;
  Field field;
  size_t width = 0;  // a number is padded with blanks to it, never cut
};

constexpr Column kColumns[] = {
    {Kind::kText, R::kTimeStamp},
    {Kind::kText, R::kAmPm},
    {Kind::kInteger, R::kOperator, 4},
    {Kind::kText, R::kLineClass},
    {Kind::kInteger, R::kProductPage, 4},
    {Kind::kSingle, R::kKeyIndex, 8},
    {Kind::kInteger, R::kQuantity, 4},
    {Kind::kDecimal, R::kPrice, 8},
    {Kind::kDecimal, R::kTax, 8},
    {Kind::kDecimal, R::kAmount, 8},
    {Kind::kText, R::kRemark},
    {Kind::kText, R::kDescription},
    {Kind::kDecimal, R::kReferenceNumber, 4},
    {Kind::kText, R::kReferenceFlag},
    {Kind::kText, R::kCondiment},
    {Kind::kText, R::kSent},
    {Kind::kText, R::kLineCode},
    // The check number of a placeholder record and the table number of a direct-sale line
    // hold two blanks.
    {Kind::kIntOrBlank, R::kCheckNumber, 4},
    {Kind::kText, R::kPatron},
    {Kind::kIntOrBlank, R::kTable, 4},
    // The three reference codes, one column each.
    {Kind::kText, R::kReferenceCode1},
    {Kind::kText, R::kReferenceCode2},
    {Kind::kText, R::kReferenceCode3},
};
static_assert(std::size(kColumns) == 23);

// The longest line: every text byte a quote written twice, every number at its longest.
constexpr size_t kMaxLineBytes = 2 * R::kSize + std::size(kColumns) * (3 + kNumberTextBytes) + 2;

int16_t IntAt(const uint8_t* bytes, Field f) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[f.offset] | bytes[f.offset + 1] << 8));
}

float SingleAt(const uint8_t* bytes, Field f) {
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | bytes[f.offset + static_cast<size_t>(i)];
  return std::bit_cast<float>(u);
}

// Writes column `c` of the record `bytes` at `out`; returns the end of what was written. Each
// column is its own instance, so its widths are constants the copies are made for.
template <Column c>
char* PutColumn(const uint8_t* bytes, bool quotes, char* out) {
  *out++ = '"';
  if constexpr (c.kind == Kind::kText) {
    const uint8_t* text = bytes + c.field.offset;
    if (!quotes) {
      std::memcpy(out, text, c.field.width);
      out += c.field.width;
    } else {
      for (size_t i = 0; i < c.field.width; ++i) {
        if (text[i] == '"') *out++ = '"';
        *out++ = static_cast<char>(text[i]);
      }
    }
  } else {
    // Blanks first, the number over them: a number shorter than the column ends padded.
    std::memset(out, ' ', c.width);
    size_t n = 0;
    if constexpr (c.kind == Kind::kInteger) {
      n = IntegerText(IntAt(bytes, c.field), out);
    } else if constexpr (c.kind == Kind::kIntOrBlank) {
      const bool blanks = bytes[c.field.offset] == ' ' && bytes[c.field.offset + 1] == ' ';
      n = IntegerText(blanks ? 0 : IntAt(bytes, c.field), out);
    } else if constexpr (c.kind == Kind::kSingle) {
      n = SingleText(SingleAt(bytes, c.field), out);
    } else {
      n = StoredDecimal(
          std::string_view(reinterpret_cast<const char*>(bytes) + c.field.offset, c.field.width),
          out);
    }
    out += n > c.width ? n : c.width;
  }
  *out++ = '"';
  return out;
}

// Writes the line of the record `bytes`, CR LF included, at `out` (room for kMaxLineBytes);
// returns the end of what was written.
char* PutLine(std::span<const uint8_t> record, char* out) {
  const uint8_t* bytes = record.data();
  // A record without a double quote (nearly every one) has its texts copied as they are.
  const bool quotes = std::memchr(bytes, '"', record.size()) != nullptr;
  [&]<size_t... I>(std::index_sequence<I...>) {
    ((out = PutColumn<kColumns[I]>(bytes, quotes, out), *out++ = ','), ...);
  }
  (std::make_index_sequence<std::size(kColumns)>());
  out[-1] = '\r';
  *out++ = '\n';
  return out;
}

// The input, opened read-only; a tab whose sort was stopped is completed first by its open
// for update.
RecordFile OpenInput(std::string_view dos_path) {
  RecordFile input = RecordFile::Open(dos_path, R::kSize, {});
  if (HasTabRedo(input.path())) {
    input.Close();
    OpenTabFile(dos_path).Close();
    input = RecordFile::Open(dos_path, R::kSize, {});
  }
  RequireWholeRecords(input);
  R record;
  input.ReadRequired(1, record.span());
  return input;
}

}  // namespace

std::string ExportLine(const CheckLineRecord& record) {
  char line[kMaxLineBytes];
  const char* end = PutLine(record.span(), line);
  return std::string(line, static_cast<size_t>(end - line - 2));
}

void ExportFile(std::string_view dos_path, std::string_view output) {
  constexpr size_t kBlockBytes = 1 << 20;
  const RecordFile input = OpenInput(dos_path);
  FileReplacement out(output);
  std::string block(kBlockBytes + kMaxLineBytes, '\0');
  char* const start = block.data();
  char* end = start;
  RecordReader reader(input, 2, 0, 256 * 1024);
  for (auto bytes = reader.Next(); !bytes.empty(); bytes = reader.Next()) {
    end = PutLine(bytes, end);
    if (static_cast<size_t>(end - start) >= kBlockBytes) {
      out.Write(std::string_view(start, static_cast<size_t>(end - start)));
      end = start;
    }
  }
  out.Write(std::string_view(start, static_cast<size_t>(end - start)));
  out.Commit();
}

int RunExport(std::string arg, std::ostream& err) {
  return RunOnFile(
      kProgramName, "FILE (a tape or tab file)", std::move(arg), err,
      [](const std::string& name) { ExportFile(FileArgument(name), kOutputFileName); });
}

}  // namespace velp::tapeexport
