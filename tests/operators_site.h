// A site directory for the operator maintenance tests: a temporary directory with the demo
// bar's screen library, and PASSWORD.DAT made from records.
#ifndef VELP_TESTS_OPERATORS_SITE_H_
#define VELP_TESTS_OPERATORS_SITE_H_

#include <string>
#include <string_view>
#include <vector>

#include "shared/records/operator_record.h"
#include "tests/support/site_records.h"
#include "tests/test_util.h"

namespace velp::operators_test {

using testing::Operator;

// `n` operators in use, numbered from 1 ("OP1" ... with password "pw1" ..., level 3).
inline std::vector<OperatorRecord> InUse(int n) {
  std::vector<OperatorRecord> records;
  for (int i = 1; i <= n; ++i) {
    records.push_back(Operator("pw" + std::to_string(i), 3, "OP" + std::to_string(i)));
  }
  return records;
}

// The bytes of a file of `records`.
inline std::string FileOf(const std::vector<OperatorRecord>& records) {
  std::string bytes;
  for (const OperatorRecord& r : records) bytes += testing::RecordBytes(r);
  return bytes;
}

class OperatorSite {
 public:
  OperatorSite() {
    testing::WriteFileBytes(
        Path("POSBAR.LIB"),
        testing::ReadFileBytes(std::string(VELP_SOURCE_DIR) + "/demo/POSBAR.LIB"));
  }

  const std::string& dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  void WriteOperators(const std::vector<OperatorRecord>& records, std::string_view tail = {}) {
    testing::WriteRecords(Path("PASSWORD.DAT"), records, tail);
  }
  std::string Operators() const { return testing::ReadFileBytes(Path("PASSWORD.DAT")); }

 private:
  testing::TempDir tmp_{"velp-operators"};
  std::string dir_ = tmp_.path();
};

}  // namespace velp::operators_test

#endif  // VELP_TESTS_OPERATORS_SITE_H_
