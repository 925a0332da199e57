// The redo file: "VELPREDO", the record count and size (4-byte little-endian each), the
// records, then a 64-bit FNV-1a hash of everything before it. A file of any other length or
// hash was cut short while it was written and is dropped.
#include "shared/records/tab_redo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shared/base/errors.h"
#include "shared/base/kill_point.h"
#include "shared/base/text.h"
#include "shared/io/sync_close.h"

namespace velp {
namespace {

constexpr char kMagic[] = "VELPREDO";
constexpr size_t kMagicBytes = 8;
constexpr size_t kHeadBytes = kMagicBytes + 8;
constexpr size_t kHashBytes = 8;
// Far more than a tab holds; a longer redo file is not one of ours.
constexpr size_t kMaxRecords = 32767;

uint64_t Fnv1a(const std::string& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

void PutLE(std::string* out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint64_t GetU(const std::string& in, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    v |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  }
  return v;
}

void SyncDirOf(const std::string& path) {
  KillPoint();
  SyncDirectory(DirectoryOf(path));
}

std::string Encode(const std::vector<CheckLineRecord>& records) {
  std::string out(kMagic, kMagicBytes);
  PutLE(&out, records.size(), 4);
  PutLE(&out, CheckLineRecord::kSize, 4);
  for (const CheckLineRecord& r : records) {
    out.append(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
  }
  PutLE(&out, Fnv1a(out), 8);
  return out;
}

// The records of a whole redo file; false for one cut short or damaged.
bool Decode(const std::string& bytes, std::vector<CheckLineRecord>* records) {
  if (bytes.size() < kHeadBytes + kHashBytes) return false;
  if (bytes.compare(0, kMagicBytes, kMagic, kMagicBytes) != 0) return false;
  const uint64_t count = GetU(bytes, kMagicBytes, 4);
  const uint64_t size = GetU(bytes, kMagicBytes + 4, 4);
  if (size != CheckLineRecord::kSize || count == 0 || count > kMaxRecords) return false;
  if (bytes.size() != kHeadBytes + count * size + kHashBytes) return false;
  const size_t body = bytes.size() - kHashBytes;
  if (GetU(bytes, body, 8) != Fnv1a(bytes.substr(0, body))) return false;
  records->resize(count);
  for (size_t i = 0; i < count; ++i) {
    std::memcpy((*records)[i].bytes.data(), bytes.data() + kHeadBytes + i * size, size);
  }
  return true;
}

// Reads the redo file into `out`; false when there is none.
bool ReadRedo(const std::string& path, std::string* out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    ThrowErrno(errno, path);
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) > kHeadBytes + kMaxRecords * 108 + kHashBytes) {
    close(fd);
    out->clear();  // not a redo file of ours: dropped like a damaged one
    return true;
  }
  out->assign(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < out->size()) {
    const ssize_t n = read(fd, out->data() + got, out->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      close(fd);
      ThrowErrno(e, path);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out->resize(got);
  close(fd);
  return true;
}

void WriteRedo(const std::string& path, const std::string& bytes) {
  KillPoint();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) ThrowErrno(errno, path);
  KillPoint();
  if (const int failed = WriteSyncAndClose(fd, bytes); failed != 0) {
    unlink(path.c_str());
    ThrowErrno(failed, path);
  }
  SyncDirOf(path);
}

void RemoveRedo(const std::string& path) {
  KillPoint();
  if (unlink(path.c_str()) != 0 && errno != ENOENT) ThrowErrno(errno, path);
  SyncDirOf(path);
}

// Writes the records into the tab in one pass and puts them on disk with one sync: until the
// redo file goes, it covers a tab written only in part.
void Apply(RecordFile& tab, const std::vector<CheckLineRecord>& records) {
  for (size_t n = 0; n < records.size(); ++n) {
    KillPoint();
    tab.WriteUnsynced(static_cast<long>(n + 1), records[n].span());
  }
  tab.Sync();
}

}  // namespace

std::string TabRedoPath(const std::string& tab_path) { return tab_path + ".redo"; }

bool HasTabRedo(const std::string& tab_path) {
  struct stat st;
  return lstat(TabRedoPath(tab_path).c_str(), &st) == 0;
}

void RewriteTab(RecordFile& tab, const std::vector<CheckLineRecord>& records) {
  if (records.empty()) return;
  const std::string redo = TabRedoPath(tab.path());
  WriteRedo(redo, Encode(records));
  Apply(tab, records);
  RemoveRedo(redo);
}

std::optional<std::vector<CheckLineRecord>> PendingTabRewrite(const std::string& tab_path) {
  std::string bytes;
  if (!ReadRedo(TabRedoPath(tab_path), &bytes)) return std::nullopt;
  std::vector<CheckLineRecord> records;
  if (!Decode(bytes, &records)) return std::nullopt;
  return records;
}

void ReplayTabRedo(RecordFile& tab) {
  const std::string redo = TabRedoPath(tab.path());
  std::string bytes;
  if (!ReadRedo(redo, &bytes)) return;
  std::vector<CheckLineRecord> records;
  if (Decode(bytes, &records)) Apply(tab, records);
  RemoveRedo(redo);
}

}  // namespace velp
