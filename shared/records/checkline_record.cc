// The records a new tape and a new tab file start from.
#include "shared/records/checkline_record.h"

namespace velp {

CheckLineRecord CheckLineRecord::Initial() {
  CheckLineRecord r;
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
  r.SetInt(kOperator, 0);
  r.SetInt(kProductPage, 2);
  return r;
}

}  // namespace velp
