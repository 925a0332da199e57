/*
 * Turns the fields of a step into a body of bytes, puts it on disk behind a hash, and takes it
 * apart again. PutLE and PutText build the body, and Seal or WriteSealed adds the hash; Write adds
 * none, so its caller passes bytes that are sealed already. On the way back Read only loads the
 * raw bytes: Unseal or SealedBody must accept them before a BodyReader takes the fields out in the
 * order they were put in.
 */
#include "shared/records/redo_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "shared/base/errors.h"
#include "shared/base/kill_point.h"
#include "shared/base/text.h"
#include "shared/io/sync_close.h"

namespace velp::redo {
namespace {

constexpr size_t kHashBytes = 8;

constexpr uint64_t kFnvStart = 14695981039346656037ull;

// Passing one call's result as the next call's `h` gives the hash of the pieces joined together,
// which is what lets WriteSealed match Seal. The cast to unsigned char keeps bytes from 0x80 up
// from being sign-extended into the high bits.
uint64_t Fnv1a(const char* bytes, size_t n, uint64_t h = kFnvStart) {
  for (size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(bytes[i]);
    h *= 1099511628211ull;
  }
  return h;
}

void SyncDirOf(const std::string& path) {
  KillPoint();
  SyncDirectory(DirectoryOf(path));
}

// The file at `path` made of `pieces`, on disk with its directory entry; one that failed is
// removed. Never written through a symlink found there.
void WritePieces(const std::string& path, std::span<const std::string_view> pieces) {
  KillPoint();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) ThrowErrno(errno, path);
  KillPoint();
  if (const int failed = WriteSyncAndClose(fd, pieces); failed != 0) {
    unlink(path.c_str());
    ThrowErrno(failed, path);
  }
  SyncDirOf(path);
}

}  // namespace

// Lowest byte first: 0x0102 in 4 bytes becomes 02 01 00 00. Bits of `v` above `bytes` bytes are
// dropped.
void PutLE(std::string* out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Checks no bounds: the caller makes sure that `at` + `bytes` lies within `in`.
uint64_t GetLE(std::string_view in, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    v |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  }
  return v;
}

void PutText(std::string* out, std::string_view text) {
  PutLE(out, text.size(), 4);
  out->append(text);
}

bool BodyReader::Has(uint64_t n) {
  // Compares with what is left rather than adding `n` to at_, which could wrap for a huge `n`. The
  // subtraction holds as long as the reader started within the body. Once ok_ is false it stays
  // so, and later reads fail too.
  if (body_.size() - at_ < n) ok_ = false;
  return ok_;
}

uint64_t BodyReader::Number() {
  if (!Has(4)) return 0;
  const uint64_t v = GetLE(body_, at_, 4);
  at_ += 4;
  return v;
}

std::string BodyReader::Text(size_t max_bytes) {
  const uint64_t n = Number();
  // Checked before the bytes are taken, so a damaged length causes no large copy.
  if (n > max_bytes) ok_ = false;
  return ok_ ? Bytes(n) : std::string();
}

std::string BodyReader::Bytes(size_t n) {
  if (!Has(n)) return {};
  std::string bytes = body_.substr(at_, n);
  at_ += n;
  return bytes;
}

// Leaves `out` as it was when too few bytes remain.
void BodyReader::Into(std::span<uint8_t> out) {
  if (!Has(out.size())) return;
  std::copy_n(body_.begin() + static_cast<long>(at_), out.size(), out.begin());
  at_ += out.size();
}

std::string Seal(std::string body) {
  const uint64_t h = Fnv1a(body.data(), body.size());
  PutLE(&body, h, kHashBytes);
  return body;
}

bool Unseal(const std::string& bytes, std::string* body) {
  const std::optional<std::string_view> sealed = SealedBody(bytes);
  if (!sealed) return false;
  body->assign(*sealed);
  return true;
}

// An empty body is valid: its file is the 8 hash bytes alone. The view lives only as long as
// `bytes` does.
std::optional<std::string_view> SealedBody(std::string_view bytes) {
  if (bytes.size() < kHashBytes) return std::nullopt;
  const size_t n = bytes.size() - kHashBytes;
  if (GetLE(bytes, n, kHashBytes) != Fnv1a(bytes.data(), n)) return std::nullopt;
  return bytes.substr(0, n);
}

bool Read(const std::string& path, size_t max_bytes, std::string* out) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the fstat below
  // then turns it away.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    ThrowErrno(errno, path);
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) > max_bytes) {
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
    // The file got shorter after fstat: keep what was read and let the hash check judge it.
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out->resize(got);
  close(fd);
  return true;
}

void Write(const std::string& path, const std::string& bytes) {
  const std::string_view pieces[] = {bytes};
  WritePieces(path, pieces);
}

void WriteSealed(const std::string& path, std::span<const std::string_view> pieces) {
  uint64_t h = kFnvStart;
  for (std::string_view piece : pieces) h = Fnv1a(piece.data(), piece.size(), h);
  std::string hash;
  PutLE(&hash, h, kHashBytes);
  // The views include one of `hash`, which therefore has to outlive the write.
  std::vector<std::string_view> sealed(pieces.begin(), pieces.end());
  sealed.push_back(hash);
  WritePieces(path, sealed);
}

void Remove(const std::string& path, bool sync_directory) {
  KillPoint();
  // A file already gone counts as removed, so a removal can be repeated.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) ThrowErrno(errno, path);
  if (sync_directory) SyncDirOf(path);
}

std::vector<std::string> FilesWithRedo(const std::string& dir, std::string_view ending,
                                       std::string_view suffix) {
  std::vector<std::string> files;
  const std::string name_end = std::string(ending) + std::string(suffix);
  std::error_code ec;
  // With `ec`, a directory that cannot be opened gives an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().string();
    if (name.size() > name_end.size() && name.ends_with(name_end)) {
      // Only the suffix is cut: "tab12.chk.pay" with ".pay" gives "tab12.chk".
      files.push_back(name.substr(0, name.size() - suffix.size()));
    }
  }
  return files;
}

}  // namespace velp::redo
