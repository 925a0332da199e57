// Putting a written file on disk and closing it as one step, so that no path leaves the
// descriptor open: a failed sync still closes. And putting a directory's entries on disk.
#ifndef VELP_SHARED_IO_SYNC_CLOSE_H_
#define VELP_SHARED_IO_SYNC_CLOSE_H_

#include <string>

namespace velp {

// fdatasync(fd), then close(fd) whatever the sync gave. Returns 0, or the errno value of the
// first of the two that failed.
int SyncAndClose(int fd);

// fsync of directory `dir`, after a file in it was created, renamed or removed, so the change
// outlasts a crash. A failure is an Error naming `dir` (76 when it is missing): the change
// may not be on disk.
void SyncDirectory(const std::string& dir);

}  // namespace velp

#endif  // VELP_SHARED_IO_SYNC_CLOSE_H_
