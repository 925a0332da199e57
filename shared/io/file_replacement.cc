#include "shared/io/file_replacement.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shared/base/errors.h"
#include "shared/base/text.h"
#include "shared/io/dospath.h"
#include "shared/io/site_bounds.h"
#include "shared/io/sync_close.h"

namespace velp {

FileReplacement::FileReplacement(std::string_view dos_path)
    : path_(TranslatePath(dos_path)), target_(SiteWriteTarget(path_)), temp_(target_ + ".XXXXXX") {
  // A fresh name of our own: never a file (or a symlink) somebody left there, and never the
  // temporary file of another run writing the same file.
  fd_ = mkostemp(temp_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    const int e = errno;
    temp_.clear();
    ThrowErrno(e, path_, e == ENOENT);  // the file is new: only a directory can be missing
  }
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd_, 0666 & ~mask);
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) close(fd_);
  if (!temp_.empty()) unlink(temp_.c_str());
}

void FileReplacement::Fail(int e) {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  unlink(temp_.c_str());
  temp_.clear();
  ThrowErrno(e, path_);
}

void FileReplacement::Write(std::string_view data) {
  if (const int failed = WriteAll(fd_, data); failed != 0) Fail(failed);
  // The disk starts on these bytes now, without a wait, so the sync of Commit waits only for
  // the last of them. Where this is not offered, Commit's sync does it all.
  sync_file_range(fd_, written_, static_cast<off_t>(data.size()), SYNC_FILE_RANGE_WRITE);
  written_ += static_cast<off_t>(data.size());
}

void FileReplacement::Commit() {
  const int failed = SyncAndClose(fd_);
  fd_ = -1;
  if (failed != 0) Fail(failed);
  if (rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno);
  temp_.clear();
  SyncDirectory(DirectoryOf(target_));
}

}  // namespace velp
