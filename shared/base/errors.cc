#include "shared/base/errors.h"

#include <cerrno>

namespace velp {

const char* ErrorMeaning(int number) {
  switch (number) {
    case kErrOverflow: return "overflow";
    case kErrDeviceTimeout: return "device time-out";
    case kErrFileNotFound: return "file not found";
    case kErrDeviceIo: return "device I/O error";
    case kErrDiskFull: return "disk full";
    case kErrPastEnd: return "input past end of file";
    case kErrBadFileName: return "bad file name";
    case kErrTooManyFiles: return "too many files";
    case kErrDeviceUnavailable: return "device unavailable";
    case kErrFileHeld: return "file held by another station";
    case kErrAccess: return "path/file access error";
    case kErrPathNotFound: return "path not found";
    default: return "error";
  }
}

int ErrorFromErrno(int e, bool on_directory) {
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
    default: return kErrDeviceIo;
  }
}

Error::Error(int number, std::string where)
    : std::runtime_error(where + ": error " + std::to_string(number) + " (" + ErrorMeaning(number) +
                         ")"),
      number_(number),
      where_(std::move(where)) {}

void ThrowErrno(int errno_value, const std::string& where, bool on_directory) {
  throw Error(ErrorFromErrno(errno_value, on_directory), where);
}

std::string ErrorReport(const std::string& program, const Error& e) {
  return program + ": " + e.what();
}

}  // namespace velp
