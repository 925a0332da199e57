#include "recall/line_layout.h"

#include <string_view>

#include "shared/base/numtext.h"

namespace velp::recall {
namespace {

using R = CheckLineRecord;

// Integers are held as singles, as every number of the system is.
std::string Picture(std::string_view picture, long value) {
  return FormatPicture(picture, static_cast<float>(value));
}

// Decimal text fields are read by the leading-number rule, so a field with no number in it
// shows as 0.00.
std::string Money(const R& line, Field f) {
  return FormatPicture("####.##", static_cast<float>(line.Decimal(f)));
}

// hhmm as hh:mm; a blank time stamp gives "  :  ".
std::string Time(const R& line) {
  const std::string t = line.Text(R::kTimeStamp);
  return t.substr(0, 2) + ":" + t.substr(2, 2);
}

// Direct-sale lines hold two blanks where a table number would be; they, and anything else
// outside 1-99, show as blanks.
std::string Table(const R& line) {
  const int table = line.Int(R::kTable);
  return table >= 1 && table <= 99 ? Picture("##", table) : "  ";
}

// An initial record holds two blanks for its check number, and a tape-opening record may
// keep them; they show as blanks rather than as the number the two bytes make (8224).
std::string Check(const R& line) {
  if (line.Text(R::kCheckNumber) == "  ") return "    ";
  return Picture("####", line.Int(R::kCheckNumber));
}

constexpr LineColumn kColumns[] = {
    {"description", 2, [](const R& l, long) { return l.Text(R::kDescription); }},
    {"operator", 24, [](const R& l, long) { return Picture("##", l.Int(R::kOperator)); }},
    {"quantity", 27, [](const R& l, long) { return Picture("###", l.Int(R::kQuantity)); }},
    {"price", 31, [](const R& l, long) { return Money(l, R::kPrice); }},
    {"tax", 39, [](const R& l, long) { return Money(l, R::kTax); }},
    {"amount", 47, [](const R& l, long) { return Money(l, R::kAmount); }},
    {"line class", 55, [](const R& l, long) { return l.Text(R::kLineClass); }},
    {"time", 57, [](const R& l, long) { return Time(l); }},
    {"record", 63, [](const R&, long n) { return Picture("####", n); }},
    {"table", 68, [](const R& l, long) { return Table(l); }},
    {"condiment", 71, [](const R& l, long) { return std::string(IsModifierLine(l) ? "C" : " "); }},
    {"line code", 73, [](const R& l, long) { return l.Text(R::kLineCode); }},
    {"check", 75, [](const R& l, long) { return Check(l); }},
};

}  // namespace

void WriteTapeLine(Console& console, int row, const CheckLineRecord& line, long record_number) {
  for (const LineColumn& column : kColumns) {
    // A value too wide for the last columns stops at the end of the row instead of running
    // on to the next one.
    const std::string text = column.text(line, record_number);
    console.WriteAt(row, column.col, text.substr(0, static_cast<size_t>(81 - column.col)));
  }
}

}  // namespace velp::recall
