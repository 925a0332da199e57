// The files every room reaches through the station: stat.dat (read and written under the
// handler in force), the register tape the station keeps open, and Index.dat.
#ifndef VELP_POS_CORE_STATION_FILES_H_
#define VELP_POS_CORE_STATION_FILES_H_

#include "pos/core/station.h"
#include "shared/records/status_record.h"

namespace velp::pos {

// Index.dat records 1-5 as the key index table; records (or fields) the file does not hold
// read as 99, the end of a page list.
KeyIndexTable LoadKeyIndex(Station& st);

// Record 1 of stat.dat. The file is opened for update (this station is its writer), so a
// station that holds it makes this one wait.
StatusRecord ReadStatusRecord(Station& st);

// Writes record 1 of stat.dat (opened for update, closed again), on disk before it returns.
void WriteStatusRecord(Station& st, const StatusRecord& status);

// Opens Tape Path + tape name for update; a missing tape is error 53. A tape held by another
// station ends the program at once: a station keeps its tape open while it runs.
void OpenRegisterTape(Station& st);

// The register tape record count from stat.dat.
long TapeRecordCount(Station& st);

// Appends the tape record buffer to the register tape (on disk before this returns) and sets
// the quantity for the next item to 1. Returns the record number.
long AppendTapeRecord(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_CORE_STATION_FILES_H_
