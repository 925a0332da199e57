/*
 * Runs the report command from its arguments to its exit status. ParseOptions turns the arguments
 * into Options or a reason for refusal, and RunReport then takes one of two ways. The journal
 * modes go to RunJournals, which prints its own result; otherwise a Report is built from tape
 * files or from a database and sent to a single output: CSV, a device, an HTML file, the pager or
 * plain text. Results go to `out`, while refusals, failures and notes go to `err`.
 */
#include "report/command.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "report/csv.h"
#include "report/database_report.h"
#include "report/html.h"
#include "report/journal_listing.h"
#include "report/journal_verify.h"
#include "report/layout.h"
#include "report/pager.h"
#include "report/report.h"
#include "shared/base/clock.h"
#include "shared/base/command_line.h"
#include "shared/base/errors.h"
#include "shared/db/database.h"
#include "shared/db/url.h"
#include "shared/io/device.h"
#include "shared/io/site.h"
#include "shared/screen/screen_program.h"

namespace velp::report {

// Returns the options, or the reason they are refused as a string. The loop takes each argument by
// itself; rules between options wait until after it, so that their order on the command line does
// not matter.
std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& args) {
  Options o;
  bool names_only = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument and a lone "-" count as tape names, and after "--" so does everything
    // else, which lets a name begin with a dash.
    if (names_only || arg.empty() || arg[0] != '-' || arg == "-") {
      o.names.push_back(arg);
    } else if (arg == "--") {
      names_only = true;
    } else if (arg == "--csv") {
      o.csv = true;
    } else if (arg == "--verify" || arg == "--journal") {
      const Mode mode = arg == "--verify" ? Mode::kVerify : Mode::kJournal;
      // This clash is caught inside the loop because o.mode holds one value, and a second mode
      // would overwrite the first unnoticed. The same mode given twice passes.
      if (o.mode != Mode::kReport && o.mode != mode) {
        return std::string("--verify and --journal: choose one");
      }
      o.mode = mode;
    } else if (IsOption(arg, "--anchor")) {
      // The index goes in by pointer so that a value standing as its own argument can be stepped
      // over and is not read again as a tape name.
      const std::optional<std::string> value = OptionValue(args, &i, "--anchor");
      const std::optional<Anchor> anchor = value ? ParseAnchor(*value) : std::nullopt;
      if (!anchor) {
        return std::string(
            "--anchor needs SEQ:HEX, the sequence number and at least 16 hex digits of its "
            "chain value as the Z-out prints them (57:0123456789abcdef)");
      }
      o.anchors.push_back(*anchor);
    } else if (IsOption(arg, "--print")) {
      // A repeated --print, --html or --db keeps its last value, while --anchor and --site gather
      // all of theirs.
      o.print = OptionValue(args, &i, "--print");
      if (!o.print || o.print->empty()) return std::string("--print needs a device or file");
    } else if (IsOption(arg, "--html")) {
      o.html = OptionValue(args, &i, "--html");
      if (!o.html || o.html->empty()) return std::string("--html needs the file to write");
    } else if (IsOption(arg, "--db")) {
      o.db = OptionValue(args, &i, "--db");
      if (!o.db || o.db->empty()) return std::string("--db needs a database");
    } else if (IsOption(arg, "--site")) {
      const std::optional<std::string> site = OptionValue(args, &i, "--site");
      if (!site || site->empty()) return std::string("--site needs a name");
      o.sites.push_back(*site);
    } else if (IsOption(arg, "--from") || IsOption(arg, "--to")) {
      // Both ends of the range share this branch; the name picks the wording of the refusal and
      // the end that is set.
      const std::string name = IsOption(arg, "--from") ? "--from" : "--to";
      const std::optional<std::string> value = OptionValue(args, &i, name);
      const std::optional<BusinessDate> date = value ? ParseDate(*value) : std::nullopt;
      if (!date) return name + " needs a date as MMDDYY (122326 for 23 December 2026)";
      (name == "--from" ? o.range.from : o.range.to) = date;
    } else {
      return "unknown option " + arg;
    }
  }
  // At most one form of output may be asked for. The list is filled in a fixed order, so "--html x
  // --csv" is refused as "--csv and --html: choose one", and with three forms only the first two
  // are named.
  std::vector<std::string> forms;
  if (o.mode != Mode::kReport) forms.push_back(o.mode == Mode::kVerify ? "--verify" : "--journal");
  if (o.csv) forms.push_back("--csv");
  if (o.print) forms.push_back("--print");
  if (o.html) forms.push_back("--html");
  if (forms.size() > 1) return forms[0] + " and " + forms[1] + ": choose one";
  if (!o.anchors.empty() && o.mode != Mode::kVerify) {
    return std::string("--anchor goes with --verify");
  }
  if (!o.sites.empty() && !o.db) return std::string("--site goes with --db");
  // A database supplies the tapes itself, so this branch returns before the check below that
  // demands a tape name.
  if (o.db) {
    if (o.mode != Mode::kReport) {
      return std::string("--db and ") + (o.mode == Mode::kVerify ? "--verify" : "--journal") +
             ": choose one";
    }
    if (!o.names.empty()) {
      return "--db reads the tapes from the database: no TAPE goes with it (" + o.names[0] + ")";
    }
    return o;
  }
  if (o.names.empty()) return std::string("no tape named");
  return o;
}

namespace {

// --verify and --journal: the journals of the tapes given, on `out`; each one that does not
// hold on `err` too. 1 when one does not hold or cannot be read.
int RunJournals(const Options& options, std::ostream& out, std::ostream& err) {
  // Declared outside the try block because the faults are printed after it, once the listing has
  // been flushed.
  std::vector<std::string> faults;
  try {
    const SystemClock clock;
    const Site site = Site::FromEnvironment(clock);
    // The site stays installed until the try block ends, which covers both the selection and the
    // reading of the tapes.
    const ScopedSite installed(site);
    const TapeSelection selection = SelectTapes(options.names, options.range);
    for (const std::string& note : selection.notes) err << kProgramName << ": " << note << "\n";
    if (options.mode == Mode::kVerify) {
      const Verification v = VerifyJournals(selection.tapes, options.anchors);
      for (const std::string& line : v.held) out << line << "\n";
      faults = v.faults;
    } else {
      const JournalListing listing = ListJournals(selection.tapes);
      out << listing.text;
      faults = listing.faults;
    }
  } catch (const ReportError& e) {
    // What was already written goes out before the error, which keeps the two in order when both
    // streams end on the same terminal.
    out.flush();
    err << kProgramName << ": " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    out.flush();
    err << FailureReport(kProgramName, e) << "\n";
    return 1;
  }
  out.flush();
  for (const std::string& fault : faults) err << kProgramName << ": " << fault << "\n";
  return faults.empty() ? 0 : 1;
}

// The usage line a refused command line is answered with: that of the journals or the
// database when it names them.
const char* UsageOf(const std::vector<std::string>& args) {
  // Works on the raw arguments, since parsing has failed and left no Options. The first telling
  // option decides, and the search stops at "--" because only names follow it.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--verify" || arg == "--journal" || arg.starts_with("--anchor")) {
      return kJournalUsage;
    }
    if (IsOption(arg, "--db") || IsOption(arg, "--site")) return kDatabaseUsage;
  }
  return kUsage;
}

// The database --db names, a relative SQLite path taken from the current directory; the reason
// when it cannot be used, as velpsync refuses it.
std::variant<db::Url, std::string> DatabaseOf(const std::string& text) {
  // Tested before the URL is parsed, so this refusal wins when both would apply.
  if (const std::optional<std::string> why = db::PasswordVariableRefusal(kProgramName)) {
    return *why;
  }
  std::error_code ec;
  // With an error code current_path does not throw; if it fails, "." stands in for the directory.
  const std::string here = std::filesystem::current_path(ec).string();
  std::variant<db::Url, std::string> url = db::ParseUrl(text, ec ? "." : here);
  if (const std::string* why = std::get_if<std::string>(&url)) return "--db: " + *why;
  return url;
}

}  // namespace

// Returns 0 when the report was delivered, 1 when it or a journal failed, and 2 for a refused
// command line or a database error; the pager's run supplies its own status.
int RunReport(int argc, const char* const* argv, bool terminal, std::ostream& out,
              std::ostream& err) {
  // Needs argc of at least 1, because the program name is skipped.
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::variant<Options, std::string> parsed = ParseOptions(args);
  if (const std::string* why = std::get_if<std::string>(&parsed)) {
    err << kProgramName << ": " << *why << "\n"
        << kProgramName << ": usage: " << UsageOf(args) << "\n";
    return 2;
  }
  const Options& options = std::get<Options>(parsed);
  if (options.mode != Mode::kReport) return RunJournals(options, out, err);
  std::optional<db::Url> url;
  if (options.db) {
    std::variant<db::Url, std::string> given = DatabaseOf(*options.db);
    if (const std::string* why = std::get_if<std::string>(&given)) {
      err << kProgramName << ": " << *why << "\n";
      return 2;
    }
    url = std::get<db::Url>(std::move(given));
  }
  // Lives outside the try block because the output below uses it after the site and the database
  // object are gone.
  Report report;
  try {
    const SystemClock clock;
    const Site site = Site::FromEnvironment(clock);
    const ScopedSite installed(site);
    if (url) {
      const std::unique_ptr<db::Database> db = db::Open(*url, db::Access::kRead);
      report = BuildDatabaseReport(*db, {.sites = options.sites, .range = options.range});
    } else {
      report = BuildReport(options.names, options.range, site);
    }
    // The file and the device are written inside the try block so that a failed write reaches the
    // handlers below and changes the exit status.
    if (options.html) WriteHtmlPage(report, *options.html);
    if (options.print) {
      Device device = Device::Open(*options.print);
      // The device gets lines ending in CR LF, whereas standard output below gets a bare line
      // feed.
      device.Write(PlainText(report, "\r\n"));
      // An explicit close lets an error thrown by it reach the handlers too.
      device.Close();
    }
  } catch (const ReportError& e) {
    err << kProgramName << ": " << e.what() << "\n";
    return 1;
  } catch (const db::DbError& e) {
    err << kProgramName << ": " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << FailureReport(kProgramName, e) << "\n";
    return 1;
  }
  int status = 0;
  if (options.csv) {
    out << CsvText(report);
  } else if (options.print || options.html) {
    // Printed or written above, while the site's devices and drives were installed.
  } else if (terminal) {
    status = RunScreenProgram({.name = kProgramName,
                               .help = kHelp,
                               .run =
                                   [&](Console& console, const Site&) {
                                     RunPager(console, report);
                                     return ScreenEnd{};
                                   }},
                              argc, argv);
  } else {
    out << PlainText(report, "\n", true);
  }
  out.flush();
  // Notes come last, after the pager has ended or the text has been flushed, and they leave the
  // status alone: a report with notes can still end with 0.
  for (const std::string& note : report.notes) err << kProgramName << ": " << note << "\n";
  return status;
}

}  // namespace velp::report
