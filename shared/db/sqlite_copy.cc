// The whole database is copied in one step, so SQLite reads it in one read transaction: what
// writers commit meanwhile is either all in the copy or not at all.
#include "shared/db/sqlite_copy.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "shared/db/database.h"
#include "shared/db/sqlite_database.h"

namespace velp::db {
namespace {

// A connection that is closed on every way out.
class Connection {
 public:
  Connection(const std::string& path, int flags) {
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw DbError(path + ": " + why);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusySeconds * 1000);
  }
  ~Connection() { sqlite3_close(db_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace

void CopySqliteDatabase(const std::string& from, const std::string& to) {
  const Connection source(from, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
  const Connection copy(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source.get(), "main");
  if (backup == nullptr) throw DbError(to + ": " + sqlite3_errmsg(copy.get()));
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(kBusySeconds);
  int rc = sqlite3_backup_step(backup, -1);
  while ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    rc = sqlite3_backup_step(backup, -1);
  }
  const int finished = sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) {
    throw DbError(from + ": " + sqlite3_errstr(rc));
  }
  if (finished != SQLITE_OK) throw DbError(to + ": " + sqlite3_errmsg(copy.get()));
}

}  // namespace velp::db
