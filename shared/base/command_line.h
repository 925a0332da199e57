// The command line of the programs a site runs by hand or a station starts with a file name:
// the whole argument text, and the one-line report such a program ends with.
#ifndef VELP_SHARED_BASE_COMMAND_LINE_H_
#define VELP_SHARED_BASE_COMMAND_LINE_H_

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace velp {

// argv[1..] joined with single blanks, leading blanks removed: the program's argument is the
// whole text, so a name with a blank in it arrives whole.
std::string ArgumentText(int argc, const char* const* argv);
std::string ArgumentText(const std::vector<std::string>& args);

// Whether the first argument asks for the program's help: "--help" or "-h".
bool AsksForHelp(int argc, const char* const* argv);

// When the first argument is "--version", prints "PROGRAM VERSION" on stdout (the first line
// help2man reads) and returns true; otherwise returns false and prints nothing.
bool AnswerVersion(std::string_view program, int argc, const char* const* argv);

// Whether `arg` is the option `name`, alone ("--db") or with its value ("--db=URL").
bool IsOption(std::string_view arg, std::string_view name);

// The value of option `name` at args[*i]: after "=" in the same argument, or the next argument
// (and *i moves on to it); nullopt when it has none.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, size_t* i,
                                       std::string_view name);

// Runs `work` on the file named by `arg` (leading blanks removed) and returns the exit status:
// 2 after a usage line ("PROGRAM: usage: PROGRAM USAGE") when there is no name, 1 after one
// line naming the program, the file and the error when `work` throws, otherwise 0.
int RunOnFile(std::string_view program, std::string_view usage, std::string arg, std::ostream& err,
              const std::function<void(const std::string&)>& work);

}  // namespace velp

#endif  // VELP_SHARED_BASE_COMMAND_LINE_H_
