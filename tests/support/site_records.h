// The small records a test site is made of, as the programs write them: an operator of
// PASSWORD.DAT and the one record of stat.dat.
#ifndef VELP_TESTS_SUPPORT_SITE_RECORDS_H_
#define VELP_TESTS_SUPPORT_SITE_RECORDS_H_

#include <string>
#include <string_view>

#include "shared/records/operator_record.h"
#include "shared/records/status_record.h"

namespace velp::testing {

// An operator record as maintenance writes it: reserved blanks.
OperatorRecord Operator(std::string_view password, int level, std::string_view name);

// stat.dat naming the tape `tape_name` (blank-padded), counted to record `count`, with the
// check number `check` in progress.
StatusRecord Status(std::string_view tape_name, long count, int check);

// Writes stat.dat at `path` holding Status(tape_name, count, check).
void WriteStatus(const std::string& path, std::string_view tape_name, long count, int check);

}  // namespace velp::testing

#endif  // VELP_TESTS_SUPPORT_SITE_RECORDS_H_
