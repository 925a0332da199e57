// Each statement text is prepared once and its parameters found by name ("$1" is parameter 1),
// so the same text serves both engines.
#include "shared/db/sqlite_database.h"

#include <sqlite3.h>

#include <charconv>
#include <map>

namespace velp::db {
namespace {

// One compiled statement and the map from the caller's parameter order to SQLite's. SQLite numbers
// named parameters by first appearance, so for "VALUES ($2, $1)" index 1 is $2 and index 2 is $1,
// and slots holds {2, 1}.
struct Prepared {
  sqlite3_stmt* statement = nullptr;
  std::vector<int> slots;  // slots[k]: SQLite's index of parameter $k+1
};

class SqliteDatabase final : public Database {
 public:
  SqliteDatabase(const Url& url, Access access) : name_(url.shown) {
    const int flags = access == Access::kWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                               : SQLITE_OPEN_READONLY;
    // SQLite usually hands back a handle even when opening fails, so the message is read from it
    // before the close. A null handle means it could not be allocated.
    if (sqlite3_open_v2(url.target.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw DbError(name_ + ": " + why);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Set before the first statement, so that the check below and the change of journal mode also
    // wait for a lock, up to 30000 ms.
    sqlite3_busy_timeout(db_, kBusySeconds * 1000);
    try {
      // A file that is no database fails here, before anything else is asked of it.
      Run("SELECT count(*) FROM sqlite_master", {});
      if (access == Access::kWrite) {
        // A kill leaves the log's last whole transaction; a power cut may lose the last ones,
        // which the site still holds and the next push sends again.
        Run("PRAGMA journal_mode=WAL", {});
        Run("PRAGMA synchronous=NORMAL", {});
      }
      Run("PRAGMA foreign_keys=ON", {});
    } catch (...) {
      // The destructor does not run when a constructor throws, so the connection and the
      // statements prepared so far are released here.
      Close();
      throw;
    }
  }

  ~SqliteDatabase() override { Close(); }

  Engine engine() const override { return Engine::kSqlite; }
  const std::string& name() const override { return name_; }

  // Collects the whole result before it returns, so no row depends on the statement afterwards. A
  // statement without a result set gives an empty Rows.
  Rows Run(std::string_view sql, const std::vector<Value>& params) override {
    Prepared& p = Prepare(sql);
    Bind(p, params);
    Rows rows;
    for (;;) {
      const int rc = sqlite3_step(p.statement);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Fail(p.statement);
      Row row;
      const int columns = sqlite3_column_count(p.statement);
      row.values.reserve(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) row.values.push_back(Column(p.statement, c));
      rows.push_back(std::move(row));
    }
    sqlite3_reset(p.statement);
    return rows;
  }

  // IMMEDIATE takes the write lock at once, where the busy timeout applies. A plain BEGIN that
  // reads first and writes later can be refused at that first write without waiting.
  void Begin() override { Run("BEGIN IMMEDIATE", {}); }
  // Takes no lock yet: the view of the database is fixed by the first read that follows, not by
  // this call.
  void BeginRead() override { Run("BEGIN", {}); }
  void Commit() override { Run("COMMIT", {}); }
  void Rollback() noexcept override {
    // Some errors make SQLite roll back by itself, and autocommit is then on again and nothing is
    // left to undo. sqlite3_exec is used because Run can throw, which would end the program in a
    // noexcept method.
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

  // Inserts row by row through one prepared statement: columns {"id", "name"} of table t give
  // "INSERT INTO t (id, name) VALUES ($1, $2)". It opens no transaction, so unless the caller has
  // begun one, rows inserted before a failure stay.
  void Copy(std::string_view table, const std::vector<std::string_view>& columns,
            const std::vector<std::vector<Value>>& rows) override {
    std::string sql = "INSERT INTO " + std::string(table) + " (";
    std::string values;
    for (size_t i = 0; i < columns.size(); ++i) {
      sql += (i ? ", " : "") + std::string(columns[i]);
      values += (i ? ", $" : "$") + std::to_string(i + 1);
    }
    sql += ") VALUES (" + values + ")";
    Prepared& p = Prepare(sql);
    for (const std::vector<Value>& row : rows) {
      Bind(p, row);
      if (sqlite3_step(p.statement) != SQLITE_DONE) Fail(p.statement);
      sqlite3_reset(p.statement);
    }
  }

  bool HasTable(std::string_view table) override {
    return !Run("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = $1",
                {std::string(table)})
                .empty();
  }

 private:
  // Statements go first, because sqlite3_close refuses a connection that still has unfinalized
  // ones. A second call does nothing: the map is empty and closing a null handle is a no-op.
  void Close() {
    for (auto& [sql, p] : statements_) sqlite3_finalize(p.statement);
    statements_.clear();
    sqlite3_close(db_);
    db_ = nullptr;
  }

  // Returns the cached statement for this exact text, or compiles and caches it. The reference
  // stays good while other texts are added, since a std::map does not move its nodes.
  Prepared& Prepare(std::string_view sql) {
    if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
    Prepared p;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &p.statement, nullptr) != SQLITE_OK) {
      throw DbError(name_ + ": " + sqlite3_errmsg(db_));
    }
    const int count = sqlite3_bind_parameter_count(p.statement);
    p.slots.assign(static_cast<size_t>(count), 0);
    for (int i = 1; i <= count; ++i) {
      const char* name = sqlite3_bind_parameter_name(p.statement, i);
      int k = 0;
      const std::string_view n = name != nullptr ? name : "";
      // An unnamed "?" has a null name and is refused here, as are "$x" and "$1a". A gap is
      // refused too: "$1, $3" has a count of 2, and 3 is above it.
      if (n.size() < 2 || n[0] != '$' ||
          std::from_chars(n.data() + 1, n.data() + n.size(), k).ptr != n.data() + n.size() ||
          k < 1 || k > count) {
        // Not yet in statements_, so Close would not find it.
        sqlite3_finalize(p.statement);
        throw DbError(name_ + ": a statement's parameters must be $1 to $" + std::to_string(count));
      }
      p.slots[static_cast<size_t>(k - 1)] = i;
    }
    return statements_.emplace(std::string(sql), p).first->second;
  }

  void Bind(Prepared& p, const std::vector<Value>& params) {
    // SQLite refuses to bind to a statement that has been stepped and not reset, which is how an
    // earlier run may have left it.
    sqlite3_reset(p.statement);
    if (params.size() != p.slots.size()) {
      throw DbError(name_ + ": a statement of " + std::to_string(p.slots.size()) +
                    " parameters was given " + std::to_string(params.size()));
    }
    for (size_t k = 0; k < params.size(); ++k) {
      const int i = p.slots[k];
      const Value& v = params[k];
      int rc = SQLITE_OK;
      if (const int64_t* n = std::get_if<int64_t>(&v)) {
        rc = sqlite3_bind_int64(p.statement, i, *n);
      } else if (const std::string* s = std::get_if<std::string>(&v)) {
        // SQLITE_STATIC makes SQLite keep the pointer and copy nothing, so params must stay
        // unchanged until stepping ends. Every slot is bound again before the statement's next
        // use.
        rc = sqlite3_bind_text(p.statement, i, s->data(), static_cast<int>(s->size()),
                               SQLITE_STATIC);
      } else if (const Bytes* b = std::get_if<Bytes>(&v)) {
        rc = sqlite3_bind_blob(p.statement, i, b->data.data(), static_cast<int>(b->data.size()),
                               SQLITE_STATIC);
      } else {
        rc = sqlite3_bind_null(p.statement, i);
      }
      if (rc != SQLITE_OK) throw DbError(name_ + ": " + sqlite3_errmsg(db_));
    }
  }

  // Copies the value out, as SQLite's pointers last only until the next step or reset.
  static Value Column(sqlite3_stmt* s, int c) {
    switch (sqlite3_column_type(s, c)) {
      case SQLITE_INTEGER: return int64_t{sqlite3_column_int64(s, c)};
      case SQLITE_NULL: return std::monostate{};
      case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(s, c));
        return Bytes{std::string(data, static_cast<size_t>(sqlite3_column_bytes(s, c)))};
      }
      default: {
        // Floating-point values come here as well and are returned as text. The text is asked for
        // before its length, so that the byte count is that of the converted form.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        return std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, c)));
      }
    }
  }

  [[noreturn]] void Fail(sqlite3_stmt* statement) {
    // Copied before the reset, since a later SQLite call on the connection may overwrite the
    // message.
    const std::string why = sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    throw DbError(name_ + ": " + why);
  }

  sqlite3* db_ = nullptr;
  std::string name_;
  // Keyed by statement text; std::less<> lets Prepare look up a string_view without building a
  // string.
  std::map<std::string, Prepared, std::less<>> statements_;
};

}  // namespace

std::unique_ptr<Database> OpenSqlite(const Url& url, Access access) {
  return std::make_unique<SqliteDatabase>(url, access);
}

}  // namespace velp::db
