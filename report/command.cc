#include "report/command.h"

#include <exception>

#include "report/csv.h"
#include "report/html.h"
#include "report/journal_listing.h"
#include "report/journal_verify.h"
#include "report/layout.h"
#include "report/pager.h"
#include "report/report.h"
#include "shared/base/clock.h"
#include "shared/base/command_line.h"
#include "shared/base/errors.h"
#include "shared/io/device.h"
#include "shared/io/site.h"
#include "shared/screen/screen_program.h"

namespace velp::report {

std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& args) {
  Options o;
  bool names_only = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (names_only || arg.empty() || arg[0] != '-' || arg == "-") {
      o.names.push_back(arg);
    } else if (arg == "--") {
      names_only = true;
    } else if (arg == "--csv") {
      o.csv = true;
    } else if (arg == "--verify" || arg == "--journal") {
      const Mode mode = arg == "--verify" ? Mode::kVerify : Mode::kJournal;
      if (o.mode != Mode::kReport && o.mode != mode) {
        return std::string("--verify and --journal: choose one");
      }
      o.mode = mode;
    } else if (IsOption(arg, "--anchor")) {
      const std::optional<std::string> value = OptionValue(args, &i, "--anchor");
      const std::optional<Anchor> anchor = value ? ParseAnchor(*value) : std::nullopt;
      if (!anchor) {
        return std::string(
            "--anchor needs SEQ:HEX, the sequence number and at least 16 hex digits of its "
            "chain value as the Z-out prints them (57:0123456789abcdef)");
      }
      o.anchors.push_back(*anchor);
    } else if (IsOption(arg, "--print")) {
      o.print = OptionValue(args, &i, "--print");
      if (!o.print || o.print->empty()) return std::string("--print needs a device or file");
    } else if (IsOption(arg, "--html")) {
      o.html = OptionValue(args, &i, "--html");
      if (!o.html || o.html->empty()) return std::string("--html needs the file to write");
    } else if (IsOption(arg, "--from") || IsOption(arg, "--to")) {
      const std::string name = IsOption(arg, "--from") ? "--from" : "--to";
      const std::optional<std::string> value = OptionValue(args, &i, name);
      const std::optional<BusinessDate> date = value ? ParseDate(*value) : std::nullopt;
      if (!date) return name + " needs a date as MMDDYY (122326 for 23 December 2026)";
      (name == "--from" ? o.range.from : o.range.to) = date;
    } else {
      return "unknown option " + arg;
    }
  }
  std::vector<std::string> forms;
  if (o.mode != Mode::kReport) forms.push_back(o.mode == Mode::kVerify ? "--verify" : "--journal");
  if (o.csv) forms.push_back("--csv");
  if (o.print) forms.push_back("--print");
  if (o.html) forms.push_back("--html");
  if (forms.size() > 1) return forms[0] + " and " + forms[1] + ": choose one";
  if (!o.anchors.empty() && o.mode != Mode::kVerify) {
    return std::string("--anchor goes with --verify");
  }
  if (o.names.empty()) return std::string("no tape named");
  return o;
}

namespace {

// --verify and --journal: the journals of the tapes given, on `out`; each one that does not
// hold on `err` too. 1 when one does not hold or cannot be read.
int RunJournals(const Options& options, std::ostream& out, std::ostream& err) {
  std::vector<std::string> faults;
  try {
    const SystemClock clock;
    const Site site = Site::FromEnvironment(clock);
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

bool AboutJournals(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--verify" || arg == "--journal" || arg.starts_with("--anchor")) return true;
  }
  return false;
}

}  // namespace

int RunReport(int argc, const char* const* argv, bool terminal, std::ostream& out,
              std::ostream& err) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::variant<Options, std::string> parsed = ParseOptions(args);
  if (const std::string* why = std::get_if<std::string>(&parsed)) {
    err << kProgramName << ": " << *why << "\n"
        << kProgramName << ": usage: " << (AboutJournals(args) ? kJournalUsage : kUsage) << "\n";
    return 2;
  }
  const Options& options = std::get<Options>(parsed);
  if (options.mode != Mode::kReport) return RunJournals(options, out, err);
  Report report;
  try {
    const SystemClock clock;
    const Site site = Site::FromEnvironment(clock);
    const ScopedSite installed(site);
    report = BuildReport(options.names, options.range, site);
    if (options.html) WriteHtmlPage(report, *options.html);
    if (options.print) {
      Device device = Device::Open(*options.print);
      device.Write(PlainText(report, "\r\n"));
      device.Close();
    }
  } catch (const ReportError& e) {
    err << kProgramName << ": " << e.what() << "\n";
    return 1;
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
  for (const std::string& note : report.notes) err << kProgramName << ": " << note << "\n";
  return status;
}

}  // namespace velp::report
