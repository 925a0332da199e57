// The owner's journal as the station's rooms fill it: every record carries the operator signed
// on and the current table, and in a direct sale the check number in progress (a tab's lines
// get theirs when it is paid); the register tape's owner stamps the
// Station Name and the time and appends it (RegisterTape::AppendJournal). A room journals an
// event before it changes what the event is about, so nothing changes without its record.
#ifndef VELP_POS_CORE_JOURNAL_EVENTS_H_
#define VELP_POS_CORE_JOURNAL_EVENTS_H_

#include "pos/core/station.h"
#include "shared/records/checkline_record.h"
#include "shared/records/journal.h"

namespace velp::pos {

// A record of `kind` by the operator signed on, for the current table, or without one for the
// check number in progress.
JournalEntry StationEvent(const Station& st, JournalKind kind);

// A record of `kind` about `line`: its description, quantity and amount as the record holds
// them.
JournalEntry LineEvent(const Station& st, JournalKind kind, const CheckLineRecord& line);

}  // namespace velp::pos

#endif  // VELP_POS_CORE_JOURNAL_EVENTS_H_
