/*
 * Runs a throwaway PostgreSQL cluster for tests. The constructor finds the binaries, runs initdb,
 * appends its settings, writes the password file, starts the server and then forks a watchdog; a
 * step that fails records a test failure and returns with ok_ still false. Start and Stop go
 * through Control, which runs pg_ctl, and running_ tells the destructor whether a stop is still
 * due. When the tests run as root, the server's programs go through setpriv, so the directory must
 * change owner before initdb.
 */
#include "tests/pg_server.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "shared/db/database.h"

namespace velp::testing {
namespace {

namespace fs = std::filesystem;

// The server's binaries: where pg_config said at build time, else the newest Debian puts in
// /usr/lib/postgresql/N/bin.
std::string FindBinDir() {
#ifdef VELP_PG_BINDIR
  if (fs::exists(std::string(VELP_PG_BINDIR) + "/initdb")) return VELP_PG_BINDIR;
#endif
  std::string found;
  std::error_code ec;
  // With ec, a missing directory gives an empty loop instead of an exception; the constructor
  // reports the empty result.
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    const std::string bin = entry.path().string() + "/bin";
    if (fs::exists(bin + "/initdb") && bin > found) found = bin;
  }
  return found;
}

std::string RandomPassword() {
  std::random_device random;
  std::string out;
  // The 26 letters and 10 digits make the 36. None of them is a colon or backslash, which a libpq
  // password file would need escaped.
  for (int i = 0; i < 24; ++i) out += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
  return out;
}

bool AsRoot() { return geteuid() == 0; }

// As the user postgres when the tests run as root: initdb and the server refuse root.
std::vector<std::string> AsServerUser(std::vector<std::string> argv) {
  if (!AsRoot()) return argv;
  std::vector<std::string> out = {"setpriv", "--reuid=postgres", "--regid=postgres",
                                  "--init-groups"};
  out.insert(out.end(), argv.begin(), argv.end());
  return out;
}

void GiveToServerUser(const std::string& dir) {
  if (!AsRoot()) return;
  const passwd* pw = getpwnam("postgres");
  if (pw == nullptr) {
    ADD_FAILURE() << "the tests run as root and there is no user postgres to run the server";
    return;
  }
  // The iterator does not yield dir itself, hence the separate lchown after the loop. lchown
  // changes a link, not its target.
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (lchown(entry.path().c_str(), pw->pw_uid, pw->pw_gid) != 0) {
      ADD_FAILURE() << "cannot give " << entry.path() << " to postgres";
    }
  }
  if (lchown(dir.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
    ADD_FAILURE() << "cannot give " << dir << " to postgres";
  }
}

RunResult RunListed(std::vector<std::string> argv) {
  const std::string program = argv.front();
  argv.erase(argv.begin());
  RunOptions options;
  options.timeout = std::chrono::seconds(60);
  return RunProgram(program, argv, options);
}

}  // namespace

PostgresServer::PostgresServer() {
  bin_dir_ = FindBinDir();
  if (bin_dir_.empty()) {
    ADD_FAILURE() << "no PostgreSQL server binaries (initdb) in /usr/lib/postgresql/*/bin: "
                     "scripts/install-deps.sh installs the package postgresql";
    return;
  }
  data_ = dir() + "/data";
  password_ = RandomPassword();
  const std::string pwfile = dir() + "/pwfile";
  WriteFileBytes(pwfile, password_ + "\n");
  // Comes after pwfile is written and before initdb, which as postgres must read that file and
  // create data_ here.
  GiveToServerUser(dir());
  const RunResult init =
      RunListed(AsServerUser({bin_dir_ + "/initdb", "-D", data_, "-U", kUser, "--pwfile=" + pwfile,
                              "--auth-local=scram-sha-256", "--auth-host=reject", "-E", "UTF8",
                              "--locale=C", "--no-sync", "--no-instructions"}));
  // Removed before the status is looked at, so the file goes whether or not initdb succeeded.
  fs::remove(pwfile);
  if (init.status != 0) {
    ADD_FAILURE() << "initdb failed:\n" << init.out << init.err;
    return;
  }
  // Only the socket in this directory, no TCP; small and quick, since nothing here needs to
  // outlive a power cut.
  const std::string conf = data_ + "/postgresql.conf";
  // Appended at the end because the last setting of a name wins in postgresql.conf.
  WriteFileBytes(conf, ReadFileBytes(conf) +
                           "\nlisten_addresses = ''\nunix_socket_directories = '" + dir() +
                           "'\nfsync = off\nfull_page_writes = off\n" +
                           "shared_buffers = 16MB\nmax_connections = 40\n");
  pgpass_ = dir() + "/pgpass";
  WriteFileBytes(pgpass_, std::string("*:*:*:") + kUser + ":" + password_ + "\n");
  // libpq ignores a password file that group or others can access.
  chmod(pgpass_.c_str(), 0600);
  if (!Start()) return;

  // The watchdog waits on a pipe only this process writes to: a byte says all is done; the
  // end of the pipe without one says this process died, and it stops the server itself.
  int fds[2];
  // O_CLOEXEC keeps programs this process runs later from inheriting the write end, which would
  // hold the pipe open after its death.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe for the watchdog";
    return;
  }
  std::vector<std::string> stop =
      AsServerUser({bin_dir_ + "/pg_ctl", "stop", "-D", data_, "-m", "immediate", "-w", "-s"});
  // execv below does not search PATH, so the bare name needs its full path.
  if (AsRoot()) stop[0] = "/usr/bin/setpriv";
  const std::string dir_copy = dir();
  watchdog_ = fork();
  if (watchdog_ == 0) {
    // The watchdog's own copy of the write end would keep read from ever seeing the end of the
    // pipe.
    close(fds[1]);
    // A session of its own keeps signals sent to the test's process group, such as Ctrl-C, from
    // ending the watchdog too.
    setsid();
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
    char byte = 0;
    ssize_t n;
    do {
      n = read(fds[0], &byte, 1);
    } while (n < 0 && errno == EINTR);
    if (n == 1) _exit(0);
    std::vector<char*> argv = CStringArray(stop);
    // A second fork, since execv replaces its caller and the directory can go only after pg_ctl
    // has returned.
    const pid_t child = fork();
    if (child == 0) {
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    std::error_code ec;
    fs::remove_all(dir_copy, ec);
    _exit(0);
  }
  close(fds[0]);
  watchdog_pipe_ = fds[1];
  // A failed fork leaves -1 here, so ok() is false though the server runs; the destructor still
  // stops it.
  ok_ = watchdog_ > 0;
}

// The byte is sent only after Stop, so the watchdog still acts if the process dies while stopping.
// Waiting for the watchdog reaps it before the members, tmp_ among them, are destroyed.
PostgresServer::~PostgresServer() {
  if (running_) Stop();
  if (watchdog_pipe_ >= 0) {
    const char done = 1;
    if (write(watchdog_pipe_, &done, 1) != 1) ADD_FAILURE() << "cannot tell the watchdog";
    close(watchdog_pipe_);
  }
  if (watchdog_ > 0) waitpid(watchdog_, nullptr, 0);
}

RunResult PostgresServer::Control(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {bin_dir_ + "/pg_ctl"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunListed(AsServerUser(argv));
}

bool PostgresServer::Start() {
  const RunResult r = Control({"start", "-D", data_, "-w", "-s", "-l", dir() + "/server.log"});
  if (r.status != 0) {
    ADD_FAILURE() << "pg_ctl start failed:\n"
                  << r.out << r.err << ReadFileBytes(dir() + "/server.log");
    return false;
  }
  running_ = true;
  return true;
}

bool PostgresServer::Stop() {
  const RunResult r = Control({"stop", "-D", data_, "-m", "fast", "-w", "-s"});
  if (r.status != 0) {
    ADD_FAILURE() << "pg_ctl stop failed:\n" << r.out << r.err;
    return false;
  }
  running_ = false;
  return true;
}

std::string PostgresServer::ConnectionString(const std::string& dbname) const {
  // A host that starts with a slash is a socket directory to libpq; the port then only picks the
  // socket's file name, .s.PGSQL.5432.
  return "host=" + dir() + " port=5432 user=" + kUser + " dbname=" + dbname;
}

std::string PostgresServer::Uri(const std::string& dbname) const {
  return "postgresql:///" + dbname + "?host=" + dir() + "&port=5432&user=" + kUser;
}

std::vector<std::string> PostgresServer::ClientUnset() {
  // libpq falls back on these for what a connection string leaves out, and PGPASSWORD would win
  // over the password file.
  return {"PGPASSWORD", "PGHOST",    "PGHOSTADDR",    "PGPORT",    "PGUSER",
          "PGDATABASE", "PGSERVICE", "PGSERVICEFILE", "PGSSLMODE", "PGCONNECT_TIMEOUT"};
}

std::vector<std::string> PostgresServer::ClientEnv() const { return {"PGPASSFILE=" + pgpass_}; }

bool PostgresServer::CreateDatabase(const std::string& name) {
  // The name goes into the SQL text unquoted, so it is checked first.
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
      ADD_FAILURE() << "a test database name of letters, digits and _ only: " << name;
      return false;
    }
  }
  try {
    // Connects to the database postgres, which initdb creates, as a session needs an existing
    // database. The passfile is named here because this process need not have PGPASSFILE set.
    const db::Url url{.engine = db::Engine::kPostgres,
                      .target = ConnectionString("postgres") + " passfile=" + pgpass_,
                      .shown = "the test server"};
    std::unique_ptr<db::Database> db = db::Open(url, db::Access::kWrite);
    db->Run("CREATE DATABASE " + name);
    return true;
  } catch (const db::DbError& e) {
    ADD_FAILURE() << e.what();
    return false;
  }
}

}  // namespace velp::testing
