// Every file of a run goes through ".velpsite-XXXXXX" beside its target. A run holds a lock on
// each target directory (flock on the directory itself, so no lock file is left) for its whole
// write, so a leftover it finds there belongs to a run that was killed: a commit file is
// completed, anything else of that name removed.
#include "sitetools/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "shared/base/errors.h"
#include "shared/base/kill_point.h"
#include "shared/base/text.h"
#include "shared/io/dospath.h"
#include "shared/io/file_shape.h"
#include "shared/io/sync_close.h"

namespace velp::sitetools {
namespace {

constexpr char kTempPrefix[] = ".velpsite-";
constexpr char kCommitName[] = ".velpsite-commit";

std::string Absolute(const std::string& path) {
  return std::filesystem::absolute(path).lexically_normal().string();
}

mode_t CurrentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

void SyncDir(const std::string& dir) {
  KillPoint();
  SyncDirectory(dir);
}

// Holds an exclusive lock on each directory for the life of the object.
class DirLocks {
 public:
  explicit DirLocks(const std::vector<std::string>& dirs) {
    for (const std::string& d : dirs) {
      int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) ThrowErrno(errno, d, true);
      fds_.push_back(fd);
      while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) ThrowErrno(errno, d);
      }
    }
  }
  ~DirLocks() {
    for (int fd : fds_) ::close(fd);
  }
  DirLocks(const DirLocks&) = delete;
  DirLocks& operator=(const DirLocks&) = delete;

 private:
  std::vector<int> fds_;
};

// A fresh temporary name in `dir`, made as an empty file; returns its descriptor.
int MakeTemp(const std::string& dir, std::string* name, const std::string& target) {
  KillPoint();
  *name = dir + "/" + kTempPrefix + "XXXXXX";
  int fd = ::mkostemp(name->data(), O_CLOEXEC);
  if (fd < 0) ThrowErrno(errno, target, true);
  return fd;
}

// Whether `path` names an entry directly in `dir` (both as WriteFiles writes them: absolute
// and normalized), and a temporary file of ours when `temporary`.
bool DirectlyIn(const std::string& dir, const std::string& path, bool temporary) {
  const std::filesystem::path p(path);
  const std::string name = p.filename().string();
  if (p.parent_path().string() != dir || name.empty() || name == "." || name == "..") {
    return false;
  }
  return !temporary || (name.starts_with(kTempPrefix) && name != kCommitName);
}

// Completes the renames a commit file left in `dir` lists ("temporary\0target\0" pairs). A
// commit file names only files of its own directory: one that names any other, or is not made
// of whole pairs, was not written by a run here and is refused and left as it is, with the
// files it names.
void CompleteCommit(const std::string& dir) {
  const std::string commit = dir + "/" + kCommitName;
  std::string text;
  try {
    text = ReadWholeFile(commit, kMaxTextFileBytes);
  } catch (const Error& e) {
    if (e.number() == kErrFileNotFound) return;
    throw;
  }
  std::vector<std::string> parts;
  size_t at = 0;
  for (size_t nul; (nul = text.find('\0', at)) != std::string::npos; at = nul + 1) {
    parts.push_back(text.substr(at, nul - at));
  }
  auto refuse = [&](const std::string& why) {
    throw FileShapeError(commit + ": " + why + "; it is left as it is: remove it once checked");
  };
  if (at != text.size() || parts.size() % 2 != 0) refuse("not a list of renames");
  for (size_t i = 0; i < parts.size(); i += 2) {
    if (!DirectlyIn(dir, parts[i], true)) refuse("names " + parts[i] + ", no file of its run");
    if (!DirectlyIn(dir, parts[i + 1], false)) {
      refuse("names " + parts[i + 1] + ", which is not in " + dir);
    }
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    struct stat st;
    if (::lstat(parts[i].c_str(), &st) != 0) continue;  // renamed before the run was killed
    if (::rename(parts[i].c_str(), parts[i + 1].c_str()) != 0) ThrowErrno(errno, parts[i + 1]);
    SyncDir(dir);
  }
  if (::unlink(commit.c_str()) != 0 && errno != ENOENT) ThrowErrno(errno, commit);
  SyncDir(dir);
}

void RemoveLeftovers(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    if (std::string(e->d_name).starts_with(kTempPrefix)) names.push_back(e->d_name);
  }
  ::closedir(d);
  for (const std::string& n : names) ::unlink((dir + "/" + n).c_str());
}

}  // namespace

void WriteFiles(const std::vector<OutputFile>& files) {
  if (files.empty()) return;
  std::vector<std::string> targets;
  std::vector<std::string> dirs;
  for (const OutputFile& f : files) {
    targets.push_back(Absolute(f.path));
    dirs.push_back(DirectoryOf(targets.back()));
  }
  std::vector<std::string> locked = dirs;
  std::sort(locked.begin(), locked.end());
  locked.erase(std::unique(locked.begin(), locked.end()), locked.end());
  DirLocks locks(locked);
  for (const std::string& d : locked) CompleteCommit(d);
  for (const std::string& d : locked) RemoveLeftovers(d);

  for (size_t i = 0; i < files.size(); ++i) {
    struct stat st;
    if (::stat(targets[i].c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      throw Error(kErrAccess, files[i].path);
    }
  }

  const mode_t mask = CurrentUmask();
  std::vector<std::string> temps;
  std::vector<std::string> backups(files.size());
  std::vector<std::string> commits;
  auto discard = [&] {
    for (const std::string& t : temps) ::unlink(t.c_str());
    for (const std::string& b : backups) {
      if (!b.empty()) ::unlink(b.c_str());
    }
    for (const std::string& c : commits) ::unlink(c.c_str());
  };
  try {
    for (size_t i = 0; i < files.size(); ++i) {
      const OutputFile& f = files[i];
      std::string tmp;
      int fd = MakeTemp(dirs[i], &tmp, f.path);
      temps.push_back(tmp);
      struct stat st;
      const bool exists = ::stat(targets[i].c_str(), &st) == 0;
      mode_t mode = f.force_mode ? f.new_mode
                    : exists     ? (st.st_mode & 07777)
                                 : (f.new_mode & ~mask);
      if (::fchmod(fd, mode) != 0) {
        const int e = errno;
        ::close(fd);
        ThrowErrno(e, f.path);
      }
      KillPoint();
      // fsync, not fdatasync: the mode set above must reach the disk with the contents.
      if (const int e = WriteSyncAndClose(fd, f.contents, SyncKind::kAll); e != 0) {
        ThrowErrno(e, f.path);
      }
      // The old file stays reachable under a name of its own until every rename is done.
      if (exists) {
        int bfd = MakeTemp(dirs[i], &backups[i], f.path);
        ::close(bfd);
        ::unlink(backups[i].c_str());
        KillPoint();
        if (::link(targets[i].c_str(), backups[i].c_str()) != 0) ThrowErrno(errno, f.path);
      }
    }
    for (const std::string& d : locked) SyncDir(d);
    // Each directory gets a commit file listing the renames into it, so that the next run
    // there completes them and no commit file names a file elsewhere.
    if (files.size() > 1) {
      for (const std::string& d : locked) {
        std::string list;
        for (size_t i = 0; i < files.size(); ++i) {
          if (dirs[i] == d) list += temps[i] + '\0' + targets[i] + '\0';
        }
        std::string tmp;
        int fd = MakeTemp(d, &tmp, kCommitName);
        temps.push_back(tmp);
        if (const int e = WriteSyncAndClose(fd, list, SyncKind::kAll); e != 0) ThrowErrno(e, tmp);
        commits.push_back(d + "/" + kCommitName);
        KillPoint();
        if (::rename(tmp.c_str(), commits.back().c_str()) != 0) {
          const int e = errno;
          commits.pop_back();
          ThrowErrno(e, d + "/" + kCommitName);
        }
        temps.pop_back();
        SyncDir(d);
      }
    }
    for (size_t i = 0; i < files.size(); ++i) {
      KillPoint();
      if (::rename(temps[i].c_str(), targets[i].c_str()) == 0) continue;
      const int e = errno;
      // Put back the targets already replaced, so none has changed.
      for (size_t j = 0; j < i; ++j) {
        if (!backups[j].empty()) {
          ::rename(backups[j].c_str(), targets[j].c_str());
        } else {
          ::unlink(targets[j].c_str());
        }
      }
      ThrowErrno(e, files[i].path);
    }
    for (const std::string& d : locked) SyncDir(d);
    while (!commits.empty()) {
      KillPoint();
      ::unlink(commits.back().c_str());
      SyncDir(DirectoryOf(commits.back()));
      commits.pop_back();
    }
    temps.clear();
    for (std::string& b : backups) {
      if (b.empty()) continue;
      KillPoint();
      ::unlink(b.c_str());
      b.clear();
    }
  } catch (...) {
    discard();
    throw;
  }
}

std::string PathInDir(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == ".") return TranslatePath(name);
  std::string d = dir;
  if (d.back() != '/') d += '/';
  return TranslatePath(d + name);
}

}  // namespace velp::sitetools
