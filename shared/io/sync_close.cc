/*
 * Writes buffers to a descriptor in full, then syncs and closes it, passing failures back as errno
 * values; only the directory sync throws. The single-buffer WriteSyncAndClose wraps its data as
 * one piece and joins the path for several, which closes the descriptor even when the write fails.
 */
#include "shared/io/sync_close.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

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

int WriteAll(int fd, std::span<const std::string_view> pieces) {
  std::vector<iovec> rest;
  for (std::string_view piece : pieces) {
    // Empty pieces are left out, so with nothing to write no writev is made and the result is 0.
    if (!piece.empty()) rest.push_back({const_cast<char*>(piece.data()), piece.size()});
  }
  size_t first = 0;
  while (first < rest.size()) {
    // writev refuses more than IOV_MAX entries in a call, so a longer list goes out in batches.
    const size_t count = std::min<size_t>(rest.size() - first, IOV_MAX);
    const ssize_t n = writev(fd, rest.data() + first, static_cast<int>(count));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A short write: the pieces it took whole are done, the one it cut starts further on.
    size_t put = static_cast<size_t>(n);
    while (first < rest.size() && put >= rest[first].iov_len) put -= rest[first++].iov_len;
    // With pieces of 10 and 20 bytes and 15 written, the first is done and put is 5: the second
    // resumes at its byte 5 with 15 left.
    if (first < rest.size()) {
      rest[first].iov_base = static_cast<char*>(rest[first].iov_base) + put;
      rest[first].iov_len -= put;
    }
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
  const std::string_view pieces[] = {data};
  return WriteSyncAndClose(fd, pieces, kind);
}

int WriteSyncAndClose(int fd, std::span<const std::string_view> pieces, SyncKind kind) {
  if (const int failed = WriteAll(fd, pieces); failed != 0) {
    close(fd);
    return failed;
  }
  KillPoint();
  return SyncAndClose(fd, kind);
}

void SyncDirectory(const std::string& dir) {
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) ThrowErrno(errno, dir, true);
  // errno is kept before close can overwrite it.
  const int failed = fsync(dfd) != 0 ? errno : 0;
  close(dfd);
  if (failed != 0) ThrowErrno(failed, dir);
}

}  // namespace velp
