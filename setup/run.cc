// The setup parser's start-up and hand-over. The parser has no message of its own on the
// screen: when it stops, the reason goes to stderr once the terminal has been given back.
#include "setup/run.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iostream>

#include "setup/parser.h"
#include "shared/base/command_line.h"
#include "shared/base/errors.h"
#include "shared/base/text.h"
#include "shared/io/programs.h"

namespace velp::setup {
namespace {

constexpr char kProgram[] = "velparse";

int Stop(const std::string& why) {
  std::cerr << kProgram << ": " << why << std::endl;
  return 1;
}

}  // namespace

std::string ProgramName(const std::vector<std::string>& args) {
  const std::string text = ToUpper(ArgumentText(args));
  // "velparse velppos.exe" names the same program as "velparse velppos".
  if (text.size() > 4 && text.ends_with(".EXE")) return text;
  return text + ".EXE";
}

StartUpResult StartUp(Console& console) {
  StartUpResult result;
  try {
    console.LoadImage(kTitleScreen);
  } catch (const Error& e) {
    result.failure = e.what();
    return result;
  }
  ParseResult parsed = ParseSetupFile(kSetupFileName);
  for (const std::string& line : parsed.report_lines) console.screen().WriteLine(line);
  result.report_lines = parsed.report_lines;
  if (parsed.failure) {
    result.failure = parsed.failure->Message();
    return result;
  }
  console.WaitKey();  // any key; it is discarded
  result.block = std::move(parsed.block);
  return result;
}

int RunSetupParser(const std::vector<std::string>& args, std::unique_ptr<Backend> backend) {
  const std::string name = ProgramName(args);
  StartUpResult started;
  {
    Console console(std::move(backend));
    try {
      started = StartUp(console);
    } catch (const std::exception& e) {  // the terminal went away during the key wait
      started.block.reset();
      started.failure = e.what();
    }
    console.backend().Suspend();
  }
  if (!started.block) {
    // The screen that showed the reports is gone: they go before the reason.
    for (const std::string& line : started.report_lines) std::cerr << line << "\n";
    return Stop(started.failure);
  }
  const std::optional<std::string> path = FindProgram(name);
  if (!path) return Stop(name + ": program not found");
  const int e = ExecProgram(*path, {}, *started.block);
  return Stop(name + ": cannot be started (" + std::strerror(e) + ")");
}

}  // namespace velp::setup
