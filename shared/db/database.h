// The database a site's records are sent to and a chain's report reads: one small interface
// over two engines, SQLite (one file, no server) and PostgreSQL (a chain's server), each
// reached through its own C library.
//
// A statement is constant text whose values are numbered parameters ($1, $2, ...) bound apart
// from it (prepared once per text and kept), so no SQL is ever made of data. Many rows of one
// table go in with Copy: PostgreSQL's COPY FROM STDIN, SQLite's prepared insert.
#ifndef VELP_SHARED_DB_DATABASE_H_
#define VELP_SHARED_DB_DATABASE_H_

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shared/db/url.h"

namespace velp::db {

// A failure of the database or of the way to it (no server, a login refused, a statement
// refused). what() names the database without its password, then what it said.
class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bytes stored as they are (a record's raw bytes), told apart from text.
struct Bytes {
  std::string data;
  bool operator==(const Bytes&) const = default;
};

// A value of a parameter or a column: NULL, an integer, text (UTF-8) or bytes.
using Value = std::variant<std::monostate, int64_t, std::string, Bytes>;

// One row of a result, its columns in the order the statement names them. The accessors
// throw DbError for a column of another kind, so a schema that differs shows at once.
struct Row {
  std::vector<Value> values;

  bool IsNull(size_t column) const;
  int64_t Int(size_t column) const;
  const std::string& Text(size_t column) const;
  const std::string& Raw(size_t column) const;  // a Bytes column's bytes
};
using Rows = std::vector<Row>;

enum class Access { kRead, kWrite };

class Database {
 public:
  virtual ~Database() = default;

  virtual Engine engine() const = 0;
  // The database as messages name it, never with a password.
  virtual const std::string& name() const = 0;

  // Runs one statement with `params` bound to $1, $2, ... and returns the rows it gives.
  virtual Rows Run(std::string_view sql, const std::vector<Value>& params = {}) = 0;

  // A transaction that writes: SQLite takes its write lock at once (BEGIN IMMEDIATE), so two
  // writers queue instead of failing half-way; PostgreSQL's BEGIN.
  virtual void Begin() = 0;
  // A transaction that only reads and sees the database as at one moment throughout, whatever
  // others commit meanwhile: SQLite's deferred BEGIN (in its write-ahead log, a reader's
  // snapshot), PostgreSQL's BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY.
  virtual void BeginRead() = 0;
  virtual void Commit() = 0;
  // Ends the transaction without its changes; never throws (it runs on the way out of one).
  virtual void Rollback() noexcept = 0;

  // Adds `rows` to `table`, each holding a value for every one of `columns` in order. The
  // names are the program's own constants. Integer columns of such a table are BIGINT.
  virtual void Copy(std::string_view table, const std::vector<std::string_view>& columns,
                    const std::vector<std::vector<Value>>& rows) = 0;

  // Whether the database holds a table of that name (in PostgreSQL's current schema).
  virtual bool HasTable(std::string_view table) = 0;
};

// Opens the database `url` names: with kRead a SQLite file must exist and is only read; with
// kWrite it is made when missing. Throws DbError when it cannot be reached or refuses the login.
std::unique_ptr<Database> Open(const Url& url, Access access);

// A transaction that is rolled back unless Commit is called, so an error on the way leaves the
// database as it was. With Access::kRead it only reads (BeginRead) and is simply left.
class Transaction {
 public:
  explicit Transaction(Database& db, Access access = Access::kWrite) : db_(db) {
    if (access == Access::kRead) {
      db_.BeginRead();
    } else {
      db_.Begin();
    }
  }
  ~Transaction() {
    if (open_) db_.Rollback();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void Commit() {
    db_.Commit();
    open_ = false;
  }

 private:
  Database& db_;
  bool open_ = true;
};

}  // namespace velp::db

#endif  // VELP_SHARED_DB_DATABASE_H_
