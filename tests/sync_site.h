// What velpsync's tests stand on: a station's directory made of hand-made records and
// journals, the
// database a push goes to on either engine (a SQLite file, or a database on a PostgreSQL
// server of the test's own), velpsync run as a person runs it, and a dump of everything a
// database holds that two pushes can be compared by.
#ifndef VELP_TESTS_SYNC_SITE_H_
#define VELP_TESTS_SYNC_SITE_H_

#include <memory>
#include <string>
#include <vector>

#include "shared/db/database.h"
#include "shared/records/checkline_record.h"
#include "shared/records/journal.h"
#include "tests/pg_server.h"
#include "tests/report_site.h"
#include "tests/test_util.h"

namespace velp::sync_test {

// A station's directory: Setup.Var (the site template's, with this Bar Name and Station Name,
// tapes in C:\TAPES\ and no network tables), tapes/, stat.dat and PROD/ with tab files.
class StationDir {
 public:
  StationDir(const std::string& bar_name, const std::string& station_name);

  const std::string& dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // tapes/NAME: a tape-opening record, `lines`, then `unused` records a new tape is filled with.
  void WriteTape(const std::string& name, const std::vector<CheckLineRecord>& lines,
                 size_t unused = 4) const;
  // The journal of tapes/TAPE, as WriteJournalIn makes it by this station.
  void WriteJournal(const std::string& tape,
                    const std::vector<std::vector<JournalEntry>>& steps) const;
  // stat.dat: the current tape, its record count and the check number in progress.
  void WriteStatus(const std::string& tape, long count, int check) const;
  // PROD/tabN.chk with `lines`, last added to by `op`.
  void WriteTab(int table, int op, const std::vector<CheckLineRecord>& lines) const;
  // The journal of tapes/TAPE made anew as a drawer opening makes it, linked to the journal of
  // tapes/PREVIOUS ("" for none), then `entries` appended.
  void WriteJournal(const std::string& tape, const std::string& previous,
                    const std::vector<JournalEntry>& entries) const;
  // `entries` appended to the journal of tapes/TAPE as the station appends them, each a step
  // of its own, at 19:30 on 23 December 2026 by "TILL 1". The step ids follow from the
  // sequence numbers, so the same entries always give the same bytes.
  void AppendJournal(const std::string& tape, const std::vector<JournalEntry>& entries) const;
  // The Linux path of the journal of tapes/TAPE.
  std::string JournalFile(const std::string& tape) const;

  // Every file of the directory with its bytes, to tell that a run changed none.
  std::string Contents() const;

 private:
  testing::TempDir tmp_{"velp-station"};
  std::string dir_ = tmp_.path();
  std::string station_;
};

// A sale line of check `check` (a pint unless `description` says otherwise).
CheckLineRecord SaleLine(int check, const std::string& description = "Pint Lager",
                         const std::string& amount = " 3.71");

// A day of the station "TILL 1" of "TEST BAR": a closed tape a122226.TAP (six lines, checks
// 1 to 3) and the current a122326.TAP with checks 4 and 5 closed and two lines of check 6
// being rung; open tabs on tables 3 (two lines) and 7 (one). Beside each tape its journal: the
// tape's opening and a cash tender for each check closed (a122226.JNL records 1 to 4), and on
// the current one a drawer opened for no sale after them (a122326.JNL records 1 to 4).
void WriteDay(const StationDir& station);
// The day above after check 6 is paid (its tender journaled as a122326.JNL record 5) and
// check 7 rings one line.
void CloseCheckSix(const StationDir& station);
// The cash tender of check `check` as the journal holds it.
JournalEntry CashTender(int check, int64_t cents);
// `tapes` closed tapes of `lines` lines each before that day: a120126.TAP, a120226.TAP, ...
// (at most 20).
void WriteEarlierTapes(const StationDir& station, int tapes, int lines);

// Where the pushes of a test go.
class Engine {
 public:
  virtual ~Engine() = default;
  virtual std::string name() const = 0;
  // false when the engine could not be made (a test failure says why).
  virtual bool ok() const { return true; }
  // The --db of a fresh, empty database.
  virtual std::string NewDatabase() = 0;
  // The test's own connection to the database `url` names.
  virtual std::unique_ptr<db::Database> Connect(const std::string& url) = 0;
  // The database `url` names emptied again, as NewDatabase gives it (quicker than a new one).
  virtual void Reset(const std::string& url) = 0;
  // Dump() of the database `url` names, through a connection the engine may keep.
  virtual std::string DumpOf(const std::string& url) = 0;
  // Makes the database unreachable, and reachable again.
  virtual bool Stop() = 0;
  virtual bool Start() = 0;
  // What a client's environment needs, and what it must not have.
  virtual std::vector<std::string> Env() const { return {}; }
  virtual std::vector<std::string> Unset() const { return {}; }
};

// "sqlite" or "postgresql".
std::unique_ptr<Engine> MakeEngine(const std::string& name);

// velpsync with `args` in `cwd`, the engine's environment given, TZ=UTC.
testing::RunResult RunSync(const Engine& engine, const std::string& cwd,
                           const std::vector<std::string>& args);

// Every row of every table of `db`, ordered, one line each, named by site, station and tape
// rather than by generated keys, without the times of the pushes.
std::string Dump(db::Database& db);

}  // namespace velp::sync_test

#endif  // VELP_TESTS_SYNC_SITE_H_
