// The PostgreSQL engine, through libpq: where a chain's sites meet. The connection string is
// libpq's own, so its host, port, sslmode, service and the rest work as libpq documents them;
// the password comes from libpq's own files. Statements with parameters are prepared once
// per connection, and Copy sends its rows with COPY ... FROM STDIN in the binary format.
#ifndef VELP_SHARED_DB_POSTGRES_DATABASE_H_
#define VELP_SHARED_DB_POSTGRES_DATABASE_H_

#include <memory>

#include "shared/db/database.h"

namespace velp::db {

// Seconds a connection may take when the connection string sets no connect_timeout.
inline constexpr char kConnectTimeoutSeconds[] = "10";

// Connects to the server `url` names. Throws DbError when it cannot be reached or refuses the
// login.
std::unique_ptr<Database> OpenPostgres(const Url& url);

}  // namespace velp::db

#endif  // VELP_SHARED_DB_POSTGRES_DATABASE_H_
