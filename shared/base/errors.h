// The system's error numbers and the one error type that carries them.
//
// Every Linux failure of a file or device operation becomes one of these numbers, so the
// POS terminal's handlers can decide to repeat (24, 70) or end, and the other programs can
// report "program: file: error N (meaning)" and exit.
#ifndef VELP_SHARED_BASE_ERRORS_H_
#define VELP_SHARED_BASE_ERRORS_H_

#include <stdexcept>
#include <string>

namespace velp {

enum ErrorNumber : int {
  kErrOverflow = 6,            // a number too large for a 2-byte integer field
  kErrDeviceTimeout = 24,      // device write deadline passed
  kErrFileNotFound = 53,       // ENOENT on the file itself
  kErrDeviceIo = 57,           // EIO
  kErrDiskFull = 61,           // ENOSPC, EDQUOT
  kErrPastEnd = 62,            // short read where a record was required
  kErrBadFileName = 64,        // EINVAL, ENAMETOOLONG
  kErrTooManyFiles = 67,       // EMFILE, ENFILE
  kErrDeviceUnavailable = 68,  // ENXIO, ENODEV, unmapped device, refused connection
  kErrFileHeld = 70,           // a lock held by another open
  kErrAccess = 75,             // EACCES, EPERM, EROFS, EISDIR
  kErrPathNotFound = 76,       // ENOENT or ENOTDIR on a directory
};

// What the number means, in a few words ("file not found"). Unknown numbers give "error".
const char* ErrorMeaning(int number);

// Maps an errno value to an error number. `on_directory` says the failing name was a
// directory on the way to the file, which turns ENOENT into 76 instead of 53.
int ErrorFromErrno(int errno_value, bool on_directory = false);

class Error : public std::runtime_error {
 public:
  // `where` names the file or device (or what was being done); it goes into what().
  Error(int number, std::string where);

  int number() const { return number_; }
  const std::string& where() const { return where_; }

 private:
  int number_;
  std::string where_;
};

// Throws Error(ErrorFromErrno(errno_value, on_directory), where).
[[noreturn]] void ThrowErrno(int errno_value, const std::string& where, bool on_directory = false);

// The one-line report of a program that ends through an error:
// "velpconv: tape.tap: error 53 (file not found)".
std::string ErrorReport(const std::string& program, const Error& e);

}  // namespace velp

#endif  // VELP_SHARED_BASE_ERRORS_H_
