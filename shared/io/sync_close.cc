#include "shared/io/sync_close.h"

#include <unistd.h>

#include <cerrno>

namespace velp {

int SyncAndClose(int fd) {
  int failed = fdatasync(fd) != 0 ? errno : 0;
  // A close interrupted by a signal has closed the descriptor all the same on Linux.
  if (close(fd) != 0 && errno != EINTR && failed == 0) failed = errno;
  return failed;
}

}  // namespace velp
