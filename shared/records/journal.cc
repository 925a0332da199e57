// Making, appending to and linking journals. Every write reserves its room first, so a full
// disk fails before a byte is written, and whatever fails after that cuts the file back to its
// length before the write.
#include "shared/records/journal.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

#include "shared/base/errors.h"
#include "shared/base/kill_point.h"
#include "shared/base/text.h"
#include "shared/io/dospath.h"
#include "shared/io/site_bounds.h"
#include "shared/io/sync_close.h"
#include "shared/records/status_file.h"
#include "shared/records/status_record.h"

namespace velp {
namespace {

constexpr off_t kRecord = static_cast<off_t>(kJournalRecordSize);
// Records read at once when a journal is searched back from its end.
constexpr long kSearchBlock = 64;

using H = JournalHeader;
using R = JournalRecord;

// The file name after the last separator of a DOS or Linux name.
size_t NameStart(std::string_view path) {
  const size_t sep = path.find_last_of("\\/");
  return sep == std::string_view::npos ? 0 : sep + 1;
}

std::string FileNameOf(const std::string& path) { return path.substr(NameStart(path)); }

// Opens the file at `path` for reading and writing, made when `create` says so and it is
// missing, wherever a link within the site leads and never through one out of it (Error 75,
// as for every file of the site written). `*made` is then the file made, where a link leads
// (its folder's entry is new), else "". -1 when there is none and none is made. Throws Error.
int OpenSiteFile(const std::string& path, bool create, std::string* made = nullptr) {
  const std::string target = SiteWriteTarget(path);
  constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NONBLOCK;
  int fd = open(path.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT && create) {
    fd = open(target.c_str(), kFlags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0 && made != nullptr) *made = target;
    if (fd < 0 && errno == EEXIST) fd = open(path.c_str(), kFlags);
  }
  if (fd < 0 && errno == ENOENT && !create) return -1;
  if (fd < 0) ThrowErrno(errno, path);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    throw Error(kErrAccess, path + " (not a regular file)");
  }
  if (!IsFileAt(fd, target)) {
    close(fd);
    throw Error(kErrAccess, path + " (replaced while it was opened)");
  }
  return fd;
}

// The whole-file write lock on `fd`, or Error 70 at once while another open holds it.
void LockOrThrow(int fd, const std::string& path) {
  struct flock lk;
  std::memset(&lk, 0, sizeof lk);
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &lk) == 0) return;
  const int e = errno;
  if (e == EAGAIN || e == EACCES) throw Error(kErrFileHeld, path);
  ThrowErrno(e, path);
}

void Unlock(int fd) {
  struct flock lk;
  std::memset(&lk, 0, sizeof lk);
  lk.l_type = F_UNLCK;
  lk.l_whence = SEEK_SET;
  (void)fcntl(fd, F_OFD_SETLK, &lk);
}

// The lock as LockOrThrow takes it, tried again every `pause` while another open holds it until
// `give_up` (then Error 70).
void LockWaiting(int fd, const std::string& path, std::chrono::steady_clock::time_point give_up,
                 std::chrono::milliseconds pause) {
  for (;;) {
    try {
      LockOrThrow(fd, path);
      return;
    } catch (const Error& e) {
      if (e.number() != kErrFileHeld || std::chrono::steady_clock::now() >= give_up) throw;
    }
    std::this_thread::sleep_for(pause);
  }
}

// Unlocks on every path out of an append.
class LockHeld {
 public:
  LockHeld(int fd, const std::string& path) : fd_(fd) { LockOrThrow(fd, path); }
  ~LockHeld() { Unlock(fd_); }
  LockHeld(const LockHeld&) = delete;
  LockHeld& operator=(const LockHeld&) = delete;

 private:
  int fd_;
};

off_t SizeOf(int fd, const std::string& path) {
  struct stat st;
  if (fstat(fd, &st) != 0) ThrowErrno(errno, path);
  return st.st_size;
}

void ReadAt(int fd, const std::string& path, off_t at, std::span<uint8_t> out) {
  size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = pread(fd, out.data() + got, out.size() - got, at + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(errno, path);
    if (n == 0) throw Error(kErrPastEnd, path);
    got += static_cast<size_t>(n);
  }
}

// Writes `bytes` at `at`, room reserved first; on any failure the file is cut back to `length`
// (its length before) and Error thrown. With `sync`, on disk before it returns.
void WriteAt(int fd, const std::string& path, off_t at, std::span<const uint8_t> bytes,
             off_t length, bool sync) {
  auto fail = [&](int e) {
    (void)!ftruncate(fd, length);
    ThrowErrno(e, path);
  };
  if (fallocate(fd, FALLOC_FL_KEEP_SIZE, at, static_cast<off_t>(bytes.size())) != 0 &&
      (errno == ENOSPC || errno == EDQUOT)) {
    fail(errno);
  }
  KillPoint();
  size_t put = 0;
  while (put < bytes.size()) {
    const ssize_t n =
        pwrite(fd, bytes.data() + put, bytes.size() - put, at + static_cast<off_t>(put));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    if (n == 0) fail(ENOSPC);
    put += static_cast<size_t>(n);
  }
  if (!sync) return;
  KillPoint();
  if (fdatasync(fd) != 0) fail(errno);
}

// What the end of a journal holds: its header and its last whole record.
struct Tail {
  off_t size = 0;
  long whole = 0;        // whole records, the header included
  long torn = 0;         // bytes past them
  H header;              // when whole >= 1
  R last;                // the last whole record (the header's bytes when it is alone)
  std::string unusable;  // why nothing can be appended, or ""
};

Tail ReadTail(int fd, const std::string& path) {
  Tail t;
  t.size = SizeOf(fd, path);
  t.whole = static_cast<long>(t.size / kRecord);
  t.torn = static_cast<long>(t.size % kRecord);
  const std::string name = FileNameOf(path);
  if (t.whole < 1) {
    t.unusable = name + ": no whole header record; nothing written to it";
    return t;
  }
  ReadAt(fd, path, 0, t.header.span());
  ReadAt(fd, path, (t.whole - 1) * kRecord, t.last.span());
  if (t.header.Text(H::kMagic) != H::kMagicText) {
    t.unusable = name + ": not a journal (its first record is no journal header)";
  } else if (t.header.Unsigned(H::kVersion) != kJournalVersion ||
             t.header.Unsigned(H::kRecordSize) != kJournalRecordSize) {
    t.unusable = name + ": journal version " + std::to_string(t.header.Unsigned(H::kVersion)) +
                 " of " + std::to_string(t.header.Unsigned(H::kRecordSize)) +
                 "-byte records, not one this program writes; nothing written to it";
  }
  return t;
}

uint32_t LastSequenceOf(const Tail& t) {
  return t.whole < 2 ? 0 : static_cast<uint32_t>(t.last.Unsigned(R::kSequence));
}

// Moves the torn bytes at the end of the journal (`whole` records, then `torn` bytes) to the
// .torn file beside it and cuts the journal back to its whole records, each on disk in turn.
// A stop between the two finds the bytes already at the end of the .torn file and does not
// write them there again.
void MoveTornTail(int fd, const std::string& path, long whole, long torn) {
  std::vector<uint8_t> bytes(static_cast<size_t>(torn));
  const off_t cut = whole * kRecord;
  ReadAt(fd, path, cut, bytes);
  const std::string torn_path = TornJournalPath(path);
  std::string made;
  const int tfd = OpenSiteFile(torn_path, true, &made);
  try {
    const off_t kept = SizeOf(tfd, torn_path);
    bool there = false;
    if (kept >= torn) {
      std::vector<uint8_t> end(bytes.size());
      ReadAt(tfd, torn_path, kept - torn, end);
      there = end == bytes;
    }
    if (!there) WriteAt(tfd, torn_path, kept, bytes, kept, true);
  } catch (...) {
    close(tfd);
    throw;
  }
  close(tfd);
  if (!made.empty()) SyncDirectory(DirectoryOf(made));
  KillPoint();
  if (ftruncate(fd, cut) != 0) ThrowErrno(errno, path);
  KillPoint();
  if (fdatasync(fd) != 0) ThrowErrno(errno, path);
}

// The parts of step `id` the journal holds among its records after sequence `after`, searched
// back from its last whole record.
std::vector<bool> PartsHeld(int fd, const std::string& path, const Tail& t, uint64_t id,
                            uint32_t after, size_t parts) {
  std::vector<bool> held(parts, false);
  // Record n of the file holds sequence number n - 1 in a journal that is whole.
  const long first = std::max<long>(2, static_cast<long>(after) + 2);
  std::vector<uint8_t> block;
  for (long end = t.whole; end >= first;) {
    const long from = std::max(first, end - kSearchBlock + 1);
    block.resize(static_cast<size_t>(end - from + 1) * kJournalRecordSize);
    ReadAt(fd, path, (from - 1) * kRecord, block);
    for (long n = end; n >= from; --n) {
      R r;
      std::copy_n(block.begin() + (n - from) * kRecord, kJournalRecordSize, r.bytes.begin());
      if (r.Unsigned(R::kStepId) != id) continue;
      const uint64_t part = r.Unsigned(R::kPart);
      if (part >= 1 && part <= parts) held[part - 1] = true;
    }
    if (std::all_of(held.begin(), held.end(), [](bool b) { return b; })) break;
    end = from - 1;
  }
  return held;
}

uint64_t FreshStepId() {
  uint64_t id = 0;
  if (getrandom(&id, sizeof id, 0) != static_cast<ssize_t>(sizeof id)) {
    // No random source: the time and the process make an id no other step shares in practice.
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    id = static_cast<uint64_t>(now) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(getpid());
  }
  return id == 0 ? 1 : id;
}

// The records `out` numbered from `sequence` and chained on from `chain`, as bytes.
std::vector<uint8_t> Chained(std::vector<R> out, uint32_t sequence, Sha256Digest chain) {
  std::vector<uint8_t> bytes;
  bytes.reserve(out.size() * kJournalRecordSize);
  for (R& r : out) {
    r.SetUnsigned(R::kSequence, sequence++);
    chain = ChainValue(chain, r.bytes);
    r.SetRaw(R::kChain, chain);
    bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
  }
  return bytes;
}

// A journal that only a stopped tape opening wrote: a header, kTapeOpened records, or less.
bool HoldsOnlyAnOpening(int fd, const std::string& path) {
  const off_t size = SizeOf(fd, path);
  if (size < kRecord) return true;
  if (size > 16 * kRecord) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size - size % kRecord));
  ReadAt(fd, path, 0, bytes);
  H header;
  std::copy_n(bytes.begin(), kJournalRecordSize, header.bytes.begin());
  if (header.Text(H::kMagic) != H::kMagicText) return false;
  for (size_t at = kJournalRecordSize; at < bytes.size(); at += kJournalRecordSize) {
    R r;
    std::copy_n(bytes.begin() + static_cast<long>(at), kJournalRecordSize, r.bytes.begin());
    if (r.Kind() != JournalKind::kTapeOpened) return false;
  }
  return true;
}

// What the header of a new journal links to.
struct Link {
  std::string name;  // the previous journal's file name, "" for none
  uint32_t sequence = 0;
  Sha256Digest chain{};
  long torn_bytes = 0;
  int fd = -1;  // the previous journal, locked
};

Link LinkTo(std::string_view previous_tape_dos_path) {
  Link link;
  if (previous_tape_dos_path.empty()) return link;
  std::string path;
  try {
    path = TranslatePath(JournalName(previous_tape_dos_path));
  } catch (const Error&) {
    return link;  // its folder is gone: no journal to link to
  }
  link.fd = OpenSiteFile(path, false);
  if (link.fd < 0) return link;
  link.name = FileNameOf(path);
  try {
    LockOrThrow(link.fd, path);
    const Tail t = ReadTail(link.fd, path);
    if (t.unusable.empty()) {
      if (t.torn != 0) {
        MoveTornTail(link.fd, path, t.whole, t.torn);
        link.torn_bytes = t.torn;
      }
      link.sequence = LastSequenceOf(t);
      link.chain = StoredChain(t.last.bytes);
    }
  } catch (...) {
    close(link.fd);
    throw;
  }
  return link;
}

}  // namespace

std::string JournalName(std::string_view tape_dos_path) {
  const size_t start = NameStart(tape_dos_path);
  const size_t dot = tape_dos_path.find_last_of('.');
  std::string name(tape_dos_path);
  if (dot != std::string_view::npos && dot > start &&
      !EqualsIgnoringCase(tape_dos_path.substr(dot), ".JNL")) {
    name.erase(dot);
  }
  return name + ".JNL";
}

std::string JournalPath(std::string_view tape_dos_path) {
  try {
    return TranslatePath(JournalName(tape_dos_path));
  } catch (const Error&) {
    return JournalName(tape_dos_path);
  }
}

std::string TornJournalPath(const std::string& journal_path) { return journal_path + ".torn"; }

JournalRecord JournalEntry::Record(std::string_view station, const LocalTime& now) const {
  R r;
  r.SetUnsigned(R::kKind, static_cast<uint16_t>(kind_));
  auto unsigned_field = [&](Field f, int64_t v) {
    if (v < 0) throw Error(kErrOverflow, "journal field");
    r.SetUnsigned(f, static_cast<uint64_t>(v));
  };
  unsigned_field(R::kDetail, detail_);
  r.SetText(R::kTime, JournalTime(now));
  r.SetText(R::kStation, station);
  unsigned_field(R::kOperator, operator_);
  r.SetSigned(R::kCheck, check_);
  r.SetSigned(R::kTable, table_);
  unsigned_field(R::kSubject, subject_);
  r.SetSigned(R::kQuantity, quantity_);
  r.SetSigned(R::kNewQuantity, new_quantity_);
  r.SetSigned(R::kAmount, amount_);
  r.SetSigned(R::kTendered, tendered_);
  r.SetSigned(R::kTip, tip_);
  r.SetSigned(R::kChange, change_);
  r.SetText(R::kText, text_);
  return r;
}

JournalStep::JournalStep(std::span<const JournalEntry> entries, std::string_view station,
                         const LocalTime& now)
    : id_(FreshStepId()) {
  if (entries.empty() || entries.size() > 0xffff) {
    throw std::invalid_argument("a journal step of " + std::to_string(entries.size()) + " records");
  }
  records_.reserve(entries.size());
  for (const JournalEntry& e : entries) {
    R r = e.Record(station, now);
    r.SetUnsigned(R::kStepId, id_);
    r.SetUnsigned(R::kPart, records_.size() + 1);
    r.SetUnsigned(R::kParts, entries.size());
    records_.push_back(r);
  }
}

std::vector<uint8_t> JournalStep::Bytes() const {
  std::vector<uint8_t> bytes;
  bytes.reserve(records_.size() * kJournalRecordSize);
  for (const R& r : records_) bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
  return bytes;
}

std::optional<JournalStep> JournalStep::FromBytes(std::span<const uint8_t> bytes) {
  if (bytes.empty() || bytes.size() % kJournalRecordSize != 0) return std::nullopt;
  const size_t n = bytes.size() / kJournalRecordSize;
  if (n > 0xffff) return std::nullopt;
  JournalStep step;
  for (size_t i = 0; i < n; ++i) {
    R r;
    std::copy_n(bytes.begin() + static_cast<long>(i * kJournalRecordSize), kJournalRecordSize,
                r.bytes.begin());
    if (i == 0) step.id_ = r.Unsigned(R::kStepId);
    if (step.id_ == 0 || r.Unsigned(R::kStepId) != step.id_ || r.Unsigned(R::kPart) != i + 1 ||
        r.Unsigned(R::kParts) != n || !r.Kind()) {
      return std::nullopt;
    }
    step.records_.push_back(r);
  }
  return step;
}

std::optional<Journal> Journal::Open(std::string_view tape_dos_path) {
  const std::string path = TranslatePath(JournalName(tape_dos_path));
  const int fd = OpenSiteFile(path, false);
  if (fd < 0) return std::nullopt;
  return Journal(fd, path);
}

Journal::Created Journal::Create(std::string_view tape_dos_path,
                                 std::string_view previous_tape_dos_path, std::string_view station,
                                 const LocalTime& now, std::span<const JournalEntry> first,
                                 DirectorySync directory) {
  Link link = LinkTo(previous_tape_dos_path);
  PreviousHold hold(link.fd);
  const std::string path = TranslatePath(JournalName(tape_dos_path));
  std::string made;
  const int fd = OpenSiteFile(path, true, &made);
  const bool created = !made.empty();
  Journal journal(fd, path);
  {
    LockHeld lock(fd, path);
    if (!created && !HoldsOnlyAnOpening(fd, path)) {
      throw Error(kErrAccess, path + " (a journal with records of its own is never written over)");
    }
    H header;
    header.SetText(H::kMagic, H::kMagicText);
    header.SetUnsigned(H::kVersion, kJournalVersion);
    header.SetUnsigned(H::kRecordSize, kJournalRecordSize);
    header.SetText(H::kCreated, JournalTime(now));
    header.SetText(H::kStation, station);
    header.SetText(H::kTapeName, FileNameOf(std::string(tape_dos_path)));
    header.SetText(H::kPreviousJournal, link.name);
    header.SetUnsigned(H::kPreviousSequence, link.sequence);
    header.SetRaw(H::kPreviousChain, link.chain);
    const Sha256Digest chain = ChainValue(link.chain, header.bytes);
    header.SetRaw(H::kChain, chain);
    std::vector<uint8_t> bytes(header.bytes.begin(), header.bytes.end());
    if (!first.empty()) {
      const JournalStep step(first, station, now);
      const std::vector<uint8_t> records = Chained(step.records(), 1, chain);
      bytes.insert(bytes.end(), records.begin(), records.end());
    }
    try {
      KillPoint();
      if (!created && ftruncate(fd, 0) != 0) ThrowErrno(errno, path);
      WriteAt(fd, path, 0, bytes, 0, true);
      if (created && directory == DirectorySync::kNow) {
        KillPoint();
        SyncDirectory(DirectoryOf(made));
      }
    } catch (...) {
      if (created) unlink(made.c_str());
      throw;
    }
  }
  return Created{std::move(journal), std::move(hold), link.name, link.torn_bytes};
}

JournalAppend Journal::Append(const JournalStep& step) {
  LockHeld lock(fd_, path_);
  return Write(step, false, 0);
}

JournalAppend Journal::AppendOnce(const JournalStep& step, uint32_t after) {
  LockHeld lock(fd_, path_);
  return Write(step, true, after);
}

JournalAppend Journal::Write(const JournalStep& step, bool once, uint32_t after) {
  JournalAppend done;
  done.path = path_;
  Tail t = ReadTail(fd_, path_);
  if (!t.unusable.empty()) {
    done.refused = t.unusable;
    return done;
  }
  if (t.torn != 0) {
    MoveTornTail(fd_, path_, t.whole, t.torn);
    done.torn_bytes = t.torn;
    t.size -= t.torn;
    t.torn = 0;
  }
  std::vector<R> out;
  if (once) {
    const std::vector<bool> held =
        PartsHeld(fd_, path_, t, step.id(), after, step.records().size());
    for (size_t i = 0; i < held.size(); ++i) {
      if (!held[i]) out.push_back(step.records()[i]);
    }
    if (out.empty()) {
      done.already = true;
      return done;
    }
  } else {
    out = step.records();
  }
  const uint32_t first = LastSequenceOf(t) + 1;
  const std::vector<uint8_t> bytes = Chained(std::move(out), first, StoredChain(t.last.bytes));
  WriteAt(fd_, path_, t.size, bytes, t.size, true);
  done.first = first;
  done.last = first + static_cast<uint32_t>(bytes.size() / kJournalRecordSize) - 1;
  return done;
}

uint32_t Journal::LastSequence() const {
  const Tail t = ReadTail(fd_, path_);
  return t.unusable.empty() ? LastSequenceOf(t) : 0;
}

Journal::Journal(Journal&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

Journal& Journal::operator=(Journal&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

Journal::~Journal() {
  if (fd_ >= 0) close(fd_);
}

Journal::PreviousHold::PreviousHold(PreviousHold&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

Journal::PreviousHold& Journal::PreviousHold::operator=(PreviousHold&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void Journal::PreviousHold::Release() {
  if (fd_ >= 0) close(fd_);  // the lock goes with the last descriptor of its open
  fd_ = -1;
}

std::optional<JournalAppend> AppendToCurrent(std::string_view tape_path, const JournalStep& step,
                                             int wait_ms) {
  auto current_tape = []() -> std::string {
    try {
      return Trim(ReadStatus().Text(StatusRecord::kTapeName));
    } catch (const Error& e) {
      if (e.number() == kErrFileNotFound || e.number() == kErrPastEnd) return "";
      throw;
    }
  };
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  std::string tape = current_tape();
  // A new tape opened while this waited is followed; a few times at most, as tapes open rarely.
  for (int turn = 0; turn < 8 && !tape.empty(); ++turn) {
    std::optional<Journal> journal = Journal::Open(std::string(tape_path) + tape);
    if (!journal) return std::nullopt;
    LockWaiting(journal->fd_, journal->path_, give_up, std::chrono::milliseconds(100));
    std::string now_current;
    try {
      now_current = current_tape();
    } catch (...) {
      Unlock(journal->fd_);
      throw;
    }
    if (now_current == tape) {
      try {
        JournalAppend done = journal->Write(step, false, 0);
        Unlock(journal->fd_);
        return done;
      } catch (...) {
        Unlock(journal->fd_);
        throw;
      }
    }
    Unlock(journal->fd_);
    tape = now_current;
  }
  return std::nullopt;
}

std::string ReadJournalBetweenAppends(const std::string& path, int wait_ms) {
  const int fd = OpenSiteFile(path, false);
  if (fd < 0) throw Error(kErrFileNotFound, path);
  std::string bytes;
  try {
    LockWaiting(fd, path, std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms),
                std::chrono::milliseconds(2));
    bytes.resize(static_cast<size_t>(SizeOf(fd, path)));
    ReadAt(fd, path, 0, std::span(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
  } catch (...) {
    close(fd);  // the lock goes with the file's last descriptor
    throw;
  }
  close(fd);
  return bytes;
}

}  // namespace velp
