// The files every room reaches through the station: the register tape's opening, which ends
// the program when another station holds the tape, and Index.dat. The tape and stat.dat
// themselves are the Station's `tape` (shared/records/register_tape.h).
#ifndef VELP_POS_CORE_STATION_FILES_H_
#define VELP_POS_CORE_STATION_FILES_H_

#include "pos/core/station.h"

namespace velp::pos {

// Index.dat records 1-5 as the key index table; records (or fields) the file does not hold
// read as 99, the end of a page list.
KeyIndexTable LoadKeyIndex(Station& st);

// Opens Tape Path + tape name for update (RegisterTape::Open); a missing tape is error 53. A
// tape held by another station ends the program at once: a station keeps its tape open while
// it runs.
void OpenRegisterTape(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_CORE_STATION_FILES_H_
