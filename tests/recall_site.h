// A site for check recall in a temporary directory: Recall1.scr (a heading on row 1, a
// footer on row 25), a screen library with the BLANK window, and stat.dat naming a tape in
// tapes/ that the test writes line by line.
//
// The standard tape has 37 records in nine checks: 1-3 (record 1 is the tape-opening record),
// 4-6, 7-9, 10-12, 13-16, 17-24, 25-30, 31 and 32-37, so pages cross checks in every way.
#ifndef VELP_TESTS_RECALL_SITE_H_
#define VELP_TESTS_RECALL_SITE_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/records/checkline_record.h"
#include "tests/support/line_record.h"
#include "tests/test_util.h"

namespace velp::recall_test {

inline constexpr char kTapeName[] = "a122326.TAP";
inline constexpr char kTapePath[] = "C:\\TAPES\\";  // what the station passes
inline constexpr char kHeading[] = "RECALL HEADING";
inline constexpr char kFooter[] = "RECALL FOOTER";

using testing::MakeTapeLine;
using testing::TapeLine;

// Check number of each record of the standard tape, from record 1.
std::vector<int> StandardChecks();
// A tape whose record r is described "Line r" and has the check number checks[r - 1].
std::vector<CheckLineRecord> TapeOfChecks(const std::vector<int>& checks);
// The standard tape: TapeOfChecks(StandardChecks()).
std::vector<CheckLineRecord> StandardTape();

class RecallSite {
 public:
  RecallSite();  // with the standard tape, counted 37

  const std::string& dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string TapeFile() const { return Path(std::string("tapes/") + kTapeName); }

  // Writes the tape (then `tail`, such as a record cut short) and stat.dat counting `count`.
  void WriteTape(const std::vector<CheckLineRecord>& lines, long count, std::string_view tail = {});
  // stat.dat with a tape name (11 characters, blank-padded), a count and check number 1.
  void WriteStatus(std::string_view tape_name, long count);
  void RemoveFile(const std::string& name) const;
  // Adds `text` to the screen library.
  void AppendLibrary(std::string_view text) const;

 private:
  testing::TempDir tmp_{"velp-recall"};
  std::string dir_ = tmp_.path();
};

// Writes `lines` (then `tail`) as the tape of the site in `dir` and stat.dat naming it with
// the count `count`.
void WriteTapeAndStatus(const std::string& dir, const std::vector<CheckLineRecord>& lines,
                        long count, std::string_view tail = {});

// The list area as the record numbers of rows 3 to 23, "-" for a blank row, with the blank
// rows after the last line left off: "- 37 36 - 35". `row_text` gives the 80 characters of a
// row. Each line's description is checked to be "Line" and its record number.
std::string ListLayout(const std::function<std::string(int row)>& row_text);

// Recall1.scr and the BLANK window of a recall site, for a station's test site.
void AddRecallScreens(const std::string& dir);

}  // namespace velp::recall_test

#endif  // VELP_TESTS_RECALL_SITE_H_
