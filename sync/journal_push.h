// A station's journals into the database, after its tapes.
//
// The push asks the database how far each journal is loaded (the highest sequence number it
// holds, and the digest of the records it holds up to there), and skips a journal loaded whole
// whose file has not changed since, without reading it. Each other journal is loaded in one
// transaction: its row is locked, the records the database holds are checked against the
// file's final records by their digest (record by record when that differs), and only the
// final records it does not hold are sent. A header or a record that differs from the
// database's is never overwritten: the journal is refused, each difference reported, and the
// other journals go on. A journal whose chain breaks is loaded all the same, but for the
// records the break leaves without a chain, so the database shows a gap where they are; every
// push that reads it names its first bad record, and the database keeps that (journals.fault)
// for velpsync status.
#ifndef VELP_SYNC_JOURNAL_PUSH_H_
#define VELP_SYNC_JOURNAL_PUSH_H_

#include <cstdint>
#include <string>
#include <vector>

#include "shared/db/database.h"
#include "sync/local_journals.h"
#include "sync/push.h"

namespace velp::sync {

struct JournalStation {
  int64_t id = 0;       // the station's row
  std::string where;    // "site NEW BAR, station BAR 1", for messages
  std::string now;      // the time of the push (UTC text)
  std::string current;  // the tape stat.dat names, "" for none
};

// Sends `journals` of `station` into `db`, adding to `report`. Throws DbError when the
// database fails; what was committed before stays.
void PushJournals(db::Database& db, const JournalStation& station,
                  const std::vector<LocalJournal>& journals, PushReport& report);

}  // namespace velp::sync

#endif  // VELP_SYNC_JOURNAL_PUSH_H_
