// The command line of velpsync and what each command does: push a station's directory into the
// database, make or upgrade the database's tables, list what the database holds of each site.
#ifndef VELP_SYNC_COMMAND_H_
#define VELP_SYNC_COMMAND_H_

#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace velp::sync {

inline constexpr char kProgramName[] = "velpsync";

// The exit statuses.
inline constexpr int kExitLoaded = 0;    // everything final was loaded
inline constexpr int kExitRefused = 1;   // a site file, a record that differs, a broken chain
inline constexpr int kExitDatabase = 2;  // the database unreachable, refusing the login or failing
inline constexpr int kExitUsage = 64;    // the command line cannot be used

inline constexpr char kUsage[] =
    "velpsync push [--db URL] [--site NAME] [SITE_DIR]\n"
    "  or:  velpsync migrate [--db URL]\n"
    "  or:  velpsync status [--db URL]";

inline constexpr char kHelp[] =
    "usage: velpsync push [--db URL] [--site NAME] [SITE_DIR]\n"
    "  or:  velpsync migrate [--db URL]\n"
    "  or:  velpsync status [--db URL]\n"
    "Sends a station's register tapes, the journals beside them and its open tabs to a\n"
    "database: SQLite (one file, the default) or PostgreSQL (a chain's server). Only\n"
    "what is final is sent, and a push may run again and again: what the database holds\n"
    "already is not sent twice.\n"
    "  push      reads the station's directory (SITE_DIR, or the current directory):\n"
    "            Setup.Var, stat.dat, the tapes in the Tape Path with their journals and\n"
    "            the open tabs; sends every tape record not yet in the database, up to\n"
    "            the sale being rung, every whole journal record chained to the one\n"
    "            before it (a torn last one waits), and the open tabs in place of the\n"
    "            station's last ones\n"
    "  migrate   makes the database's tables, or brings them up to this version (a\n"
    "            push does this by itself)\n"
    "  status    lists each site with its last push, each station's last record, its\n"
    "            journals with any gap in their sequences or chain broken, and its open\n"
    "            tabs\n"
    "  --db URL      sqlite:PATH (default: sqlite:velp.db in the site directory), or a\n"
    "                PostgreSQL connection string: postgresql://HOST/DB?sslmode=verify-full\n"
    "                or host=HOST dbname=DB. The password is never given here: libpq\n"
    "                reads it from ~/.pgpass (or the file PGPASSFILE names, or a service\n"
    "                file).\n"
    "  --site NAME   the site's name in the database (default: Setup.Var's Bar Name)\n"
    "The station is known by Setup.Var's Station Name; a second directory that claims a\n"
    "station name the site already has is refused.\n"
    "Exit status: 0 all loaded; 1 a site file or a record that differs from the\n"
    "database's refused (that tape or journal is not loaded, the others are), or a\n"
    "journal whose chain does not hold (loaded but for the records it leaves without a\n"
    "chain); 2 the database unreachable or refusing the login (the next push catches\n"
    "up); 64 a usage error.\n";

struct Options {
  enum class Command { kPush, kMigrate, kStatus };
  Command command = Command::kPush;
  std::optional<std::string> db;
  std::optional<std::string> site;
  std::optional<std::string> directory;  // SITE_DIR of push
};

// The options of `args` (argv without the program): the command first, then its options
// ("--db URL" or "--db=URL") and, for push, at most one directory. Returns the reason when
// they cannot be used.
std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& args);

// The whole run after --help and --version: messages go to `err` ("velpsync: ..."), the
// summary of a push and the status listing to `out`. Returns the exit status.
int RunSync(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace velp::sync

#endif  // VELP_SYNC_COMMAND_H_
