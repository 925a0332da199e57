/*
 * Turns plain structs of named test values into a CheckLineRecord by setting its fields one after
 * another, so a test states just what differs from the defaults. The tape form does no setting of
 * its own: it fills the general struct and hands it on, and members it leaves out keep that
 * struct's default initialisers.
 */
#include "tests/support/line_record.h"

#include "shared/base/numtext.h"

namespace velp::testing {

CheckLineRecord MakeLine(const LineFields& s) {
  using R = CheckLineRecord;
  R r;
  r.SetText(R::kTimeStamp, s.time_stamp);
  r.SetText(R::kAmPm, s.am_pm);
  r.SetInt(R::kOperator, s.operator_number);
  r.SetText(R::kLineClass, s.line_class);
  r.SetInt(R::kProductPage, s.product_page);
  r.SetSingle(R::kKeyIndex, s.key_index);
  r.SetInt(R::kQuantity, s.quantity);
  r.SetText(R::kPrice, s.price);
  r.SetText(R::kTax, s.tax);
  r.SetText(R::kAmount, s.amount);
  r.SetText(R::kRemark, s.remark);
  r.SetText(R::kDescription, s.description);
  r.SetText(R::kReferenceNumber, s.reference_number);
  r.SetText(R::kReferenceFlag, s.reference_flag);
  r.SetText(R::kCondiment, s.condiment);
  r.SetText(R::kSent, s.sent);
  r.SetText(R::kLineCode, s.line_code);
  // Without a number the field gets empty text instead of 0, so "no check" stays distinct from
  // check 0.
  if (s.check_number) {
    r.SetInt(R::kCheckNumber, *s.check_number);
  } else {
    r.SetText(R::kCheckNumber, "");
  }
  r.SetText(R::kPatron, s.patron);
  if (s.table) {
    r.SetInt(R::kTable, *s.table);
  } else {
    r.SetText(R::kTable, "");
  }
  r.SetText(R::kReferenceCodes, s.reference_codes);
  return r;
}

CheckLineRecord MakeTapeLine(const TapeLine& l) {
  // Designated initialisers have to follow the declaration order of LineFields. The remark is
  // named because its default there is "INIT", not blank.
  return MakeLine({.time_stamp = l.time,
                   .am_pm = "p",
                   .operator_number = l.op,
                   .line_class = l.cls,
                   .quantity = l.quantity,
                   .price = l.price,
                   .tax = l.tax,
                   .amount = l.amount,
                   .remark = "",
                   .description = l.description,
                   .condiment = l.condiment,
                   .line_code = l.code,
                   .check_number = l.check,
                   .patron = l.table ? "1" : " ",
                   .table = l.table});
}

std::string Stored(float value) { return NumberToText(value); }

}  // namespace velp::testing
