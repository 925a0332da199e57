/*
 * Builds the tape records that carry money but are no sale. Both builders start from one common
 * base and then set the fields in which they differ, so a change to the base reaches both. Nothing
 * is written to the tape here; the caller appends the finished record.
 */
#include "pos/day/day_records.h"

using R = velp::CheckLineRecord;

namespace velp::pos {
namespace {

// The fields both kinds of record set alike: who and when, page and key 0, price and tax "0",
// and the blank markers.
CheckLineRecord Common(const TimeStamp& stamp, int operator_number, std::string_view line_class) {
  CheckLineRecord r = CheckLineRecord::Initial();
  // Four characters of the stamp go in here; the am/pm mark has a field of its own.
  r.SetText(R::kTimeStamp, std::string_view(stamp.stamp).substr(0, 4));
  r.SetText(R::kAmPm, std::string(1, stamp.am_pm));
  r.SetInt(R::kOperator, operator_number);
  r.SetText(R::kLineClass, line_class);
  r.SetInt(R::kProductPage, 0);
  r.SetSingle(R::kKeyIndex, 0);
  r.SetText(R::kPrice, "0");
  r.SetText(R::kTax, "0");
  r.SetText(R::kReferenceNumber, "");
  r.SetText(R::kReferenceFlag, "");
  r.SetText(R::kCondiment, "");
  r.SetText(R::kSent, "");
  r.SetText(R::kCheckNumber, "");
  r.SetText(R::kPatron, "");
  r.SetText(R::kTable, "");
  r.SetText(R::kReferenceCodes, "");
  return r;
}

}  // namespace

CheckLineRecord TapeOpeningRecord(const TimeStamp& stamp, int operator_number,
                                  float starting_cash) {
  CheckLineRecord r = Common(stamp, operator_number, "P");
  r.SetInt(R::kQuantity, 0);
  r.SetDecimal(R::kAmount, starting_cash);
  r.SetText(R::kRemark, "Open Tape       ");
  r.SetText(R::kDescription, "Open Tape       ");
  r.SetText(R::kLineCode, "98");
  return r;
}

CheckLineRecord CashTransactionRecord(const CashKind& kind, const TimeStamp& stamp,
                                      int operator_number, float amount, std::string_view reason) {
  CheckLineRecord r = Common(stamp, operator_number, kind.line_class);
  r.SetInt(R::kQuantity, 1);
  // A 5.00 overring is stored as -5.00, which lets totals simply add it. Subtracting from 0 also
  // keeps a zero amount at plain 0, where a unary minus would give -0.
  r.SetDecimal(R::kAmount, kind.negated ? 0 - amount : amount);
  // A 25-character reason loses its last five; a shorter or empty one goes in whole.
  r.SetText(R::kRemark, reason.substr(0, 20));
  r.SetText(R::kDescription, kind.description);
  r.SetText(R::kLineCode, "");
  return r;
}

}  // namespace velp::pos
