// The tape records of the business day that are no sale: the tape-opening record (record 1 of
// a tape, the starting cash) and the cash transactions (cash out and overring). Every field is
// set, so nothing a record buffer held before leaks into them.
#ifndef VELP_POS_DAY_DAY_RECORDS_H_
#define VELP_POS_DAY_DAY_RECORDS_H_

#include <string_view>

#include "shared/records/business_day.h"
#include "shared/records/checkline_record.h"
#include "shared/records/journal_record.h"

namespace velp::pos {

// "P", line code "98", the starting cash in field 10; check number and patron as a new tape's
// records hold them (two blanks, one blank).
CheckLineRecord TapeOpeningRecord(const TimeStamp& stamp, int operator_number, float starting_cash);

// A cash transaction's kind: its window, description, line class, the sign of the amount, and
// how the owner's journal names it and the drawer's opening for it.
struct CashKind {
  std::string_view description;  // "Cash Out Drawer", "Overring"
  std::string_view line_class;   // "C", "O"
  bool negated;                  // the overring writes 0 - amount
  JournalKind journal;
  DrawerReason drawer;
};

inline constexpr CashKind kCashOut{"Cash Out Drawer", "C", false, JournalKind::kCashOut,
                                   DrawerReason::kCashOut};
inline constexpr CashKind kOverring{"Overring", "O", true, JournalKind::kOverring,
                                    DrawerReason::kOverring};

// Quantity 1, the amount (negated for the overring) in field 10, the first 20 characters of
// `reason` in field 11, line code and patron blank; field 18 is left for the tape append.
CheckLineRecord CashTransactionRecord(const CashKind& kind, const TimeStamp& stamp,
                                      int operator_number, float amount, std::string_view reason);

}  // namespace velp::pos

#endif  // VELP_POS_DAY_DAY_RECORDS_H_
