/*
 * Turns errno values into the system's error numbers and builds the message text that goes with
 * them. One table serves both ErrorFromErrno, which folds unnamed values into 57, and ThrowErrno,
 * which also keeps the raw errno of such a value. An Error's text is composed once, in its
 * constructor, as `where`, a colon and a blank, then the description; Description relies on that
 * layout.
 */
#include "shared/base/errors.h"

#include <cerrno>
#include <cstring>
#include <optional>

namespace velp {
namespace {

// nullopt means the table has no entry, which differs from EIO's plain 57: ThrowErrno needs the
// difference to decide whether to keep the errno. `on_directory` matters for ENOENT alone.
std::optional<ErrorNumber> MappedErrno(int e, bool on_directory) {
  switch (e) {
    case ENOENT: return on_directory ? kErrPathNotFound : kErrFileNotFound;
    case ENOTDIR: return kErrPathNotFound;
    case EIO: return kErrDeviceIo;
    case ENOSPC:
    case EDQUOT: return kErrDiskFull;
    case EINVAL:
    case ENAMETOOLONG: return kErrBadFileName;
    case EMFILE:
    case ENFILE: return kErrTooManyFiles;
    case ENXIO:
    case ENODEV:
    case ECONNREFUSED:
    case EHOSTUNREACH:
    case ENETUNREACH: return kErrDeviceUnavailable;
    case ETIMEDOUT: return kErrDeviceTimeout;
    case EAGAIN: return kErrFileHeld;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kErrAccess;
    default: return std::nullopt;
  }
}

std::string Describe(ErrorNumber number, int system_errno);

}  // namespace

const char* ErrorMeaning(ErrorNumber number) {
  switch (number) {
    case kErrIllegalFunctionCall: return "illegal function call";
    case kErrOverflow: return "overflow";
    case kErrDeviceTimeout: return "device time-out";
    case kErrDeviceFault: return "device fault";
    case kErrOutOfPaper: return "out of paper";
    case kErrFileNotFound: return "file not found";
    case kErrDeviceIo: return "device I/O error";
    case kErrDiskFull: return "disk full";
    case kErrPastEnd: return "input past end of file";
    case kErrBadRecordNumber: return "bad record number";
    case kErrBadFileName: return "bad file name";
    case kErrTooManyFiles: return "too many files";
    case kErrDeviceUnavailable: return "device unavailable";
    case kErrFileHeld: return "file held by another station";
    case kErrAccess: return "path/file access error";
    case kErrPathNotFound: return "path not found";
  }
  // Reached only by a number cast from outside the enumerators.
  return "error";
}

std::string ErrorText(ErrorNumber number) {
  return "error " + std::to_string(static_cast<int>(number)) + " (" + ErrorMeaning(number) + ")";
}

namespace {

// "error 57 (device I/O error)", with the errno value inside the brackets when there is one:
// "error 57 (device I/O error; system error 95: Operation not supported)".
std::string Describe(ErrorNumber number, int system_errno) {
  std::string text = ErrorText(number);
  if (system_errno != 0) {
    // Position size() - 1 is just before the closing bracket, so ErrorText must go on ending in
    // one.
    text.insert(text.size() - 1, "; system error " + std::to_string(system_errno) + ": " +
                                     std::strerror(system_errno));
  }
  return text;
}

}  // namespace

ErrorNumber ErrorFromErrno(int e, bool on_directory) {
  return MappedErrno(e, on_directory).value_or(kErrDeviceIo);
}

// The base class is initialized before the members, so the message is built from `where` before
// where_ takes it by move.
Error::Error(ErrorNumber number, std::string where, int system_errno)
    : std::runtime_error(where + ": " + Describe(number, system_errno)),
      number_(number),
      where_(std::move(where)),
      system_errno_(system_errno) {}

// Skips `where` and the two characters ": "; with "tape.tap" the cut is at 10, leaving "error 53
// (file not found)".
std::string Error::Description() const { return std::string(what()).substr(where_.size() + 2); }

void ThrowErrno(int errno_value, const std::string& where, bool on_directory) {
  const std::optional<ErrorNumber> mapped = MappedErrno(errno_value, on_directory);
  if (mapped) throw Error(*mapped, where);
  throw Error(kErrDeviceIo, where, errno_value);
}

std::string FailureReport(std::string_view program, const std::exception& e) {
  return std::string(program) + ": " + e.what();
}

}  // namespace velp
