// A site for the report's tests in a temporary directory: tapes in tapes/ and their journals,
// stat.dat, tab files in PROD/ and PASSWORD.DAT, all made from hand-made records, and an RFC
// 4180 reader to read the report's CSV back with.
#ifndef VELP_TESTS_REPORT_SITE_H_
#define VELP_TESTS_REPORT_SITE_H_

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/records/checkline_record.h"
#include "shared/records/journal.h"
#include "tests/support/line_record.h"
#include "tests/test_util.h"

namespace velp::report_test {

using testing::MakeTapeLine;
using testing::TapeLine;

// A tape-opening record ("P", line code "98") with the starting cash `amount`.
CheckLineRecord Opening(std::string_view amount, std::string_view time = "1700");
// The lines of the evening the report's tests share: two pints by operator 3 at 19:30 (7.42),
// a lime on them (a modifier line of 0), a bar burger of table 12 by operator 4 at 21:05
// (10.07), a cash out of 20 by operator 2 at 22:00, an overring of -5 at 22:10 and a pint
// cancelled at 22:30.
CheckLineRecord TwoPints();
CheckLineRecord Lime();
CheckLineRecord BarBurger(int check);
CheckLineRecord CashOut();
CheckLineRecord Overring();
CheckLineRecord CancelledPint(int check);
// The record a new tape is filled with.
inline CheckLineRecord Unused() { return CheckLineRecord::Initial(); }

// The journal of DIR/tapes/TAPE made as the station `station` makes it on 23 December 2026: the
// first of `steps` in the new journal (its tape opening), then each other step appended in its
// order, one write each. It links to no journal before.
void WriteJournalIn(const std::string& dir, const std::string& tape, const std::string& station,
                    const std::vector<std::vector<JournalEntry>>& steps);

class ReportSite {
 public:
  ReportSite();  // tapes/ and PROD/, nothing else

  const std::string& dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // tapes/NAME holding `records`, then `tail` (such as a record cut short).
  void WriteTape(const std::string& name, const std::vector<CheckLineRecord>& records,
                 std::string_view tail = {}) const;
  // WriteJournalIn this site, by the station BAR1.
  void WriteJournal(const std::string& tape,
                    const std::vector<std::vector<JournalEntry>>& steps) const;
  // stat.dat naming `tape` with the record count `count`.
  void WriteStatus(const std::string& tape, long count) const;
  // PASSWORD.DAT with these operators (number, name) and free records between them.
  void WriteOperators(const std::vector<std::pair<int, std::string>>& operators) const;
  // PROD/tabN.chk: a header by `op` whose next free record follows `lines`.
  void WriteTab(int table, int op, const std::vector<CheckLineRecord>& lines) const;

  // velpreport run in the site with `args`, stdin and stdout no terminal.
  testing::RunResult Run(const std::vector<std::string>& args) const;

 private:
  testing::TempDir tmp_{"velp-report"};
  std::string dir_ = tmp_.path();
};

// The records of CSV text as RFC 4180 writes them: rows ended by CR LF, fields separated by
// commas, a quoted field holding commas, line ends and doubled quotes. nullopt for text that
// breaks those rules (a bare LF, a quote inside an unquoted field, text after a closing quote,
// a quote never closed, a last row without its CR LF).
std::optional<std::vector<std::vector<std::string>>> ReadCsv(std::string_view text);

// The rows of the report's CSV `csv` in the sections `sections`, in the CSV's order; a test
// failure when the text is no CSV.
std::vector<std::vector<std::string>> RowsOf(const std::string& csv,
                                             const std::set<std::string>& sections);

}  // namespace velp::report_test

#endif  // VELP_TESTS_REPORT_SITE_H_
