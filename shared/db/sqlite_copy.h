// A SQLite database file copied whole while other programs may be writing it: through SQLite's
// online backup, which reads the database as one transaction sees it (the transactions its
// write-ahead log holds included, none half made), never byte for byte beside its log. A
// program that copies only SQLite files links this alone of the database layer, so it needs
// libsqlite3 and never libpq.
#ifndef VELP_SHARED_DB_SQLITE_COPY_H_
#define VELP_SHARED_DB_SQLITE_COPY_H_

#include <string>
#include <string_view>

namespace velp::db {

// The first bytes of every SQLite database file: "SQLite format 3" and a zero byte.
inline constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};

// Whether a file that begins with `first_bytes` is a SQLite database.
inline bool IsSqliteDatabase(std::string_view first_bytes) {
  return first_bytes.starts_with(kSqliteMagic);
}

// Copies the database in the file `from` into the new file `to`, a writer's transaction in
// progress waited for up to kBusySeconds. The copy is written through SQLite and closed, but not
// synced. `from` is opened for writing (never made), so that SQLite can undo what a writer
// killed in the middle of a transaction left, as any program that opens it does. Throws DbError
// naming the file.
void CopySqliteDatabase(const std::string& from, const std::string& to);

}  // namespace velp::db

#endif  // VELP_SHARED_DB_SQLITE_COPY_H_
