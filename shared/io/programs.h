// Finding and starting programs: the setup parser's hand-over and the POS terminal's children.
//
// A program is named the DOS way ("VELPPOS.EXE", "CHECK.EXE", "DOIT"); the name is matched
// without regard to case against executable regular files. Programs are always started with
// an argument vector, never through a shell, so an argument (a tab file path, the Tape Path)
// is never read as shell text.
#ifndef VELP_SHARED_IO_PROGRAMS_H_
#define VELP_SHARED_IO_PROGRAMS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/base/setup_block.h"

namespace velp {

// A suite program: ".EXE" dropped (either case), then looked up in the directory of the
// running program, then in each directory of PATH. Returns the path of an executable regular
// file, or nullopt. A name that is empty or holds a path separator is never found.
std::optional<std::string> FindProgram(std::string_view dos_name);

// A site program ("CHECK.EXE", "DOIT"): as FindProgram, but the current directory is searched
// first, then PATH.
std::optional<std::string> FindSiteProgram(std::string_view dos_name);

// Replaces the running program with `path` (execv), handing it `block` in the environment.
// `args` are the arguments after the program name (argv[0] is `path`). Returns only when the
// program could not be started, with the errno value.
int ExecProgram(const std::string& path, const std::vector<std::string>& args,
                const SetupBlock& block);

// Runs `path` with `args` (after the program name) as a child and waits for it. Returns its
// exit status (128 + the signal number when a signal ended it), or -1 when it could not be
// started. The caller gives the terminal back around the call.
int RunChild(const std::string& path, const std::vector<std::string>& args);

}  // namespace velp

#endif  // VELP_SHARED_IO_PROGRAMS_H_
