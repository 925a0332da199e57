// Parameters go as text (integers written in decimal) or, for bytes, in the binary format,
// and the server takes their types from where they stand in the statement. Results come back
// as text and are turned into integers and bytes by their column types.
#include "shared/db/postgres_database.h"

#include <libpq-fe.h>

#include <charconv>
#include <map>

namespace velp::db {
namespace {

// The type numbers of PostgreSQL's own catalogue that results are read by.
constexpr Oid kByteaOid = 17;
// The three integer widths all become int64_t in Cell.
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;

// libpq's messages end in a line feed and may run over several lines, the later ones
// indented: one line of them, their lines joined by "; ".
std::string OneLine(const char* message) {
  std::string out;
  // Gaps are only noted here and written when a further character follows, so trailing ones
  // vanish. "ERROR:  a", a line feed, "  b" and a line feed become "ERROR: a; b".
  bool blank = false;
  bool line_end = false;
  for (const char* p = message; p != nullptr && *p != '\0'; ++p) {
    if (*p == '\n') {
      line_end = !out.empty();
      blank = false;
      continue;
    }
    if (*p == '\t' || *p == ' ') {
      blank = !out.empty() && !line_end;
      continue;
    }
    if (line_end) out += "; ";
    if (blank) out += ' ';
    blank = line_end = false;
    out += *p;
  }
  return out;
}

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Writes the low 16 bits, high byte first, as COPY's binary format wants; -1 becomes FF FF.
void PutInt16(std::string& out, int v) {
  out += static_cast<char>((v >> 8) & 0xff);
  out += static_cast<char>(v & 0xff);
}

void PutInt32(std::string& out, int64_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

// One field of a row in COPY's binary format: its length, then its bytes; -1 for NULL.
void PutField(std::string& out, const Value& v) {
  if (const int64_t* n = std::get_if<int64_t>(&v)) {
    PutInt32(out, 8);
    // An integer is always sent as 8 bytes, which is why the columns it goes to must be BIGINT.
    const auto u = static_cast<uint64_t>(*n);
    for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((u >> shift) & 0xff);
  } else if (const std::string* s = std::get_if<std::string>(&v)) {
    PutInt32(out, static_cast<int64_t>(s->size()));
    out += *s;
  } else if (const Bytes* b = std::get_if<Bytes>(&v)) {
    PutInt32(out, static_cast<int64_t>(b->data.size()));
    out += b->data;
  } else {
    PutInt32(out, -1);
  }
}

// Owns one connection from construction to destruction. Prepared statements live in that session,
// so the map of their names lives beside it.
class PostgresDatabase final : public Database {
 public:
  explicit PostgresDatabase(const Url& url) : name_(url.shown) {
    // The string's own settings override the timeout and name before it; the encoding after
    // it is always UTF-8, which is what the texts are sent in.
    const char* keywords[] = {"connect_timeout", "fallback_application_name", "dbname",
                              "client_encoding", nullptr};
    const char* values[] = {kConnectTimeoutSeconds, "velp", url.target.c_str(), "UTF8", nullptr};
    // The final 1 lets libpq expand the dbname value as a whole connection string.
    conn_ = PQconnectdbParams(keywords, values, 1);
    if (conn_ == nullptr) throw DbError(name_ + ": out of memory");
    if (PQstatus(conn_) != CONNECTION_OK) {
      // The message belongs to the connection, so it is copied before PQfinish. The connection is
      // closed here because a constructor that throws never reaches its destructor.
      const std::string why = OneLine(PQerrorMessage(conn_));
      PQfinish(conn_);
      conn_ = nullptr;
      throw DbError(name_ + ": " + why);
    }
    // By default libpq prints the server's notices to stderr; this empty handler drops them.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
  }

  ~PostgresDatabase() override { PQfinish(conn_); }

  Engine engine() const override { return Engine::kPostgres; }
  const std::string& name() const override { return name_; }

  Rows Run(std::string_view sql, const std::vector<Value>& params) override {
    if (params.empty()) {
      // Nothing to bind (the tables' definitions, a count): one round trip, not two.
      Result r(PQexec(conn_, std::string(sql).c_str()));
      // libpq can return no result at all, which counts as a fatal error; Fail then takes its text
      // from the connection.
      const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
      if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) Fail(r.get());
      return RowsOf(r.get());
    }
    const std::string& statement = Prepare(sql);
    std::vector<std::string> numbers;
    // The reserve is needed: values keeps pointers into these strings, and a growing vector would
    // move them and leave the pointers dangling.
    numbers.reserve(params.size());
    // A pointer left null is how libpq is told that the parameter is NULL.
    std::vector<const char*> values(params.size(), nullptr);
    std::vector<int> lengths(params.size(), 0);
    std::vector<int> formats(params.size(), 0);
    for (size_t k = 0; k < params.size(); ++k) {
      const Value& v = params[k];
      if (const int64_t* n = std::get_if<int64_t>(&v)) {
        values[k] = numbers.emplace_back(std::to_string(*n)).c_str();
      } else if (const std::string* s = std::get_if<std::string>(&v)) {
        // A text parameter ends at its zero byte and libpq ignores its length, so lengths stays 0
        // here.
        values[k] = s->c_str();
      } else if (const Bytes* b = std::get_if<Bytes>(&v)) {
        values[k] = b->data.data();
        // Bytes may contain zeros, so their length is given and format 1 marks them as binary.
        lengths[k] = static_cast<int>(b->data.size());
        formats[k] = 1;
      }
    }
    // The last argument, 0, asks for results as text, the form Cell decodes.
    Result r(PQexecPrepared(conn_, statement.c_str(), static_cast<int>(params.size()),
                            values.data(), lengths.data(), formats.data(), 0));
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) Fail(r.get());
    return RowsOf(r.get());
  }

  void Begin() override { Command("BEGIN", "BEGIN"); }
  void BeginRead() override {
    Command("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY", "BEGIN");
  }
  void Commit() override { Command("COMMIT", "COMMIT"); }
  // The outcome is ignored, since this must not throw; PQclear accepts a null result.
  void Rollback() noexcept override { PQclear(PQexec(conn_, "ROLLBACK")); }

  void Copy(std::string_view table, const std::vector<std::string_view>& columns,
            const std::vector<std::vector<Value>>& rows) override {
    if (rows.empty()) return;
    std::string sql = "COPY " + std::string(table) + " (";
    for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + std::string(columns[i]);
    sql += ") FROM STDIN (FORMAT binary)";
    Result r(PQexec(conn_, sql.c_str()));
    if (!r || PQresultStatus(r.get()) != PGRES_COPY_IN) Fail(r.get());
    // The explicit 11 keeps the signature's final zero byte, at which a plain C string would end.
    std::string data("PGCOPY\n\377\r\n\0", 11);
    PutInt32(data, 0);  // flags
    PutInt32(data, 0);  // no header extension
    constexpr size_t kChunk = 1 << 20;
    for (const std::vector<Value>& row : rows) {
      PutInt16(data, static_cast<int>(row.size()));
      for (const Value& v : row) PutField(data, v);
      // Tested after each whole row, so the buffer holds about 1 MiB plus at most one row, however
      // many rows there are.
      if (data.size() >= kChunk) Send(data);
    }
    // A field count of -1 marks the end of the data; the Send after it also carries the rows still
    // buffered.
    PutInt16(data, -1);
    Send(data);
    if (PQputCopyEnd(conn_, nullptr) != 1) Fail(nullptr);
    bool failed = false;
    Result last;
    // Results must be read until null before the connection takes another command. The first
    // failure is kept and reported after that.
    while (PGresult* next = PQgetResult(conn_)) {
      Result n(next);
      if (PQresultStatus(next) != PGRES_COMMAND_OK && !failed) {
        failed = true;
        last = std::move(n);
      }
    }
    if (failed) Fail(last.get());
  }

  bool HasTable(std::string_view table) override {
    return !Run("SELECT 1 FROM pg_catalog.pg_tables "
                "WHERE schemaname = current_schema() AND tablename = $1",
                {std::string(table)})
                .empty();
  }

 private:
  // Prepares each distinct text once, under the names velp1, velp2 and so on. A text is stored
  // only after the server accepts it, so a refused one is tried afresh next time. The returned
  // reference stays valid as the map grows.
  const std::string& Prepare(std::string_view sql) {
    if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
    std::string name = "velp" + std::to_string(statements_.size() + 1);
    const std::string text(sql);
    Result r(PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr));
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) Fail(r.get());
    return statements_.emplace(text, std::move(name)).first->second;
  }

  // The tag is the word the server answers with, which is plain BEGIN for the read-only
  // transaction too.
  void Command(const char* sql, std::string_view tag) {
    Result r(PQexec(conn_, sql));
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) Fail(r.get());
    // A COMMIT of a transaction that failed answers ROLLBACK.
    if (std::string_view(PQcmdStatus(r.get())) != tag) {
      throw DbError(name_ + ": the transaction was rolled back");
    }
  }

  void Send(std::string& data) {
    if (PQputCopyData(conn_, data.data(), static_cast<int>(data.size())) != 1) Fail(nullptr);
    // Emptied so that Copy can go on filling the same string.
    data.clear();
  }

  // A command that returns no rows has no tuples and gives an empty list.
  Rows RowsOf(PGresult* r) const {
    Rows rows;
    const int n = PQntuples(r);
    const int columns = PQnfields(r);
    rows.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      Row row;
      row.values.reserve(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) row.values.push_back(Cell(r, i, c));
      rows.push_back(std::move(row));
    }
    return rows;
  }

  Value Cell(PGresult* r, int i, int c) const {
    // Tested first because libpq gives an empty string for NULL, which would look like an empty
    // text.
    if (PQgetisnull(r, i, c)) return std::monostate{};
    const char* text = PQgetvalue(r, i, c);
    const size_t length = static_cast<size_t>(PQgetlength(r, i, c));
    switch (PQftype(r, c)) {
      case kInt2Oid:
      case kInt4Oid:
      case kInt8Oid: {
        int64_t n = 0;
        std::from_chars(text, text + length, n);
        return n;
      }
      case kByteaOid: {
        size_t size = 0;
        // libpq allocates the decoded bytes, so they are copied into a string and released with
        // PQfreemem.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        if (bytes == nullptr) throw DbError(name_ + ": out of memory");
        Bytes b{std::string(reinterpret_cast<const char*>(bytes), size)};
        PQfreemem(bytes);
        return b;
      }
      // Columns of other types keep the server's text form, so Row::Text reads them and Row::Int
      // throws.
      default: return std::string(text, length);
    }
  }

  [[noreturn]] void Fail(const PGresult* r) const {
    const char* why = r != nullptr ? PQresultErrorMessage(r) : "";
    // A result without a message, or no result, falls back to the connection's last error.
    if (why == nullptr || why[0] == '\0') why = PQerrorMessage(conn_);
    throw DbError(name_ + ": " + OneLine(why));
  }

  PGconn* conn_ = nullptr;
  std::string name_;
  // std::less<> allows a lookup by string_view without building a string first.
  std::map<std::string, std::string, std::less<>> statements_;  // text -> prepared name
};

}  // namespace

std::unique_ptr<Database> OpenPostgres(const Url& url) {
  return std::make_unique<PostgresDatabase>(url);
}

}  // namespace velp::db
