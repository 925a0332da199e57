#include "shared/io/dospath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "shared/base/errors.h"
#include "shared/base/text.h"
#include "shared/io/site.h"

namespace velp {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `dir` spelled `name`: exact first, then the one entry equal ignoring case.
// Returns `name` unchanged when none matches; two or more that match ignoring case are error 64,
// naming them, since either could be the file meant.
std::string MatchEntry(const std::string& dir, const std::string& name) {
  std::string base = dir.empty() ? "." : dir;
  if (Exists(JoinPath(base, name))) return name;
  DIR* d = opendir(base.c_str());
  if (d == nullptr) return name;
  std::vector<std::string> found;
  while (dirent* e = readdir(d)) {
    if (EqualsIgnoringCase(e->d_name, name)) found.push_back(e->d_name);
  }
  closedir(d);
  if (found.size() <= 1) return found.empty() ? name : found[0];
  std::sort(found.begin(), found.end());
  std::string names;
  for (const std::string& f : found) names += (names.empty() ? "" : ", ") + f;
  throw Error(kErrBadFileName, (dir.empty() ? name : base + "/" + name) + " (" +
                                   std::to_string(found.size()) +
                                   " files match this name ignoring case: " + names + ")");
}

// The components of `rest` in order, separators of either kind dropped.
std::vector<std::string> Components(std::string_view rest) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : rest) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

}  // namespace

DriveMap DriveMap::FromEnvironment() {
  DriveMap map;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string var = std::string("VELP_DRIVE_") + letter;
    if (const char* dir = std::getenv(var.c_str())) map.Set(letter, dir);
  }
  return map;
}

void DriveMap::Set(char letter, std::string dir) {
  const int upper = std::toupper(static_cast<unsigned char>(letter));
  if (upper < 'A' || upper > 'Z') return;
  dirs_[static_cast<size_t>(upper - 'A')] = std::move(dir);
}

std::string DriveMap::Translate(std::string_view dos_path) const {
  std::string_view rest = dos_path;
  if (rest.empty()) throw Error(kErrBadFileName, "(empty file name)");

  // Directory the remainder is looked up in; "" is the current directory. Without a drive
  // letter a leading backslash names the root of drive C, the current drive, as on DOS; a
  // leading "/" names the Linux root, so a site may write Linux paths.
  std::string root;
  bool has_drive = false;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    const std::string& mapped = dirs_[static_cast<size_t>(drive - 'A')];
    if (!mapped.empty()) {
      root = mapped;
    } else if (drive != 'C') {
      throw Error(kErrPathNotFound, std::string(dos_path));
    }
    has_drive = true;
    rest.remove_prefix(2);
  }
  if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
    if (!has_drive) root = rest[0] == '/' ? "/" : dirs_['C' - 'A'];
    rest.remove_prefix(1);
  }

  const std::vector<std::string> parts = Components(rest);
  // The components below the root found so far; ".." takes one back, never the root itself.
  std::vector<std::string> below;
  auto path_of = [&] {
    std::string path = root;
    for (const std::string& name : below) path = JoinPath(path, name);
    return path;
  };
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part == ".") continue;
    if (part == "..") {
      if (!below.empty()) below.pop_back();
      continue;
    }
    const std::string dir = path_of();
    below.push_back(MatchEntry(dir, part));
    const bool last = i + 1 == parts.size();
    if (!last && !IsDirectory(path_of())) throw Error(kErrPathNotFound, std::string(dos_path));
  }
  const std::string path = path_of();
  return path.empty() ? std::string(".") : path;
}

std::vector<std::string> DriveMap::Directories() const {
  std::vector<std::string> dirs;
  for (const std::string& dir : dirs_) {
    if (!dir.empty()) dirs.push_back(dir);
  }
  return dirs;
}

std::string TranslatePath(std::string_view dos_path) {
  return CurrentSite().drives.Translate(dos_path);
}

}  // namespace velp
