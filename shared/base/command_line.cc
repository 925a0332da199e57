/*
 * Turns argv into what the programs need: one text that names a file, answers to help and version
 * requests, and option values. RunOnFile is the frame around a program's real work: it refuses an
 * empty name, calls `work`, and turns exceptions into one line on `err` and an exit status.
 * Nothing is kept between calls; OptionValue reports its progress through the caller's index.
 */
#include "shared/base/command_line.h"

#include <exception>
#include <iostream>

#include "shared/base/errors.h"
#include "shared/base/version.h"

namespace velp {
namespace {

std::string WithoutLeadingBlanks(std::string text) {
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  return text;
}

}  // namespace

std::string ArgumentText(const std::vector<std::string>& args) {
  std::string text;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text += ' ';
    text += args[i];
  }
  return WithoutLeadingBlanks(std::move(text));
}

bool AsksForHelp(int argc, const char* const* argv) {
  if (argc < 2) return false;
  const std::string_view first = argv[1];
  return first == "--help" || first == "-h";
}

bool AnswerVersion(std::string_view program, int argc, const char* const* argv) {
  if (argc < 2 || std::string_view(argv[1]) != "--version") return false;
  std::cout << program << ' ' << kVersion << '\n';
  return true;
}

std::string ArgumentText(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return ArgumentText(args);
}

bool IsOption(std::string_view arg, std::string_view name) {
  // The length test comes first because arg[name.size()] exists only in a longer argument; "--dbx"
  // is not taken for "--db".
  return arg.starts_with(name) && (arg.size() == name.size() || arg[name.size()] == '=');
}

std::optional<std::string> OptionValue(const std::vector<std::string>& args, size_t* i,
                                       std::string_view name) {
  const std::string& arg = args[*i];
  if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
    // "--db=" gives an empty value, not nullopt.
    return arg.substr(name.size() + 1);
  }
  if (arg != name || *i + 1 >= args.size()) return std::nullopt;
  // The next argument is taken whatever it looks like, even another option.
  return args[++*i];
}

int RunOnFile(std::string_view program, std::string_view usage, std::string arg, std::ostream& err,
              const std::function<void(const std::string&)>& work) {
  arg = WithoutLeadingBlanks(std::move(arg));
  if (arg.empty()) {
    err << program << ": usage: " << program << ' ' << usage << '\n';
    return 2;
  }
  try {
    work(arg);
    return 0;
  } catch (const Error& e) {
    // An Error's message already begins with its `where`, so `arg` is not added.
    err << FailureReport(program, e) << '\n';
  } catch (const std::exception& e) {
    err << program << ": " << arg << ": " << e.what() << '\n';
  }
  return 1;
}

}  // namespace velp
