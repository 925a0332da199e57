// DOS paths as the system spells them, translated to Linux paths.
//
// Every file and device open goes through a drive map: "\" and "/" both separate, a drive
// letter "X:" maps to the directory the site gives drive X (drive C defaults to the current
// directory), and each component is matched exactly first, then as the one entry that matches
// ignoring case, because the system names one file "tables.dat", "Tables.dat" and
// "G:\prod\tables.dat".
//
// As on DOS, ".." at a drive's root stays at the root, so a DOS name never leaves its drive's
// directory; a name without a drive stays within the current directory. A name that starts
// with a backslash and has no drive names the root of drive C (\TAPES\ is C:\TAPES\); one
// that starts with "/" is a Linux path (a site may name /dev/usb/lp0).
#ifndef VELP_SHARED_IO_DOSPATH_H_
#define VELP_SHARED_IO_DOSPATH_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace velp {

class DriveMap {
 public:
  // Drive C is the current directory; no other drive is mapped.
  DriveMap() = default;

  // VELP_DRIVE_A to VELP_DRIVE_Z; an empty or unset variable leaves its drive unmapped.
  static DriveMap FromEnvironment();

  // Maps drive `letter` (either case) to the directory `dir`; an empty `dir` unmaps it.
  void Set(char letter, std::string dir);

  // The Linux path for `dos_path`. Existing components take the spelling found on disk; a
  // missing final component keeps the spelling given (so a create makes that name).
  // Throws Error 76 for an unmapped drive or a missing directory on the way, 64 for an empty
  // name.
  std::string Translate(std::string_view dos_path) const;

  // The directories of the mapped drives, from A to Z, as they were set.
  std::vector<std::string> Directories() const;

 private:
  std::array<std::string, 26> dirs_;
};

// CurrentSite().drives.Translate(dos_path): the drive map of the site this process runs for.
std::string TranslatePath(std::string_view dos_path);

}  // namespace velp

#endif  // VELP_SHARED_IO_DOSPATH_H_
