// velpsync status: each site in the database with its last push, and each of its stations
// with the machine and directory that push for it, its last push, the last record loaded
// (tape, record number, business date and time stamp), its journals with any gap in their
// sequences and the first bad record of any whose chain breaks, and its open tabs as last
// seen, so a site that has gone silent, or whose journal was changed, shows.
#ifndef VELP_SYNC_STATUS_H_
#define VELP_SYNC_STATUS_H_

#include <ctime>
#include <ostream>

#include "shared/db/database.h"

namespace velp::sync {

// Writes the listing of `db` (its tables current) to `out`; ages are counted to `now`.
// Throws DbError.
void ListStatus(db::Database& db, std::time_t now, std::ostream& out);

}  // namespace velp::sync

#endif  // VELP_SYNC_STATUS_H_
