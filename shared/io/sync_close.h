// Putting a written file on disk and closing it as one step, so that no path leaves the
// descriptor open: a failed write or sync still closes. And putting a directory's entries on
// disk.
#ifndef VELP_SHARED_IO_SYNC_CLOSE_H_
#define VELP_SHARED_IO_SYNC_CLOSE_H_

#include <span>
#include <string>
#include <string_view>

namespace velp {

// What goes to disk with the sync: the data and what finds it (fdatasync), or every piece of
// metadata as well, the mode set with fchmod included (fsync).
enum class SyncKind { kData, kAll };

// Writes all of `data` to `fd`, resuming after a short write or a signal. Returns 0, or the
// errno value of the write that failed. `fd` stays open.
int WriteAll(int fd, std::string_view data);

// As WriteAll, for `pieces` written one after another, in one call (writev) where the system
// takes them all at once.
int WriteAll(int fd, std::span<const std::string_view> pieces);

// Syncs `fd`, then closes it whatever the sync gave. Returns 0, or the errno value of the
// first of the two that failed.
int SyncAndClose(int fd, SyncKind kind = SyncKind::kData);

// The whole of a new file's contents put on disk: WriteAll, a kill point (the kill tests stop
// a program between its write and its sync there), then SyncAndClose. `fd` is closed on every
// path. Returns 0, or the errno value of the first step that failed.
int WriteSyncAndClose(int fd, std::string_view data, SyncKind kind = SyncKind::kData);
// The same for a file whose contents are `pieces` one after another.
int WriteSyncAndClose(int fd, std::span<const std::string_view> pieces,
                      SyncKind kind = SyncKind::kData);

// fsync of directory `dir`, after a file in it was created, renamed or removed, so the change
// outlasts a crash. A failure is an Error naming `dir` (76 when it is missing): the change
// may not be on disk.
void SyncDirectory(const std::string& dir);

}  // namespace velp

#endif  // VELP_SHARED_IO_SYNC_CLOSE_H_
