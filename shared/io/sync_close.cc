#include "shared/io/sync_close.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "shared/base/errors.h"
#include "shared/base/kill_point.h"

namespace velp {

int WriteAll(int fd, std::string_view data) {
  size_t put = 0;
  while (put < data.size()) {
    const ssize_t n = write(fd, data.data() + put, data.size() - put);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    put += static_cast<size_t>(n);
  }
  return 0;
}

int SyncAndClose(int fd, SyncKind kind) {
  const int synced = kind == SyncKind::kAll ? fsync(fd) : fdatasync(fd);
  int failed = synced != 0 ? errno : 0;
  // A close interrupted by a signal has closed the descriptor all the same on Linux.
  if (close(fd) != 0 && errno != EINTR && failed == 0) failed = errno;
  return failed;
}

int WriteSyncAndClose(int fd, std::string_view data, SyncKind kind) {
  if (const int failed = WriteAll(fd, data); failed != 0) {
    close(fd);
    return failed;
  }
  KillPoint();
  return SyncAndClose(fd, kind);
}

void SyncDirectory(const std::string& dir) {
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) ThrowErrno(errno, dir, true);
  const int failed = fsync(dfd) != 0 ? errno : 0;
  close(dfd);
  if (failed != 0) ThrowErrno(failed, dir);
}

}  // namespace velp
