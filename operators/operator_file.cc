#include "operators/operator_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "shared/base/errors.h"
#include "shared/base/text.h"
#include "shared/io/dospath.h"
#include "shared/io/site_bounds.h"
#include "shared/io/sync_close.h"

namespace velp::operators {
namespace {

constexpr long kRecordSize = static_cast<long>(OperatorRecord::kSize);

// Makes the file when it is missing, with the owner-only mode; an existing file keeps its own.
// A new file's name is on disk before an operator is saved in it: a power cut would otherwise
// take the file, and every operator saved since, with the name.
void CreateIfMissing(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
  if (fd >= 0) {
    close(fd);
    SyncDirectory(DirectoryOf(path));
    return;
  }
  if (errno != EEXIST) ThrowErrno(errno, path);
}

}  // namespace

OperatorFile OperatorFile::Open(std::string_view dos_path) {
  std::string path = TranslatePath(dos_path);
  SiteWriteTarget(path);  // never made through a link out of the site
  CreateIfMissing(path);
  // Durable: an operator the dialog says is saved is on disk, as a sale is.
  return OperatorFile(
      RecordFile::Open(dos_path, OperatorRecord::kSize, {.write = true, .durable = true}));
}

long OperatorFile::SizeInBytes() const {
  struct stat st;
  if (stat(file_.path().c_str(), &st) != 0) ThrowErrno(errno, file_.path());
  return static_cast<long>(st.st_size);
}

ReadResult OperatorFile::Read(long n) const {
  ReadResult result;
  const long size = SizeInBytes();
  const long start = (n - 1) * kRecordSize;
  result.bytes = size <= start ? 0 : std::min(size - start, kRecordSize);
  if (result.bytes == 0) {
    result.record = OperatorRecord::Free();
    result.state = RecordState::kPastEnd;
  } else if (result.bytes < kRecordSize) {
    result.record = OperatorRecord::Free();
    result.state = RecordState::kCutShort;
  } else {
    file_.Read(n, result.record.span());
  }
  return result;
}

long OperatorFile::FirstFree() const {
  for (long n = 1;; ++n) {
    ReadResult r = Read(n);
    if (r.state != RecordState::kStored || r.record.IsFree()) return n;
  }
}

void OperatorFile::Write(long n, const OperatorRecord& record) {
  const long whole = SizeInBytes() / kRecordSize;
  const OperatorRecord free = OperatorRecord::Free();
  for (long gap = whole + 1; gap < n; ++gap) file_.Write(gap, free.span());
  file_.Write(n, record.span());
}

std::string CutShortNote(long number) {
  return std::string(kOperatorFileName) + " record " + std::to_string(number) +
         " cut short: " + ErrorText(kErrPastEnd);
}

}  // namespace velp::operators
