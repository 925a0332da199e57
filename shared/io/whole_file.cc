/*
 * Appends chunks of up to 64 KiB to a string until read returns 0, checking the limit after each,
 * so at most one chunk beyond max_bytes is held before it throws.
 */
#include "shared/io/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "shared/base/errors.h"
#include "shared/io/file_shape.h"

namespace velp {

std::string ReadWholeFile(const std::string& path, size_t max_bytes, const std::string& where) {
  const std::string& name = where.empty() ? path : where;
  const int fd = OpenRegularFile(path, max_bytes, name);
  std::string out;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close may change errno before the throw uses it.
      const int e = errno;
      ::close(fd);
      ThrowErrno(e, name);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > max_bytes) {  // it grew while it was read
      ::close(fd);
      throw Error(kErrAccess, name + " (more than " + std::to_string(max_bytes) + " bytes)");
    }
  }
  ::close(fd);
  return out;
}

}  // namespace velp
