// The station's register tapes as a push finds them in its Tape Path, and which records of
// each are final, so that nothing a station may still change is ever sent.
//
// A tape's final records are record 1 (its opening) and its lines up to the tape's line end,
// the record before its first unused one. The current tape, the one stat.dat names, ends no
// later than stat.dat's record count (a line written but not yet counted may be read half
// written) and never with the lines that carry stat.dat's check number: those are the sale
// being rung, which may still be voided or changed. stat.dat is read before and after the
// tape; when the two reads differ, the station was writing meanwhile and the tape is read
// again. A tape that is not the current one and holds no lines waits while it is newer than
// the current one: a drawer opening stopped before stat.dat named it left it behind, and the
// next opening writes it anew.
#ifndef VELP_SYNC_LOCAL_TAPES_H_
#define VELP_SYNC_LOCAL_TAPES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "report/tape_set.h"
#include "shared/records/checkline_record.h"

namespace velp::sync {

struct LocalTape {
  report::TapeSource source;  // named as the Tape Path and the file's name give it
  int64_t size = 0;           // bytes
  int64_t time = 0;           // the file's last change, in nanoseconds since 1970
};

// The tapes of the folder `tape_path` (a DOS name; empty for the current directory), by their
// business dates. Throws Error for a folder that is missing or cannot be listed.
std::vector<LocalTape> ListTapes(const std::string& tape_path);

struct FinalRecords {
  std::vector<CheckLineRecord> records;  // records 1 to the last final one; empty: none yet
  bool complete = false;                 // not the current tape, so nothing is added to it any more
  long held = 0;                         // lines on the tape past the final ones
  bool busy = false;                     // stat.dat changed at every read: nothing taken this time
};

// Reads `tape` and, before and after it, stat.dat. Throws Error naming the file that cannot
// be read, SiteFileError for a tape that is not a whole number of records.
FinalRecords ReadFinalRecords(const LocalTape& tape);

// Reads stat.dat once, so a site without one is refused before any tape is read: the tape it
// names, without the blanks that pad it ("" for none). Throws Error.
std::string CurrentTape();

// Whether the tape named `name` comes before the tape `current` by business date, then by its
// letter; false when either name holds no date.
bool ComesBefore(const std::string& name, const std::string& current);

}  // namespace velp::sync

#endif  // VELP_SYNC_LOCAL_TAPES_H_
