// The owner's journal beside each register tape as a push finds it, and which of its records
// are final.
//
// A journal is read under its lock, between two appends, so no record of an append still being
// written or synced is seen. Its final records are the whole records that stand on their own
// (ChainedRecords): each chained to the record numbered before it. So a journal whose chain
// breaks is loaded all the same, but for the records the break leaves without a chain, and the
// first bad record is named (CheckChain). A torn last record is not final: it waits for the
// next push, by when the station has moved it aside and written the record whole again. The
// journal of a tape that is not the current one and is newer than it, holding only its header
// and the tape's opening, waits as its tape does: a drawer opening stopped before stat.dat named
// the tape left it, and the next opening makes it anew.
#ifndef VELP_SYNC_LOCAL_JOURNALS_H_
#define VELP_SYNC_LOCAL_JOURNALS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/records/journal_check.h"
#include "shared/records/journal_record.h"
#include "sync/local_tapes.h"

namespace velp::sync {

struct LocalJournal {
  std::string name;       // "a122326.JNL"
  std::string shown;      // as messages name it: "C:\TAPES\a122326.JNL"
  std::string path;       // the Linux path
  std::string tape_name;  // the file name of its tape: "a122326.TAP"
  int64_t size = 0;       // bytes
  int64_t time = 0;       // the file's last change, in nanoseconds since 1970
};

// The journals beside `tapes`, in their order; a tape without one (an older tape) has none.
std::vector<LocalJournal> FindJournals(const std::vector<LocalTape>& tapes);

struct FinalJournal {
  std::optional<JournalHeader> header;   // none when the file holds no whole header
  std::vector<JournalRecord> records;    // the final records, by sequence number
  std::vector<JournalRecord> unchained;  // the other whole records, in file order
  long whole = 0;                        // the whole records after the header in the file
  JournalCheck fault;                    // the first bad record; ok() when the chain holds
  long torn_bytes = 0;                   // a torn last record, which waits
  bool current = false;                  // the journal of stat.dat's tape: still appended to
  bool waits = false;                    // made by a drawer opening that may make it anew
  bool busy = false;                     // an append held the lock throughout the wait

  // Nothing is added to it any more and all of it is final.
  bool complete() const { return !current && !waits && !busy && torn_bytes == 0 && fault.ok(); }
};

// How long a push waits for an append that holds a journal's lock.
inline constexpr int kJournalWaitMs = 3000;

// Reads `journal`; `current_tape` is the tape stat.dat names ("" for none). Throws Error naming
// the file that cannot be read.
FinalJournal ReadFinalJournal(const LocalJournal& journal, const std::string& current_tape);

}  // namespace velp::sync

#endif  // VELP_SYNC_LOCAL_JOURNALS_H_
