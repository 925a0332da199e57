// DOS paths as the system spells them, translated to Linux paths.
//
// Every file and device open goes through TranslatePath: "\" and "/" both separate, a drive
// letter "X:" maps to $VELP_DRIVE_X (drive C defaults to the current directory), and each
// component is matched exactly first, then as the one entry that matches ignoring case,
// because the system names one file "tables.dat", "Tables.dat" and "G:\prod\tables.dat".
#ifndef VELP_SHARED_IO_DOSPATH_H_
#define VELP_SHARED_IO_DOSPATH_H_

#include <string>
#include <string_view>

namespace velp {

// Returns the Linux path for `dos_path`. Existing components take the spelling found on disk;
// a missing final component keeps the spelling given (so a create makes that name).
// Throws Error 76 for an unmapped drive or a missing directory on the way, 64 for an empty
// name.
std::string TranslatePath(std::string_view dos_path);

}  // namespace velp

#endif  // VELP_SHARED_IO_DOSPATH_H_
