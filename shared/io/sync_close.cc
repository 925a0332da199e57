#include "shared/io/sync_close.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "shared/base/errors.h"

namespace velp {

int SyncAndClose(int fd) {
  int failed = fdatasync(fd) != 0 ? errno : 0;
  // A close interrupted by a signal has closed the descriptor all the same on Linux.
  if (close(fd) != 0 && errno != EINTR && failed == 0) failed = errno;
  return failed;
}

void SyncDirectory(const std::string& dir) {
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) ThrowErrno(errno, dir, true);
  const int failed = fsync(dfd) != 0 ? errno : 0;
  close(dfd);
  if (failed != 0) ThrowErrno(failed, dir);
}

}  // namespace velp
