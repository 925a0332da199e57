// The payment's redo record as stations of the first format wrote it: "VELPPAY1", the tape,
// its name, stat.dat and the table file as absolute Linux paths, the table, first tape record,
// next check number and line count, both tab headers and the lines, sealed. Tests put one
// beside a tab to see what a station of today does with a record left by an older one.
#ifndef VELP_TESTS_OLD_PAYMENT_RECORD_H_
#define VELP_TESTS_OLD_PAYMENT_RECORD_H_

#include <string>

#include "shared/records/payment_redo.h"

namespace velp::testing {

// The bytes of `p` in the first format: its tape_path, status_path and table_path as given.
std::string OldPaymentRecord(const PaymentRecord& p);

}  // namespace velp::testing

#endif  // VELP_TESTS_OLD_PAYMENT_RECORD_H_
