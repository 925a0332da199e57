// One push: a station's final tape records, its journals' records and its open tabs into the
// database.
//
// The station is registered under its site with the machine and directory that push for it; a
// second directory that claims a Station Name the site already has is refused. The push then
// asks the database how far each of the station's tapes is loaded, and skips a tape loaded
// whole whose file has not changed since, without reading it. Each other tape is loaded in one
// transaction: its row is locked, the records already loaded are checked against the file
// (by their digest, record by record when that differs), and only the records after them are
// sent. A record that differs from the database's is never overwritten: the tape is refused,
// each differing record reported, and the other tapes go on. The journals follow, each in a
// transaction of its own in the same way (sync/journal_push.h). The open tabs then replace the
// station's last snapshot, with the time they were seen.
#ifndef VELP_SYNC_PUSH_H_
#define VELP_SYNC_PUSH_H_

#include <cstdint>
#include <string>
#include <vector>

#include "report/open_tabs.h"
#include "shared/db/database.h"
#include "sync/local_journals.h"
#include "sync/local_tapes.h"

namespace velp::sync {

struct PushSource {
  std::string site;       // the site's name in the database
  std::string station;    // the Station Name
  std::string host;       // this machine's name
  std::string directory;  // the station's directory, absolute
  std::vector<LocalTape> tapes;
  std::vector<LocalJournal> journals;  // beside the tapes
  std::string current_tape;            // the tape stat.dat names, "" for none
  std::string status_problem;  // why stat.dat cannot be read; no tape nor journal is sent then
  report::OpenTabs tabs;
};

struct PushReport {
  int tapes = 0;                      // tapes with records sent
  int64_t records = 0;                // records sent
  long held = 0;                      // lines on the tapes that are not final yet
  int journals = 0;                   // journals with records sent
  int64_t journal_records = 0;        // journal records sent
  int torn = 0;                       // journals whose torn last record waits
  size_t tabs = 0;                    // open tabs in the snapshot
  std::vector<std::string> refusals;  // a file or a record refused, one line each
  std::vector<std::string> notes;     // what needs no action, one line each
};

// Sends `source` into `db` (its tables already current) at the time `now` (UTC text). Throws
// DbError when the database fails; what was committed before stays.
PushReport Push(db::Database& db, const PushSource& source, const std::string& now);

}  // namespace velp::sync

#endif  // VELP_SYNC_PUSH_H_
