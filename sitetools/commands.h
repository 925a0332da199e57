// The velpsite subcommands: each takes its arguments (after the command name), does its work,
// reports a refusal on stderr as "FILE:LINE: reason" and returns the exit status. A failing
// file operation is thrown as Error for main to report.
#ifndef VELP_SITETOOLS_COMMANDS_H_
#define VELP_SITETOOLS_COMMANDS_H_

#include <string>
#include <vector>

namespace velp::sitetools {

using Args = std::vector<std::string>;

int RunScrCompile(const Args& args);
int RunScrDump(const Args& args);
int RunProductsBuild(const Args& args);
int RunProductsDump(const Args& args);
int RunOperatorsList(const Args& args);
int RunOperatorsBuild(const Args& args);
int RunTables(const Args& args);
int RunLibraryCheck(const Args& args);

}  // namespace velp::sitetools

#endif  // VELP_SITETOOLS_COMMANDS_H_
