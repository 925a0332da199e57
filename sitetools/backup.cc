// The copy is planned as a list of roots (the site directory and the folders of other drives
// the site uses), walked file by file; each file's kind says how it is read. The files are
// written into a hidden directory beside DEST, each on disk before the rename that makes DEST.
#include "sitetools/backup.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "setup/parser.h"
#include "shared/base/errors.h"
#include "shared/base/text.h"
#include "shared/db/sqlite_copy.h"
#include "shared/io/dospath.h"
#include "shared/io/recordfile.h"
#include "shared/io/sync_close.h"
#include "shared/records/checkline_record.h"
#include "shared/records/journal.h"
#include "shared/records/journal_record.h"
#include "shared/records/status_file.h"
#include "shared/records/status_record.h"
#include "shared/records/table_record.h"
#include "shared/records/tape.h"

namespace velp::sitetools {
namespace {

namespace fs = std::filesystem;

// A folder copied into DEST: the site directory to DEST itself, another drive's folder to
// DEST/<drive letter>/<its path on that drive>.
struct Root {
  fs::path from;
  fs::path to;      // relative to DEST
  std::string dos;  // the DOS name of the folder, for the summary ("" for the site)
};

// How a file is read for its copy.
enum class Kind {
  kPlain,        // byte for byte
  kTape,         // up to its line end, without a lock
  kRecords,      // whole records under the file's lock: the table files, the tab files
  kJournal,      // whole records under its lock, of the size its header names
  kDatabase,     // a SQLite database, through SQLite's own backup
  kDatabaseLog,  // the log or journal beside a SQLite database: in the copy of the database
};

bool EndsWithIgnoringCase(const std::string& name, std::string_view end) {
  return name.size() >= end.size() &&
         EqualsIgnoringCase(std::string_view(name).substr(name.size() - end.size()), end);
}

bool Within(const fs::path& path, const fs::path& dir) {
  const fs::path rel = path.lexically_relative(dir);
  return !rel.empty() && *rel.begin() != "..";
}

// The whole file, read without a lock. Throws Error.
std::string ReadBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) ThrowErrno(errno, path);
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int saved = errno;
      ::close(fd);
      ThrowErrno(saved, path);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// The file opened for update, so holding its lock as its writers do; a lock another program
// holds is waited for up to kLockWait. Throws Error (70 once the wait is over).
RecordFile OpenLocked(const std::string& path, size_t record_size) {
  const auto give_up = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    try {
      return RecordFile::Open(path, record_size, {.write = true});
    } catch (const Error& e) {
      if (e.number() != kErrFileHeld || std::chrono::steady_clock::now() >= give_up) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The whole records of an open file, in one read.
std::string WholeRecords(const RecordFile& file) {
  std::error_code ec;
  const auto size = fs::file_size(file.path(), ec);
  if (ec) ThrowErrno(ec.value(), file.path());
  const size_t whole = static_cast<size_t>(size) / file.record_size();
  std::string bytes(whole * file.record_size(), '\0');
  const long read = file.ReadRecords(
      1, std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
  bytes.resize(static_cast<size_t>(read) * file.record_size());
  return bytes;
}

// Records of `path`, taken under its lock and released at once.
std::string LockedRecords(const std::string& path, size_t record_size) {
  RecordFile file = OpenLocked(path, record_size);
  std::string bytes = WholeRecords(file);
  file.Close();
  return bytes;
}

// The record size a journal's header names; a file without a journal's header is taken in
// records of today's size.
size_t JournalRecordSize(std::string_view bytes) {
  if (bytes.size() < kJournalRecordSize ||
      bytes.substr(JournalHeader::kMagic.offset, JournalHeader::kMagic.width) !=
          JournalHeader::kMagicText) {
    return kJournalRecordSize;
  }
  JournalHeader header;
  std::copy_n(bytes.begin(), kJournalRecordSize, header.bytes.begin());
  const size_t size = static_cast<uint16_t>(header.Int(JournalHeader::kRecordSize));
  return size == 0 ? kJournalRecordSize : size;
}

std::string LockedJournal(const std::string& path) {
  std::string bytes = ReadJournalBetweenAppends(
      path, static_cast<int>(std::chrono::milliseconds(kLockWait).count()));
  const size_t record = JournalRecordSize(bytes);
  bytes.resize(bytes.size() / record * record);
  return bytes;
}

// A tape's records up to its line end, then the unused records of a new tape to its length in
// whole records. It is read until two reads agree up to the line end, so a line written
// meanwhile is copied whole or left out. Throws Error.
std::string TapeRecords(const std::string& path, long* lines) {
  constexpr size_t kSize = CheckLineRecord::kSize;
  const CheckLineRecord unused = CheckLineRecord::Initial();
  const std::string_view unused_bytes(reinterpret_cast<const char*>(unused.bytes.data()), kSize);
  const auto line_end = [&](const std::string& bytes) {
    const size_t whole = bytes.size() / kSize;
    for (size_t r = 1; r < whole; ++r) {
      if (std::string_view(bytes).substr(r * kSize, kSize) == unused_bytes) return r;
    }
    return whole;
  };
  for (int tries = 0;; ++tries) {
    const std::string first = ReadBytes(path);
    const std::string second = ReadBytes(path);
    const size_t end = std::min(line_end(first), line_end(second));
    if (first.compare(0, end * kSize, second, 0, end * kSize) != 0 && tries < 20) continue;
    const size_t whole = std::max(first.size(), second.size()) / kSize;
    std::string bytes = second.substr(0, end * kSize);
    for (size_t r = end; r < whole; ++r) bytes.append(unused_bytes);
    *lines = static_cast<long>(end);
    return bytes;
  }
}

// Whether the file at `path` begins as a SQLite database does.
bool IsDatabase(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  char first[db::kSqliteMagic.size()];
  size_t got = 0;
  while (got < sizeof first) {
    const ssize_t n = ::read(fd, first + got, sizeof first - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return db::IsSqliteDatabase(std::string_view(first, got));
}

// The files SQLite keeps beside a database while it is written ("velp.db-wal", "velp.db-shm",
// "velp.db-journal"), whose transactions its backup reads from them.
bool IsDatabaseLog(const fs::path& path) {
  const std::string name = path.filename().string();
  for (std::string_view end : {"-wal", "-shm", "-journal"}) {
    if (name.size() > end.size() && name.ends_with(end)) {
      return IsDatabase(path.parent_path() / name.substr(0, name.size() - end.size()));
    }
  }
  return false;
}

Kind KindOf(const fs::path& path, const std::string& tape_suffix) {
  const std::string name = path.filename().string();
  if (EndsWithIgnoringCase(name, ".TAP") || EndsWithIgnoringCase(name, ".XXX") ||
      (!tape_suffix.empty() && EndsWithIgnoringCase(name, tape_suffix))) {
    return Kind::kTape;
  }
  if (EndsWithIgnoringCase(name, ".JNL")) return Kind::kJournal;
  if (EndsWithIgnoringCase(name, ".chk") || EqualsIgnoringCase(name, "tables.dat")) {
    return Kind::kRecords;
  }
  if (IsDatabaseLog(path)) return Kind::kDatabaseLog;
  if (IsDatabase(path)) return Kind::kDatabase;
  return Kind::kPlain;
}

size_t RecordSizeOf(const fs::path& path) {
  return EqualsIgnoringCase(path.filename().string(), "tables.dat") ? TableRecord::kSize
                                                                    : CheckLineRecord::kSize;
}

// The DOS folder `dos` as a root of the copy when it is a directory outside the site: DEST/X/
// and its path on drive X.
std::optional<Root> DriveRoot(const std::string& dos, const fs::path& site) {
  fs::path dir;
  try {
    dir = fs::absolute(TranslatePath(dos)).lexically_normal();
  } catch (const Error&) {
    return std::nullopt;  // no such drive or folder here
  }
  std::error_code ec;
  if (!fs::is_directory(dir, ec) || dir == site || Within(dir, site)) return std::nullopt;
  fs::path to(std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(dos[0])))));
  std::string rest = dos.substr(2);
  std::replace(rest.begin(), rest.end(), '\\', '/');
  to /= fs::path(rest).relative_path();
  return Root{dir, to.lexically_normal(), dos};
}

struct Plan {
  std::vector<Root> roots;
  std::optional<fs::path> current_tape;  // the Linux path of stat.dat's tape
  fs::path status;                       // stat.dat
  std::string tape_suffix;
};

struct Result {
  size_t files = 0;                   // files and folders written
  std::vector<std::string> skipped;   // links and special files, one line each
  std::vector<std::string> payments;  // redo records of stopped payments, one line each
  StatusRecord status;                // stat.dat as copied
  long current_lines = 0;
  size_t tapes = 0, locked = 0, journals = 0, databases = 0;
};

// Writes the copy into the folder `dir` as it is read, one file at a time, each on disk
// before the next; the folders get their modes and are synced once every file is in (a folder
// without write permission for its owner would refuse them).
class CopyWriter {
 public:
  explicit CopyWriter(fs::path dir) : dir_(std::move(dir)) {}

  void Folder(const fs::path& to, mode_t mode) {
    const fs::path path = dir_ / to;
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) ThrowErrno(ec.value(), path.string());
    folders_.emplace_back(path, mode);
  }

  // A file of `bytes`.
  void File(const fs::path& to, std::string_view bytes, mode_t mode) {
    const int fd = Create(to, mode);
    if (const int err = WriteSyncAndClose(fd, bytes, SyncKind::kAll)) {
      ThrowErrno(err, (dir_ / to).string());
    }
  }

  // A copy of the file `from` read as it is, in pieces, so a file of any size costs no more
  // memory than a piece.
  void Stream(const fs::path& to, const fs::path& from, mode_t mode) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) ThrowErrno(errno, from.string());
    int out = -1;
    try {
      out = Create(to, mode);
    } catch (...) {
      ::close(in);
      throw;
    }
    std::string piece(1 << 16, '\0');
    for (;;) {
      const ssize_t n = ::read(in, piece.data(), piece.size());
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) break;
      const int read_error = n < 0 ? errno : 0;
      const int write_error =
          n > 0 ? WriteAll(out, std::string_view(piece).substr(0, static_cast<size_t>(n))) : 0;
      if (read_error != 0 || write_error != 0) {
        ::close(in);
        ::close(out);
        if (read_error != 0) ThrowErrno(read_error, from.string());
        ThrowErrno(write_error, (dir_ / to).string());
      }
    }
    ::close(in);
    if (const int err = SyncAndClose(out, SyncKind::kAll)) ThrowErrno(err, (dir_ / to).string());
  }

  // A copy of the SQLite database `from`, made by SQLite itself, then put on disk.
  void Database(const fs::path& to, const fs::path& from, mode_t mode) {
    const fs::path path = dir_ / to;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) ThrowErrno(ec.value(), path.parent_path().string());
    db::CopySqliteDatabase(from.string(), path.string());
    if (::chmod(path.c_str(), mode & 07777) != 0) ThrowErrno(errno, path.string());
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) ThrowErrno(errno, path.string());
    if (const int err = SyncAndClose(fd, SyncKind::kAll)) ThrowErrno(err, path.string());
  }

  void Finish() {
    std::sort(folders_.begin(), folders_.end(), [](const auto& a, const auto& b) {
      return a.first.string().size() > b.first.string().size();
    });
    for (const auto& [path, mode] : folders_) SyncDirectory(path.string());
    for (const auto& [path, mode] : folders_) {
      if (::chmod(path.c_str(), mode & 07777) != 0) ThrowErrno(errno, path.string());
    }
  }

 private:
  int Create(const fs::path& to, mode_t mode) {
    const fs::path path = dir_ / to;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) ThrowErrno(ec.value(), path.parent_path().string());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) ThrowErrno(errno, path.string());
    if (::fchmod(fd, mode & 07777) != 0) {
      const int saved = errno;
      ::close(fd);
      ThrowErrno(saved, path.string());
    }
    return fd;
  }

  fs::path dir_;
  std::vector<std::pair<fs::path, mode_t>> folders_;
};

// The path of `from` in the copy, by the root it lies in.
fs::path InCopy(const Root& root, const fs::path& from) {
  return root.to / from.lexically_relative(root.from);
}

std::optional<std::pair<const Root*, fs::path>> RootOf(const Plan& plan, const fs::path& path) {
  for (const Root& root : plan.roots) {
    if (Within(path, root.from)) return std::pair(&root, InCopy(root, path));
  }
  return std::nullopt;
}

StatusRecord StatusOf(const std::string& bytes, const std::string& path) {
  if (bytes.size() < StatusRecord::kSize) throw Error(kErrPastEnd, path);
  StatusRecord status;
  std::copy(bytes.begin(), bytes.begin() + StatusRecord::kSize, status.bytes.begin());
  return status;
}

mode_t ModeOf(const fs::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
}

// One copy of the whole site, written into `writer` as it is read.
Result CopyOnce(const Plan& plan, CopyWriter& writer) {
  Result result;
  std::set<fs::path> done;
  for (const Root& root : plan.roots) {
    writer.Folder(root.to, ModeOf(root.from));
    ++result.files;
  }
  // stat.dat first, and the current tape while stat.dat is held: every line a station writes
  // to its tape it writes holding stat.dat, so the tape is copied between two lines.
  {
    RecordFile stat = OpenLocked(plan.status.string(), StatusRecord::kSize);
    const std::string bytes = WholeRecords(stat);
    result.status = StatusOf(bytes, stat.path());
    const auto place = RootOf(plan, plan.status);
    writer.File(place ? place->second : fs::path(kStatusFileName), bytes, ModeOf(plan.status));
    ++result.files;
    done.insert(plan.status);
    if (plan.current_tape) {
      const auto tape_place = RootOf(plan, *plan.current_tape);
      std::error_code ec;
      if (tape_place && fs::is_regular_file(*plan.current_tape, ec)) {
        writer.File(tape_place->second,
                    TapeRecords(plan.current_tape->string(), &result.current_lines),
                    ModeOf(*plan.current_tape));
        ++result.files;
        done.insert(*plan.current_tape);
        ++result.tapes;
      }
    }
    stat.Close();
  }
  for (const Root& root : plan.roots) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root.from, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      const fs::path path = it->path();
      const fs::file_status status = it->symlink_status();
      const fs::path to = InCopy(root, path);
      if (fs::is_symlink(status)) {
        result.skipped.push_back(path.string() + ": a symbolic link, not copied");
        continue;
      }
      if (fs::is_directory(status)) {
        writer.Folder(to, ModeOf(path));
        ++result.files;
        continue;
      }
      if (!fs::is_regular_file(status)) {
        result.skipped.push_back(path.string() + ": no regular file, not copied");
        continue;
      }
      if (done.count(path)) continue;
      const Kind kind = KindOf(path, plan.tape_suffix);
      if (kind == Kind::kDatabaseLog) continue;
      if (EndsWithIgnoringCase(path.filename().string(), ".chk.pay")) {
        result.payments.push_back(
            path.string() +
            ": a payment stopped part-way; a station completes it into the files of the site "
            "the copy is restored to (a record an older station left names this site's files "
            "by their full paths: restore that copy here, or start a station so it completes "
            "the payment and back up again)");
      }
      ++result.files;
      switch (kind) {
        case Kind::kPlain: writer.Stream(to, path, ModeOf(path)); break;
        case Kind::kTape: {
          long lines = 0;
          writer.File(to, TapeRecords(path.string(), &lines), ModeOf(path));
          ++result.tapes;
          break;
        }
        case Kind::kRecords:
          writer.File(to, LockedRecords(path.string(), RecordSizeOf(path)), ModeOf(path));
          ++result.locked;
          break;
        case Kind::kJournal:
          writer.File(to, LockedJournal(path.string()), ModeOf(path));
          ++result.journals;
          break;
        case Kind::kDatabase:
          writer.Database(to, path, ModeOf(path));
          ++result.databases;
          break;
        case Kind::kDatabaseLog: break;
      }
    }
    if (ec) ThrowErrno(ec.value(), root.from.string());
  }
  return result;
}

std::string Count(size_t n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

int Refuse(const std::string& where, const std::string& why) {
  std::cerr << "velpsite: " << where << ": " << why << "\n";
  return 1;
}

}  // namespace

int RunBackup(const Args& args) {
  if (args.size() != 1 || args[0].starts_with("--")) {
    std::cerr << "usage: velpsite backup DEST\n";
    return 2;
  }
  std::error_code ec;
  const fs::path site = fs::current_path().lexically_normal();
  const fs::path dest = fs::absolute(args[0]).lexically_normal();
  const bool exists = fs::exists(fs::symlink_status(dest, ec));
  if (exists && (!fs::is_directory(dest, ec) || !fs::is_empty(dest, ec))) {
    return Refuse(args[0], "exists and is not an empty directory; a backup needs a new one");
  }

  Plan plan;
  plan.roots.push_back({site, "", ""});
  plan.status = fs::absolute(StatusFilePath()).lexically_normal();
  const setup::ParseResult setup = setup::ParseSetupFile();
  std::string tape_path = "C:\\TAPES\\";
  if (!setup.failure) {
    tape_path = setup.block.tape_path;
    plan.tape_suffix = setup.block.tape_suffix;
  }
  if (tape_path.size() >= 3 && tape_path[1] == ':') {
    if (auto root = DriveRoot(tape_path, site)) plan.roots.push_back(*root);
  }
  if (auto root = DriveRoot("G:\\PROD\\", site)) plan.roots.push_back(*root);
  for (const Root& root : plan.roots) {
    if (dest == root.from || Within(dest, root.from)) {
      return Refuse(args[0], "lies in " + root.from.string() + ", which it would copy");
    }
  }
  // stat.dat's tape, found in the Tape Path as the station finds it.
  try {
    const StatusRecord status = ReadStatus();
    std::string name = status.Text(StatusRecord::kTapeName);
    name.erase(name.find_last_not_of(std::string(" \0", 2)) + 1);
    if (!name.empty()) {
      plan.current_tape = fs::absolute(TranslatePath(tape_path + name)).lexically_normal();
    }
  } catch (const Error& e) {
    if (e.number() == kErrFileNotFound) {
      return Refuse(plan.status.string(), "not found; run the backup in the site directory");
    }
    throw;
  }

  const fs::path parent = dest.parent_path();
  for (int tries = 1;; ++tries) {
    std::string work = (parent / ".velpsite-backup-XXXXXX").string();
    if (::mkdtemp(work.data()) == nullptr) ThrowErrno(errno, parent.string(), true);
    try {
      CopyWriter writer(work);
      const Result copy = CopyOnce(plan, writer);
      // A check closed or a tab paid while the copy was made may have moved lines from a tab
      // to the tape between the two copies: then the copy is made again.
      const StatusRecord after =
          StatusOf(LockedRecords(plan.status.string(), StatusRecord::kSize), plan.status.string());
      if (after.Text(StatusRecord::kTapeName) != copy.status.Text(StatusRecord::kTapeName) ||
          after.Int(StatusRecord::kCheckNumber) != copy.status.Int(StatusRecord::kCheckNumber)) {
        fs::remove_all(work, ec);
        if (tries == kBackupTries) {
          return Refuse("backup", "a check was closed during each of " +
                                      std::to_string(kBackupTries) +
                                      " copies; no copy made, try again at a quieter moment");
        }
        continue;
      }
      writer.Finish();
      if (::rename(work.c_str(), dest.c_str()) != 0) ThrowErrno(errno, args[0], true);
      SyncDirectory(parent.string());
      for (const std::string& line : copy.skipped) std::cerr << "velpsite: " << line << "\n";
      for (const std::string& line : copy.payments) std::cerr << "velpsite: " << line << "\n";
      std::cout << "Copied the site " << site.string() << " to " << args[0] << ": "
                << Count(copy.files, "file or folder", "files and folders") << "; "
                << Count(copy.tapes, "tape", "tapes");
      if (plan.current_tape) {
        std::cout << " (the current one, " << plan.current_tape->filename().string()
                  << ", up to record " << copy.current_lines << ")";
      }
      std::cout << "; " << Count(copy.locked, "table or tab file", "table and tab files");
      if (copy.journals > 0) std::cout << "; " << Count(copy.journals, "journal", "journals");
      if (copy.databases > 0) {
        std::cout << "; " << Count(copy.databases, "SQLite database", "SQLite databases");
      }
      std::cout << ".\n";
      for (const Root& root : plan.roots) {
        if (root.dos.empty()) continue;
        std::cout << "  " << root.dos << " (" << root.from.string() << ") is in "
                  << (fs::path(args[0]) / root.to).string() << "; map drive " << root.dos[0]
                  << " to " << (fs::path(args[0]) / root.to.begin()->string()).string()
                  << " to use the copy.\n";
      }
      return 0;
    } catch (...) {
      fs::remove_all(work, ec);
      throw;
    }
  }
}

}  // namespace velp::sitetools
