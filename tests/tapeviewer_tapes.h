// Register tapes for the tape viewer's tests: lines as a station writes them and whole tape
// files made of them.
#ifndef VELP_TESTS_TAPEVIEWER_TAPES_H_
#define VELP_TESTS_TAPEVIEWER_TAPES_H_

#include <string>
#include <string_view>
#include <vector>

#include "shared/records/checkline_record.h"
#include "tests/support/line_record.h"
#include "tests/test_util.h"

namespace velp::tapeviewer_test {

// A product line of a tab: line `n` is "ITEM n", rung by operator n % 100 on table n % 20.
inline CheckLineRecord TapeLine(int n) {
  return testing::MakeLine({.time_stamp = "1405",
                            .am_pm = "p",
                            .operator_number = n % 100,
                            .line_class = "b",
                            .quantity = 1,
                            .price = testing::Stored(4.5f),
                            .tax = testing::Stored(0.27f),
                            .amount = testing::Stored(4.77f),
                            .remark = "",
                            .description = "ITEM " + std::to_string(n),
                            .table = n % 20});
}

// A tape of `records` records: record 1 the initial record, records 2 on TapeLine(n); then
// `tail`, such as a record cut short.
inline void WriteTape(const std::string& path, int records, std::string_view tail = {}) {
  std::vector<CheckLineRecord> lines;
  lines.push_back(CheckLineRecord::Initial());
  for (int n = 2; n <= records; ++n) lines.push_back(TapeLine(n));
  testing::WriteRecords(path, lines, tail);
}

}  // namespace velp::tapeviewer_test

#endif  // VELP_TESTS_TAPEVIEWER_TAPES_H_
