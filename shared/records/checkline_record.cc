// The records a new tape and a new tab file start from, and the line vocabulary.
#include "shared/records/checkline_record.h"

#include <cstring>

namespace velp {
namespace {

constexpr char kCancelledClass[] = "Z";
constexpr char kCancelledCode[] = "05";
constexpr char kModifierMark[] = "COND";

}  // namespace

CheckLineRecord CheckLineRecord::Initial() {
  CheckLineRecord r;
  // The calls below cover all 108 bytes between them, so no zero byte of the fresh array is left;
  // an empty text fills its field with blanks.
  r.SetText(kTimeStamp, "");
  r.SetText(kAmPm, "");
  r.SetInt(kOperator, 0);
  r.SetText(kLineClass, "");
  r.SetInt(kProductPage, 0);
  r.SetSingle(kKeyIndex, 0);
  r.SetInt(kQuantity, 0);
  // The initial amounts are the text "0" itself, without the sign position.
  r.SetText(kPrice, "0");
  r.SetText(kTax, "0");
  r.SetText(kAmount, "0");
  r.SetText(kRemark, "INIT");
  r.SetText(kDescription, "INIT");
  r.SetText(kReferenceNumber, "");
  r.SetText(kReferenceFlag, "");
  r.SetText(kCondiment, "");
  r.SetText(kSent, "");
  r.SetText(kLineCode, "00");
  // Blanks rather than a stored 0: Int on this field reads two bytes of 0x20 as 8224, not as 0.
  r.SetText(kCheckNumber, "");
  r.SetText(kPatron, "");
  r.SetInt(kTable, 0);
  r.SetText(kReferenceCodes, "000000");
  return r;
}

CheckLineRecord CheckLineRecord::Blank() {
  CheckLineRecord r;
  r.bytes.fill(' ');
  return r;
}

CheckLineRecord CheckLineRecord::EmptyTabHeader() {
  CheckLineRecord r = Initial();
  // Initial has already put 0 in the quantity and "0" in the amount, so the header starts at
  // generation 0 with no guests.
  TabHeader header(r);
  header.SetOperator(0);
  header.SetNextFree(2);
  return r;
}

void MarkCancelled(CheckLineRecord& line) {
  line.SetText(CheckLineRecord::kLineCode, kCancelledCode);
  line.SetText(CheckLineRecord::kLineClass, kCancelledClass);
}

bool IsCancelled(const CheckLineRecord& line) {
  return line.Text(CheckLineRecord::kLineClass) == kCancelledClass;
}

void MarkModifierLine(CheckLineRecord& line) {
  line.SetText(CheckLineRecord::kCondiment, kModifierMark);
}

bool IsModifierLine(const CheckLineRecord& line) { return IsModifierLine(line.span()); }

bool IsModifierLine(std::span<const uint8_t> record) {
  // A span under 89 bytes ends before the field does and is no modifier line; testing the size
  // first keeps memcmp within the span.
  const Field f = CheckLineRecord::kCondiment;
  return record.size() >= f.offset + f.width &&
         std::memcmp(record.data() + f.offset, kModifierMark, f.width) == 0;
}

bool IsTapeOpening(const CheckLineRecord& line) {
  // Text returns the field at its full width, blanks included, so these literals must be exactly
  // as wide as their fields.
  return line.Text(CheckLineRecord::kLineClass) == "P" &&
         line.Text(CheckLineRecord::kLineCode) == "98";
}

}  // namespace velp
