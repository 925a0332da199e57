/*
 * Refuses files of unsuitable type or length. OpenRegularFile examines the descriptor it has
 * already opened, so the file checked is the one returned, and each refusal closes it first. The
 * RecordFile overload takes the length from disk and leaves the arithmetic to the other.
 */
#include "shared/io/file_shape.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shared/base/errors.h"

namespace velp {

int OpenRegularFile(const std::string& path, size_t max_bytes, const std::string& where) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) ThrowErrno(errno, where);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    // close may change errno, so it is saved first.
    const int e = errno;
    close(fd);
    ThrowErrno(e, where);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    throw Error(kErrAccess, S_ISDIR(st.st_mode) ? where : where + " (not a regular file)");
  }
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
    close(fd);
    throw Error(kErrAccess, where + " (" + std::to_string(st.st_size) + " bytes; at most " +
                                std::to_string(max_bytes) + " expected)");
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

void RequireWholeRecords(size_t bytes, size_t record_size, const std::string& where) {
  // A zero record size passes without the division, as do 0 bytes; 1000 bytes in 108-byte records
  // leave 28 over and are refused.
  if (record_size == 0 || bytes % record_size == 0) return;
  throw FileShapeError((where.empty() ? "" : where + ": ") + std::to_string(bytes) +
                       " bytes, not a whole number of " + std::to_string(record_size) +
                       "-byte records");
}

void RequireWholeRecords(const RecordFile& file) {
  struct stat st;
  if (stat(file.path().c_str(), &st) != 0) ThrowErrno(errno, file.path());
  RequireWholeRecords(static_cast<size_t>(st.st_size), file.record_size(), "");
}

}  // namespace velp
