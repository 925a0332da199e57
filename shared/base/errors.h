// The system's error numbers and the one error type that carries them.
//
// Every Linux failure of a file or device operation becomes one of these numbers, so the
// station's handlers can decide to repeat (24, 70) or end, and the other programs can
// report "program: file: error N (meaning)" and exit.
#ifndef VELP_SHARED_BASE_ERRORS_H_
#define VELP_SHARED_BASE_ERRORS_H_

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velp {

enum ErrorNumber : int {
  kErrIllegalFunctionCall = 5,  // a value no operation accepts (a character code past 255)
  kErrOverflow = 6,             // a number too large for a 2-byte integer field
  kErrDeviceTimeout = 24,       // device write deadline passed
  kErrDeviceFault = 25,         // a printer that says it cannot print (cover open, an error)
  kErrOutOfPaper = 27,          // a printer that says its paper ran out
  kErrFileNotFound = 53,        // ENOENT on the file itself
  kErrDeviceIo = 57,            // EIO, and every errno value this table does not name
  kErrDiskFull = 61,            // ENOSPC, EDQUOT
  kErrPastEnd = 62,             // short read where a record was required
  kErrBadRecordNumber = 63,     // a record number a file's own header gives that it cannot hold
  kErrBadFileName = 64,         // EINVAL, ENAMETOOLONG
  kErrTooManyFiles = 67,        // EMFILE, ENFILE
  kErrDeviceUnavailable = 68,   // ENXIO, ENODEV, unmapped device, refused connection
  kErrFileHeld = 70,            // a lock held by another open
  kErrAccess = 75,              // EACCES, EPERM, EROFS, EISDIR
  kErrPathNotFound = 76,        // ENOENT or ENOTDIR on a directory
};

// What the number means, in a few words ("file not found").
const char* ErrorMeaning(ErrorNumber number);

// The one form an error number is shown in: "error 53 (file not found)".
std::string ErrorText(ErrorNumber number);

// Maps an errno value to an error number. `on_directory` says the failing name was a
// directory on the way to the file, which turns ENOENT into 76 instead of 53. A value the
// table does not name gives 57.
ErrorNumber ErrorFromErrno(int errno_value, bool on_directory = false);

class Error : public std::runtime_error {
 public:
  // `where` names the file or device (or what was being done). `system_errno` is the errno
  // value behind the number when the number alone does not say it (an errno the table does
  // not name); it is kept in the message.
  Error(ErrorNumber number, std::string where, int system_errno = 0);

  ErrorNumber number() const { return number_; }
  const std::string& where() const { return where_; }
  int system_errno() const { return system_errno_; }
  // what() without `where`: "error 57 (device I/O error; system error 95: ...)".
  std::string Description() const;

 private:
  ErrorNumber number_;
  std::string where_;
  int system_errno_;
};

// Throws Error(ErrorFromErrno(errno_value, on_directory), where), keeping errno_value when the
// table does not name it.
[[noreturn]] void ThrowErrno(int errno_value, const std::string& where, bool on_directory = false);

// The one line a program ends with on stderr: "velpconv: tape.tap: error 53 (file not found)".
// An Error names its file itself; another exception gives its own text after the program name.
std::string FailureReport(std::string_view program, const std::exception& e);

}  // namespace velp

#endif  // VELP_SHARED_BASE_ERRORS_H_
