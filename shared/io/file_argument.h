// The file a person names to a program that reads one (on its command line or at its prompt):
// a Linux path as the shell completes it, or a DOS name as the station passes it.
#ifndef VELP_SHARED_IO_FILE_ARGUMENT_H_
#define VELP_SHARED_IO_FILE_ARGUMENT_H_

#include <string>
#include <string_view>

namespace velp {

// The name to open (through TranslatePath) for the file `typed` names. Text that names an
// existing file as typed, relative to the current directory or absolute, opens that file
// (../site/tapes/a122526.TAP); any other text keeps the DOS rules (C:\TAPES\a122526.TAP,
// TAPES\A122526.TAP). The text comes back unchanged when the DOS rules find the same file, so
// messages name the file as the person typed it; otherwise it is the file's absolute path,
// which the translation leaves as it is.
std::string FileArgument(std::string_view typed);

}  // namespace velp

#endif  // VELP_SHARED_IO_FILE_ARGUMENT_H_
