// Putting a written file on disk and closing it as one step, so that no path leaves the
// descriptor open: a failed sync still closes.
#ifndef VELP_SHARED_IO_SYNC_CLOSE_H_
#define VELP_SHARED_IO_SYNC_CLOSE_H_

namespace velp {

// fdatasync(fd), then close(fd) whatever the sync gave. Returns 0, or the errno value of the
// first of the two that failed.
int SyncAndClose(int fd);

}  // namespace velp

#endif  // VELP_SHARED_IO_SYNC_CLOSE_H_
