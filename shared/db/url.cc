/*
 * Turns the text that names a database into a Url, or into a sentence saying why it is refused.
 * The prefix picks the path: "sqlite:" text is resolved to a file name and passed to SqliteUrl,
 * and the rest goes to libpq's parser, which only reads the string and connects to nothing.
 * ParseUrl does not look at PGPASSWORD, so a program must call PasswordVariableRefusal itself.
 */
#include "shared/db/url.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <memory>

namespace velp::db {
namespace {

constexpr std::string_view kSqlitePrefix = "sqlite:";

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The parts of a connection string a message may show, in this order.
constexpr const char* kShownKeys[] = {"service", "host", "hostaddr", "port", "dbname", "user"};

}  // namespace

Url SqliteUrl(std::string path) {
  // Built before path is moved into target.
  std::string shown = std::string(kSqlitePrefix) + path;
  return Url{.engine = Engine::kSqlite, .target = std::move(path), .shown = std::move(shown)};
}

std::optional<std::string> PasswordVariableRefusal(std::string_view program) {
  const char* given = std::getenv("PGPASSWORD");
  // An empty variable counts as not set.
  if (given == nullptr || given[0] == '\0') return std::nullopt;
  return "PGPASSWORD is set: " + std::string(program) +
         " takes a password only from libpq's files (~/.pgpass, the file PGPASSFILE names, a "
         "service file)";
}

std::variant<Url, std::string> ParseUrl(std::string_view text, std::string_view base_dir) {
  if (StartsWith(text, kSqlitePrefix)) {
    std::string path(text.substr(kSqlitePrefix.size()));
    if (path.empty()) return std::string("sqlite: needs the path of the database file");
    if (path[0] != '/') {
      std::string base(base_dir);
      // "data/velp.db" with base "/srv/site" becomes "/srv/site/data/velp.db". An empty base adds
      // no slash, which would move the path to the root.
      if (!base.empty() && base.back() != '/') base += '/';
      path = base + path;
    }
    return SqliteUrl(std::move(path));
  }
  const bool uri = StartsWith(text, "postgresql://") || StartsWith(text, "postgres://");
  if (!uri && text.find('=') == std::string_view::npos) {
    return std::string(
        "the database is sqlite:PATH or a PostgreSQL connection string (postgresql://HOST/DB "
        "or host=HOST dbname=DB)");
  }
  const std::string conninfo(text);
  char* error = nullptr;
  std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(
      PQconninfoParse(conninfo.c_str(), &error), PQconninfoFree);
  // libpq's message can quote the input, so it is freed unread and a fixed sentence is returned
  // instead.
  if (error != nullptr) PQfreemem(error);
  if (!options) {
    return std::string("libpq cannot read this PostgreSQL connection string");
  }
  Url url{.engine = Engine::kPostgres, .target = conninfo, .shown = "postgresql"};
  for (const PQconninfoOption* o = options.get(); o->keyword != nullptr; ++o) {
    // The parser lists every option libpq knows, with a null val for those not given, and this
    // finds a password in either form of the string.
    if (std::string_view(o->keyword) == "password" && o->val != nullptr && o->val[0] != '\0') {
      return std::string(
          "the connection string holds a password: put it in ~/.pgpass (or the file PGPASSFILE "
          "names, or a service file) instead, where libpq finds it");
    }
  }
  // The outer loop sets the order: "dbname=velp host=db" is shown as "postgresql host=db
  // dbname=velp".
  for (const char* key : kShownKeys) {
    for (const PQconninfoOption* o = options.get(); o->keyword != nullptr; ++o) {
      if (std::string_view(o->keyword) == key && o->val != nullptr && o->val[0] != '\0') {
        url.shown += std::string(" ") + key + "=" + o->val;
      }
    }
  }
  return url;
}

}  // namespace velp::db
