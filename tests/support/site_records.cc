/*
 * Builds single records from plain arguments by setting their fields, and writes a status record
 * out as a file of one record, so tests can lay out a site without knowing the field layout.
 */
#include "tests/support/site_records.h"

#include <vector>

#include "tests/test_util.h"

namespace velp::testing {

OperatorRecord Operator(std::string_view password, int level, std::string_view name) {
  OperatorRecord r;
  r.SetText(OperatorRecord::kPassword, password);
  r.SetInt(OperatorRecord::kAccessLevel, level);
  r.SetText(OperatorRecord::kName, name);
  // Set explicitly, so it is blank whatever a new record holds.
  r.SetText(OperatorRecord::kReserved, "");
  return r;
}

StatusRecord Status(std::string_view tape_name, long count, int check) {
  StatusRecord s;
  s.SetText(StatusRecord::kTapeName, tape_name);
  s.SetInt(StatusRecord::kRecordCount, static_cast<double>(count));
  s.SetInt(StatusRecord::kCheckNumber, check);
  return s;
}

void WriteStatus(const std::string& path, std::string_view tape_name, long count, int check) {
  WriteRecords(path, std::vector<StatusRecord>{Status(tape_name, count, check)});
}

}  // namespace velp::testing
