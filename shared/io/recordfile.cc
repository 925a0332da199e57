#include "shared/io/recordfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "shared/base/errors.h"
#include "shared/base/text.h"
#include "shared/io/dospath.h"
#include "shared/io/file_replacement.h"
#include "shared/io/site_bounds.h"
#include "shared/io/sync_close.h"

namespace velp {
namespace {

// Error for a failed open of `path`: ENOENT is 76 when the directory is the missing part.
[[noreturn]] void ThrowOpen(int e, const std::string& path) {
  bool dir_missing = false;
  if (e == ENOENT) {
    struct stat st;
    dir_missing = stat(DirectoryOf(path).c_str(), &st) != 0;
  }
  ThrowErrno(e, path, dir_missing);
}

}  // namespace

RecordFile RecordFile::Open(std::string_view dos_path, size_t record_size, OpenOptions options) {
  std::string path = TranslatePath(dos_path);
  // A file of the site is never written through a link that leads out of it.
  const std::string target = options.write ? SiteWriteTarget(path) : std::string();
  // O_NONBLOCK: a FIFO in a record file's place is refused below instead of hanging the open.
  int flags = O_CLOEXEC | O_NONBLOCK | (options.write ? O_RDWR : O_RDONLY);
  bool created = false;
  int fd = open(path.c_str(), flags);
  if (fd < 0 && errno == ENOENT && options.write && options.create) {
    fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno == EEXIST)
      fd = open(path.c_str(), flags);
    else
      created = fd >= 0;
  }
  if (fd < 0) ThrowOpen(errno, path);
  struct stat st;
  if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    close(fd);
    throw Error(kErrAccess, S_ISDIR(st.st_mode) ? path : path + " (not a regular file)");
  }
  if (options.write && !IsFileAt(fd, target)) {
    close(fd);
    throw Error(kErrAccess, path + " (replaced while it was opened)");
  }
  if (options.write) {
    struct flock lk;
    std::memset(&lk, 0, sizeof lk);
    lk.l_type = F_WRLCK;
    lk.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &lk) != 0) {
      int e = errno;
      close(fd);
      if (e == EAGAIN || e == EACCES) throw Error(kErrFileHeld, path);
      ThrowErrno(e, path);
    }
  }
  if (created && options.durable) {
    // A new money file is not used before its name is on disk; the empty file is removed
    // again, so a repeated open creates it anew.
    try {
      SyncDirectory(DirectoryOf(path));
    } catch (const Error&) {
      unlink(path.c_str());
      close(fd);
      throw;
    }
  }
  return RecordFile(fd, std::move(path), record_size, options.durable);
}

RecordFile::RecordFile(int fd, std::string path, size_t record_size, bool durable)
    : fd_(fd), path_(std::move(path)), record_size_(record_size), durable_(durable) {}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      record_size_(other.record_size_),
      durable_(other.durable_) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    record_size_ = other.record_size_;
    durable_ = other.durable_;
  }
  return *this;
}

RecordFile::~RecordFile() { Close(); }

void RecordFile::Close() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
}

size_t RecordFile::ReadAt(long first, std::span<uint8_t> out) const {
  if (first < 1) throw Error(kErrBadFileName, path_ + ": record " + std::to_string(first));
  const off_t pos = static_cast<off_t>(first - 1) * static_cast<off_t>(record_size_);
  size_t got = 0;
  while (got < out.size()) {
    ssize_t r = pread(fd_, out.data() + got, out.size() - got, pos + static_cast<off_t>(got));
    if (r < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, path_);
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return got;
}

bool RecordFile::Read(long n, std::span<uint8_t> out) const {
  std::memset(out.data(), 0, out.size());
  return ReadAt(n, out.first(std::min(out.size(), record_size_))) > 0;
}

void RecordFile::ReadRequired(long n, std::span<uint8_t> out) const {
  if (!Read(n, out)) throw Error(kErrPastEnd, path_);
}

long RecordFile::ReadRecords(long first, std::span<uint8_t> out) const {
  const size_t got = ReadAt(first, out.first(out.size() - out.size() % record_size_));
  const size_t partial = got % record_size_;
  if (partial != 0) std::memset(out.data() + got, 0, record_size_ - partial);
  return static_cast<long>((got + record_size_ - 1) / record_size_);
}

void RecordFile::Write(long n, std::span<const uint8_t> record) {
  WriteRecord(n, record.first(std::min(record.size(), record_size_)), durable_);
}

void RecordFile::WriteUnsynced(long n, std::span<const uint8_t> record) {
  WriteRecord(n, record.first(std::min(record.size(), record_size_)), false);
}

void RecordFile::WriteRecords(long first, std::span<const uint8_t> records) {
  WriteRecord(first, records, durable_);
}

void RecordFile::WriteRecordsUnsynced(long first, std::span<const uint8_t> records) {
  WriteRecord(first, records, false);
}

void RecordFile::Sync() {
  if (fdatasync(fd_) != 0) ThrowErrno(errno, path_);
}

void RecordFile::WriteRecord(long n, std::span<const uint8_t> record, bool sync) {
  if (n < 1) throw Error(kErrBadFileName, path_ + ": record " + std::to_string(n));
  const off_t pos = static_cast<off_t>(n - 1) * static_cast<off_t>(record_size_);
  const size_t want = record.size();
  struct stat st;
  if (fstat(fd_, &st) != 0) ThrowErrno(errno, path_);
  // A record that lengthens the file has its room reserved first where the file system can,
  // so a full disk fails before a byte is written; whatever fails after that puts the file
  // back at its length before the write. So a failed write never leaves part of a record.
  const off_t length = st.st_size;
  const bool lengthens = pos + static_cast<off_t>(want) > length;
  auto fail = [&](int e) {
    if (lengthens) (void)!ftruncate(fd_, length);
    ThrowErrno(e, path_);
  };
  if (lengthens && fallocate(fd_, FALLOC_FL_KEEP_SIZE, pos, static_cast<off_t>(want)) != 0 &&
      (errno == ENOSPC || errno == EDQUOT)) {
    fail(errno);
  }
  size_t put = 0;
  while (put < want) {
    ssize_t r = pwrite(fd_, record.data() + put, want - put, pos + static_cast<off_t>(put));
    if (r < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    if (r == 0) fail(ENOSPC);  // a write that takes nothing: the device has no room
    put += static_cast<size_t>(r);
  }
  if (sync && fdatasync(fd_) != 0) fail(errno);
}

long RecordFile::Count() const {
  struct stat st;
  if (fstat(fd_, &st) != 0) ThrowErrno(errno, path_);
  return static_cast<long>((st.st_size + static_cast<off_t>(record_size_) - 1) /
                           static_cast<off_t>(record_size_));
}

void WriteTextFile(std::string_view dos_path, std::string_view contents) {
  FileReplacement file(dos_path);
  file.Write(contents);
  file.Commit();
}

}  // namespace velp
