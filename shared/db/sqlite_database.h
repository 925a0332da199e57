// The SQLite engine: one file, no server; the embedded default that keeps a single bar's
// history and backup. Writers take the file's write lock when their transaction begins and wait
// up to kBusySeconds for another writer; the file keeps a write-ahead log, so a kill leaves it
// before or after each transaction and readers never wait.
#ifndef VELP_SHARED_DB_SQLITE_DATABASE_H_
#define VELP_SHARED_DB_SQLITE_DATABASE_H_

#include <memory>

#include "shared/db/database.h"

namespace velp::db {

inline constexpr int kBusySeconds = 30;

// Opens the file `url` names (made with kWrite when missing). Throws DbError.
std::unique_ptr<Database> OpenSqlite(const Url& url, Access access);

}  // namespace velp::db

#endif  // VELP_SHARED_DB_SQLITE_DATABASE_H_
