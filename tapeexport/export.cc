// Columns of the export, in the order they are written. Numbers are re-written as decimal text;
// text columns are the record's bytes as they stand.
#include "tapeexport/export.h"

#include <exception>

#include "shared/base/command_line.h"
#include "shared/base/errors.h"
#include "shared/base/numtext.h"
#include "shared/io/file_argument.h"
#include "shared/io/file_shape.h"
#include "shared/io/recordfile.h"
#include "shared/records/tab_redo.h"
#include "shared/records/tape.h"

namespace velp::tapeexport {
namespace {

using R = CheckLineRecord;

// A text column: its bytes inside quotes, each double quote doubled so the line stays valid
// comma-delimited text.
void AppendText(std::string* line, const R& record, Field f) {
  *line += '"';
  for (char c : record.Text(f)) {
    if (c == '"') *line += '"';
    *line += c;
  }
  *line += '"';
}

// A number column: the decimal text padded with blanks to `width`, never cut, so a check
// number of 1234 or a price of 12345.67 comes out whole.
void AppendNumber(std::string* line, std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  *line += '"';
  *line += text;
  *line += '"';
}

void AppendInt(std::string* line, const R& record, Field f, size_t width) {
  AppendNumber(line, NumberToText(static_cast<float>(record.Int(f))), width);
}

void AppendDecimal(std::string* line, const R& record, Field f, size_t width) {
  AppendNumber(line, StoredDecimalText(record.Decimal(f)), width);
}

// An integer field that may hold two blanks instead (the table number of a direct-sale line,
// the check number of a placeholder record): blanks are 0, anything else the 2-byte integer.
void AppendIntOrBlank(std::string* line, const R& record, Field f) {
  int value = record.Text(f) == "  " ? 0 : record.Int(f);
  AppendNumber(line, NumberToText(static_cast<float>(value)), 4);
}

}  // namespace

std::string ExportLine(const CheckLineRecord& r) {
  std::string line;
  line.reserve(200);
  auto comma = [&line] { line += ','; };
  AppendText(&line, r, R::kTimeStamp);
  comma();
  AppendText(&line, r, R::kAmPm);
  comma();
  AppendInt(&line, r, R::kOperator, 4);
  comma();
  AppendText(&line, r, R::kLineClass);
  comma();
  AppendInt(&line, r, R::kProductPage, 4);
  comma();
  AppendNumber(&line, NumberToText(r.Single(R::kKeyIndex)), 8);
  comma();
  AppendInt(&line, r, R::kQuantity, 4);
  comma();
  AppendDecimal(&line, r, R::kPrice, 8);
  comma();
  AppendDecimal(&line, r, R::kTax, 8);
  comma();
  AppendDecimal(&line, r, R::kAmount, 8);
  comma();
  AppendText(&line, r, R::kRemark);
  comma();
  AppendText(&line, r, R::kDescription);
  comma();
  AppendDecimal(&line, r, R::kReferenceNumber, 4);
  comma();
  AppendText(&line, r, R::kReferenceFlag);
  comma();
  AppendText(&line, r, R::kCondiment);
  comma();
  AppendText(&line, r, R::kSent);
  comma();
  AppendText(&line, r, R::kLineCode);
  comma();
  AppendIntOrBlank(&line, r, R::kCheckNumber);
  comma();
  AppendText(&line, r, R::kPatron);
  comma();
  AppendIntOrBlank(&line, r, R::kTable);
  comma();
  AppendText(&line, r, Field{102, 2});
  comma();
  AppendText(&line, r, Field{104, 2});
  comma();
  AppendText(&line, r, Field{106, 2});
  return line;
}

std::string ExportText(std::string_view dos_path) {
  RecordFile input = RecordFile::Open(dos_path, R::kSize, {});
  if (HasTabRedo(input.path())) {
    // A tab whose sort was stopped: its open for update completes the sort first.
    input.Close();
    OpenTabFile(dos_path).Close();
    input = RecordFile::Open(dos_path, R::kSize, {});
  }
  RequireWholeRecords(input);
  R record;
  input.ReadRequired(1, record.span());
  const long count = input.Count();
  std::string text;
  text.reserve(static_cast<size_t>(count > 1 ? count - 1 : 0) * 200);
  for (long n = 2; n <= count; ++n) {
    input.ReadRequired(n, record.span());
    text += ExportLine(record);
    text += "\r\n";
  }
  return text;
}

int RunExport(std::string arg, std::ostream& err) {
  return RunOnFile(kProgramName, "FILE (a tape or tab file)", std::move(arg), err,
                   [](const std::string& name) {
                     WriteTextFile(kOutputFileName, ExportText(FileArgument(name)));
                   });
}

}  // namespace velp::tapeexport
