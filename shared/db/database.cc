/*
 * Picks the engine for a URL and gives checked access to the values of a result row. The typed
 * accessors share one template that tests the column's position and then its kind, and the
 * references they return point into the row, so they last only as long as its values do.
 */
#include "shared/db/database.h"

#include "shared/db/postgres_database.h"
#include "shared/db/sqlite_database.h"

namespace velp::db {
namespace {

template <class T>
const T& Get(const Row& row, size_t column, const char* kind) {
  if (column >= row.values.size()) {
    throw DbError("the result has no column " + std::to_string(column + 1));
  }
  const T* value = std::get_if<T>(&row.values[column]);
  // A NULL column also ends here, so callers test IsNull first where NULL is possible.
  if (value == nullptr) {
    throw DbError("column " + std::to_string(column + 1) + " of the result is not " + kind);
  }
  return *value;
}

}  // namespace

bool Row::IsNull(size_t column) const {
  return column < values.size() && std::holds_alternative<std::monostate>(values[column]);
}

int64_t Row::Int(size_t column) const { return Get<int64_t>(*this, column, "an integer"); }

const std::string& Row::Text(size_t column) const {
  return Get<std::string>(*this, column, "text");
}

const std::string& Row::Raw(size_t column) const { return Get<Bytes>(*this, column, "bytes").data; }

std::unique_ptr<Database> Open(const Url& url, Access access) {
  if (url.engine == Engine::kSqlite) return OpenSqlite(url, access);
  return OpenPostgres(url);
}

}  // namespace velp::db
