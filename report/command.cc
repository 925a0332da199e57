#include "report/command.h"

#include <exception>

#include "report/csv.h"
#include "report/layout.h"
#include "report/pager.h"
#include "report/report.h"
#include "shared/base/clock.h"
#include "shared/base/errors.h"
#include "shared/io/device.h"
#include "shared/io/site.h"
#include "shared/screen/screen_program.h"

namespace velp::report {
namespace {

// The value of option `name` at args[*i]: after "=" in the same argument, or the next one.
std::optional<std::string> ValueOf(const std::vector<std::string>& args, size_t* i,
                                   const std::string& name) {
  const std::string& arg = args[*i];
  if (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0) {
    return arg.substr(name.size() + 1);
  }
  if (arg != name || *i + 1 >= args.size()) return std::nullopt;
  return args[++*i];
}

bool IsOption(const std::string& arg, const std::string& name) {
  return arg == name || arg.starts_with(name + "=");
}

}  // namespace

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
    } else if (IsOption(arg, "--print")) {
      o.print = ValueOf(args, &i, "--print");
      if (!o.print || o.print->empty()) return std::string("--print needs a device or file");
    } else if (IsOption(arg, "--from") || IsOption(arg, "--to")) {
      const std::string name = IsOption(arg, "--from") ? "--from" : "--to";
      const std::optional<std::string> value = ValueOf(args, &i, name);
      const std::optional<BusinessDate> date = value ? ParseDate(*value) : std::nullopt;
      if (!date) return name + " needs a date as MMDDYY (122326 for 23 December 2026)";
      (name == "--from" ? o.range.from : o.range.to) = date;
    } else {
      return "unknown option " + arg;
    }
  }
  if (o.csv && o.print) return std::string("--csv and --print: choose one");
  if (o.names.empty()) return std::string("no tape named");
  return o;
}

int RunReport(int argc, const char* const* argv, bool terminal, std::ostream& out,
              std::ostream& err) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::variant<Options, std::string> parsed = ParseOptions(args);
  if (const std::string* why = std::get_if<std::string>(&parsed)) {
    err << kProgramName << ": " << *why << "\n" << kProgramName << ": usage: " << kUsage << "\n";
    return 2;
  }
  const Options& options = std::get<Options>(parsed);
  Report report;
  try {
    const SystemClock clock;
    const Site site = Site::FromEnvironment(clock);
    const ScopedSite installed(site);
    report = BuildReport(options.names, options.range, site);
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
  } else if (options.print) {
    // Printed above, while the site's devices were installed.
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
