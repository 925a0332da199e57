// Where a site's records go, as a command line names it: "sqlite:PATH", or a PostgreSQL
// connection string in either of libpq's forms ("postgresql://HOST/DB" or "host=HOST
// dbname=DB"). A password never travels in it: libpq takes one from its own files
// (~/.pgpass, the file PGPASSFILE names, a service file), so none is seen by ps or kept in a
// shell's history.
#ifndef VELP_SHARED_DB_URL_H_
#define VELP_SHARED_DB_URL_H_

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace velp::db {

enum class Engine { kSqlite, kPostgres };

struct Url {
  Engine engine = Engine::kSqlite;
  // SQLite: the file's absolute path; PostgreSQL: the connection string as given.
  std::string target;
  // The database as messages name it: "sqlite:/srv/velp/site/velp.db", or "postgresql
  // host=db.example.org dbname=velp user=velp" (the parts given, never a password).
  std::string shown;
};

// Reads `text` as a URL; a relative SQLite path is taken from `base_dir`. Returns why it
// cannot be used (not one of the forms, a string libpq cannot read, one that holds a
// password); the reason never repeats the text, which may hold a secret typed by mistake.
std::variant<Url, std::string> ParseUrl(std::string_view text, std::string_view base_dir);

// The URL of the SQLite file `path` (absolute).
Url SqliteUrl(std::string path);

// Why `program` refuses to start when PGPASSWORD is set, which libpq would take a password
// from: a password comes only from libpq's files. nullopt when it is not set.
std::optional<std::string> PasswordVariableRefusal(std::string_view program);

}  // namespace velp::db

#endif  // VELP_SHARED_DB_URL_H_
