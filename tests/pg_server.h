// A PostgreSQL server of the test's own: initdb into a temporary directory, listening only on a
// Unix socket in it (no TCP at all), with a password login (SCRAM) for the user "velp" that
// libpq reads from a password file beside it, as a site's .pgpass. When the tests run as root
// the server runs as the user postgres, who then owns the directory. The server is stopped
// when the object goes; a small watchdog process stops it and removes the directory should
// the test process die first.
#ifndef VELP_TESTS_PG_SERVER_H_
#define VELP_TESTS_PG_SERVER_H_

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/test_util.h"

namespace velp::testing {

class PostgresServer {
 public:
  static constexpr char kUser[] = "velp";

  // Makes the cluster and starts it; a test failure, and ok() false, when that fails.
  PostgresServer();
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  bool ok() const { return ok_; }
  // The server binaries in use, or why there are none.
  const std::string& bin_dir() const { return bin_dir_; }

  // pg_ctl stop (fast) and start again on the same cluster; false after a test failure.
  bool Stop();
  bool Start();

  // The key=value connection string of database `dbname`, without the password.
  std::string ConnectionString(const std::string& dbname) const;
  // The same as a postgresql:// URI (the socket directory as its host).
  std::string Uri(const std::string& dbname) const;
  // The password file libpq reads (PGPASSFILE) and the password in it.
  const std::string& password_file() const { return pgpass_; }
  const std::string& password() const { return password_; }
  // "NAME=value" entries a client program needs: the password file, and the PG* settings of
  // this environment left out (see ClientUnset).
  std::vector<std::string> ClientEnv() const;
  static std::vector<std::string> ClientUnset();

  // CREATE DATABASE `name` (letters, digits and _ only); false after a test failure.
  bool CreateDatabase(const std::string& name);

  const std::string& dir() const { return tmp_.path(); }

 private:
  RunResult Control(const std::vector<std::string>& args) const;

  TempDir tmp_{"velp-pg"};
  std::string bin_dir_;
  std::string data_;
  std::string pgpass_;
  std::string password_;
  bool ok_ = false;
  bool running_ = false;
  pid_t watchdog_ = -1;
  int watchdog_pipe_ = -1;
};

}  // namespace velp::testing

#endif  // VELP_TESTS_PG_SERVER_H_
