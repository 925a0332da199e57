#include "shared/io/site_bounds.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "shared/base/errors.h"
#include "shared/base/text.h"
#include "shared/io/site.h"

namespace velp {
namespace {

// As many links in a row as the kernel follows before it gives ELOOP.
constexpr int kMaxLinks = 40;

// `path` made absolute from the current directory, with "." and ".." taken lexically: where
// the name says the file is, before any link is followed.
std::string Lexical(const std::string& path) {
  std::string whole = path;
  if (whole.empty() || whole[0] != '/') {
    char cwd[PATH_MAX];
    whole = (getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string()) + "/" + path;
  }
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= whole.size()) {
    size_t slash = whole.find('/', at);
    if (slash == std::string::npos) slash = whole.size();
    const std::string part = whole.substr(at, slash - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

// The real path of an existing `path`; "" when it cannot be resolved.
std::string Real(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return "";
  std::string out(real);
  std::free(real);
  return out;
}

// Where the file at `path` is, every link resolved; for a name not there (a link to no file
// included), the place a creation would make it: its directory's real path and its name.
std::string Locate(const std::string& path, int links) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    if (const std::string real = Real(path); !real.empty()) return real;
    const std::string dir = Real(DirectoryOf(path));
    if (dir.empty()) return Lexical(path);  // a directory on the way is missing: the open says so
    return JoinPath(dir, path.substr(path.rfind('/') + 1));
  }
  if (links >= kMaxLinks) ThrowErrno(ELOOP, path);
  char target[PATH_MAX];
  const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  if (n < 0) ThrowErrno(errno, path);
  std::string next(target, static_cast<size_t>(n));
  // A relative target is read from the link's own directory.
  if (next.empty() || next[0] != '/') next = JoinPath(DirectoryOf(path), next);
  return Locate(next, links + 1);
}

bool Within(const std::string& path, const std::string& dir) {
  if (dir == "/") return true;
  return path.compare(0, dir.size(), dir) == 0 &&
         (path.size() == dir.size() || path[dir.size()] == '/');
}

// The site's directories as it names them: the current directory, stat.dat's and the drives'.
std::vector<std::string> SiteDirectories() {
  const Site& site = CurrentSite();
  std::vector<std::string> dirs = {"."};
  if (!site.directory.empty()) dirs.push_back(site.directory);
  for (const std::string& dir : site.drives.Directories()) dirs.push_back(dir);
  return dirs;
}

}  // namespace

std::string SiteWriteTarget(const std::string& path) {
  const std::string target = Locate(path, 0);
  const std::string named = Lexical(path);
  bool named_inside = false;
  for (const std::string& dir : SiteDirectories()) {
    const std::string real = Real(dir);
    if (!real.empty() && Within(target, real)) return target;
    named_inside =
        named_inside || Within(named, Lexical(dir)) || (!real.empty() && Within(named, real));
  }
  if (!named_inside) return target;  // a Linux path the site named outside its directories
  throw Error(kErrAccess, path + " (a link out of the site, to " + target + ")");
}

bool InsideSite(const std::string& path) {
  const std::string target = Locate(path, 0);
  for (const std::string& dir : SiteDirectories()) {
    const std::string real = Real(dir);
    if (!real.empty() && Within(target, real)) return true;
  }
  return false;
}

bool IsFileAt(int fd, const std::string& target) {
  struct stat opened;
  struct stat there;
  return fstat(fd, &opened) == 0 && stat(target.c_str(), &there) == 0 &&
         opened.st_dev == there.st_dev && opened.st_ino == there.st_ino;
}

}  // namespace velp
