/*
 * Reads the command line, settles which database is meant and runs one of three commands, each
 * ending in an exit status. RunSync parses the options, checks the password variable and then
 * dispatches; the command resolves its database before it opens anything. A push first collects
 * the station's files into a PushSource and only then opens the database, so what goes wrong with
 * one file is kept as a refusal while the rest is still sent. Refusals gathered on the way decide
 * between status 0 and 1 at the end.
 */
#include "sync/command.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>

#include "report/open_tabs.h"
#include "shared/base/clock.h"
#include "shared/base/command_line.h"
#include "shared/base/errors.h"
#include "shared/db/database.h"
#include "shared/db/schema.h"
#include "shared/io/site.h"
#include "sync/local_journals.h"
#include "sync/local_tapes.h"
#include "sync/push.h"
#include "sync/station_setup.h"
#include "sync/status.h"
#include "sync/utc_time.h"

namespace velp::sync {
namespace {

std::string CurrentDirectory() {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::current_path(ec);
  return ec ? std::string(".") : p.string();
}

std::string HostName() {
  // Zeroed, with one byte held back from gethostname, so a name that fills the buffer still ends
  // in a zero.
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

// "1 record", "2 records".
std::string Count(int64_t n, const std::string& what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

struct Run {
  std::ostream& out;
  std::ostream& err;

  int Usage(const std::string& why) const {
    err << kProgramName << ": " << why << "\n" << kProgramName << ": usage: " << kUsage << "\n";
    return kExitUsage;
  }
  int Fail(int status, const std::string& why) const {
    err << kProgramName << ": " << why << "\n";
    return status;
  }
};

// The database `options` name: --db read against `base_dir`, or sqlite:velp.db in `site_dir`.
std::variant<db::Url, std::string> DatabaseOf(const Options& options, const std::string& base_dir,
                                              const std::string& site_dir) {
  if (!options.db) return db::SqliteUrl(site_dir + "/velp.db");
  std::variant<db::Url, std::string> url = db::ParseUrl(*options.db, base_dir);
  if (const std::string* why = std::get_if<std::string>(&url)) return "--db: " + *why;
  return url;
}

int PushSite(const Options& options, const Run& run) {
  // Taken before chdir, so a relative --db path counts from where the command was started. With
  // `push --db sqlite:x.db bar`, x.db is beside bar; without --db, velp.db is inside it.
  const std::string base_dir = CurrentDirectory();
  if (options.directory && chdir(options.directory->c_str()) != 0) {
    return run.Fail(kExitRefused, *options.directory + ": " +
                                      Error(ErrorFromErrno(errno, true), "").Description());
  }
  const std::string site_dir = CurrentDirectory();
  std::variant<db::Url, std::string> url = DatabaseOf(options, base_dir, site_dir);
  if (const std::string* why = std::get_if<std::string>(&url)) return run.Usage(*why);

  PushSource source;
  std::vector<std::string> refusals;
  try {
    const SystemClock clock;
    const Site site = Site::FromEnvironment(clock);
    // The readers below are not handed the site, so it is installed before the first of them runs
    // and stays so to the end of the block.
    const ScopedSite installed(site);
    const StationSetup setup = ReadStationSetup();
    // ParseOptions refuses an empty --site, so an empty name here comes from Setup.Var.
    source.site = options.site ? *options.site : setup.bar_name;
    if (source.site.empty()) {
      return run.Fail(kExitRefused,
                      "Setup.Var has no Bar Name (value 3); name the site with --site");
    }
    source.station = setup.station_name;
    source.host = HostName();
    source.directory = site_dir;
    // An Error here does not end the push: the tape list stays empty, the open tabs still go, and
    // the refusal makes the exit status 1.
    try {
      source.tapes = ListTapes(setup.tape_path);
    } catch (const Error& e) {
      refusals.push_back(std::string(e.what()) + " (the Tape Path of Setup.Var)");
    }
    // Handed to Push as status_problem and not counted as a refusal here, so this alone does not
    // set the exit status.
    try {
      source.current_tape = CurrentTape();
    } catch (const Error& e) {
      source.status_problem = e.what();
    }
    // Works from the tape list, so it has to follow ListTapes.
    source.journals = FindJournals(source.tapes);
    source.tabs = report::ReadOpenTabs();
    if (!setup.network_tables) {
      std::erase_if(source.tabs.tabs, [](const report::OpenTab& tab) {
        return tab.directory == report::kNetworkTabs;
      });
    }

    const std::string now = UtcText(std::time(nullptr));
    PushReport report;
    try {
      std::unique_ptr<db::Database> db = db::Open(std::get<db::Url>(url), db::Access::kWrite);
      // Brings the tables up to date before Push writes to them, with the same time text for both.
      db::Migrate(*db, now);
      report = Push(*db, source, now);
    } catch (const db::DbError& e) {
      // This return skips the printing below, so the refusals found in the files are told here.
      // When Push throws, `report` was never assigned and its own notes and refusals are not
      // shown. The status is 2 even if files were refused as well.
      for (const std::string& r : refusals) run.err << kProgramName << ": " << r << "\n";
      return run.Fail(kExitDatabase,
                      std::string(e.what()) + "; nothing more was sent, the next push catches up");
    }
    // The station's own refusals come first, then those of the push, and all of them count for the
    // exit status.
    refusals.insert(refusals.end(), report.refusals.begin(), report.refusals.end());
    for (const std::string& note : report.notes) run.err << kProgramName << ": " << note << "\n";
    for (const std::string& r : refusals) run.err << kProgramName << ": " << r << "\n";
    run.out << source.site << ", station " << source.station << ": "
            << Count(report.records, "record") << " of " << Count(report.tapes, "tape") << " and "
            << Count(report.journal_records, "record") << " of "
            << Count(report.journals, "journal") << " sent to " << std::get<db::Url>(url).shown
            << "; " << Count(report.tabs, "open tab");
    // Held lines and torn records are told but are no refusals; a push with only these still ends
    // with 0.
    if (report.held > 0) {
      run.out << "; " << Count(report.held, "line") << " of the sale being rung wait";
    }
    if (report.torn > 0) {
      run.out << "; the torn last record of " << Count(report.torn, "journal") << " waits";
    }
    run.out << "\n";
  } catch (const SiteFileError& e) {
    // Handlers are tried in order, so this one must stay ahead of std::exception to give the plain
    // message without FailureReport.
    return run.Fail(kExitRefused, e.what());
  } catch (const std::exception& e) {
    run.err << FailureReport(kProgramName, e) << "\n";
    return kExitRefused;
  }
  return refusals.empty() ? kExitLoaded : kExitRefused;
}

int Migrate(const Options& options, const Run& run) {
  const std::string here = CurrentDirectory();
  // Migrate takes no directory, so the default velp.db and a relative --db both count from the
  // current directory.
  std::variant<db::Url, std::string> url = DatabaseOf(options, here, here);
  if (const std::string* why = std::get_if<std::string>(&url)) return run.Usage(*why);
  try {
    std::unique_ptr<db::Database> db = db::Open(std::get<db::Url>(url), db::Access::kWrite);
    // The version from before the call: 0 when there were no tables yet, kSchemaVersion when
    // nothing had to be done.
    const int found = db::Migrate(*db, UtcText(std::time(nullptr)));
    run.out << db->name() << ": ";
    if (found == db::kSchemaVersion) {
      run.out << "the tables are of version " << found << " already\n";
    } else if (found == 0) {
      run.out << "tables of version " << db::kSchemaVersion << " made\n";
    } else {
      run.out << "tables brought from version " << found << " to " << db::kSchemaVersion << "\n";
    }
  } catch (const db::DbError& e) {
    return run.Fail(kExitDatabase, e.what());
  }
  return kExitLoaded;
}

int Status(const Options& options, const Run& run) {
  const std::string here = CurrentDirectory();
  std::variant<db::Url, std::string> url = DatabaseOf(options, here, here);
  if (const std::string* why = std::get_if<std::string>(&url)) return run.Usage(*why);
  try {
    std::unique_ptr<db::Database> db = db::Open(std::get<db::Url>(url), db::Access::kRead);
    // Status opens the database for reading and does not upgrade it, so the version is checked
    // before anything is listed.
    db::RequireCurrentSchema(*db);
    ListStatus(*db, std::time(nullptr), run.out);
  } catch (const db::DbError& e) {
    return run.Fail(kExitDatabase, e.what());
  }
  return kExitLoaded;
}

}  // namespace

std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& args) {
  Options o;
  if (args.empty()) return std::string("no command (push, migrate or status)");
  if (args[0] == "push") {
    o.command = Options::Command::kPush;
  } else if (args[0] == "migrate") {
    o.command = Options::Command::kMigrate;
  } else if (args[0] == "status") {
    o.command = Options::Command::kStatus;
  } else {
    return "unknown command " + args[0] + " (push, migrate or status)";
  }
  const bool push = o.command == Options::Command::kPush;
  bool names_only = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // After "--" everything is a directory name: `push -- -bar` names "-bar". An empty argument
    // and a lone "-" count as names too.
    if (names_only || arg.empty() || arg[0] != '-' || arg == "-") {
      if (!push) return args[0] + " takes no directory";
      if (o.directory) return std::string("push takes one directory");
      o.directory = arg;
    } else if (arg == "--") {
      names_only = true;
    } else if (IsOption(arg, "--db")) {
      // OptionValue gets the index so that it can step over a value given as its own argument, as
      // in "--db URL". When --db is repeated the last one counts.
      o.db = OptionValue(args, &i, "--db");
      if (!o.db || o.db->empty()) return std::string("--db needs a database");
    } else if (push && IsOption(arg, "--site")) {
      o.site = OptionValue(args, &i, "--site");
      if (!o.site || o.site->empty()) return std::string("--site needs a name");
    } else {
      return "unknown option " + arg;
    }
  }
  return o;
}

int RunSync(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Run run{out, err};
  std::variant<Options, std::string> parsed = ParseOptions(args);
  if (const std::string* why = std::get_if<std::string>(&parsed)) return run.Usage(*why);
  const Options& options = std::get<Options>(parsed);
  // Checked before any command touches a file or database, and answered as a usage error, status
  // 64.
  if (const std::optional<std::string> why = db::PasswordVariableRefusal(kProgramName)) {
    return run.Usage(*why);
  }
  switch (options.command) {
    case Options::Command::kPush: return PushSite(options, run);
    case Options::Command::kMigrate: return Migrate(options, run);
    case Options::Command::kStatus: return Status(options, run);
  }
  // Reached only if `command` holds none of the three values; each case above returns.
  return kExitUsage;
}

}  // namespace velp::sync
