#include "shared/io/dospath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "shared/base/errors.h"

namespace velp {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `dir` spelled `name`: exact first, then the one entry equal ignoring case.
// Returns `name` unchanged when none (or more than one) matches.
std::string MatchEntry(const std::string& dir, const std::string& name) {
  std::string base = dir.empty() ? "." : dir;
  if (Exists(base + "/" + name)) return name;
  DIR* d = opendir(base.c_str());
  if (d == nullptr) return name;
  std::string found;
  int matches = 0;
  while (dirent* e = readdir(d)) {
    if (SameIgnoringCase(e->d_name, name)) {
      found = e->d_name;
      ++matches;
    }
  }
  closedir(d);
  return matches == 1 ? found : name;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace

std::string TranslatePath(std::string_view dos_path) {
  std::string_view rest = dos_path;
  if (rest.empty()) throw Error(kErrBadFileName, "(empty file name)");

  // Directory the remainder is looked up in; "" is the current directory. Without a drive
  // letter a leading separator names the Linux root, so a site may write Linux paths.
  std::string root;
  bool has_drive = false;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    std::string var = std::string("VELP_DRIVE_") + drive;
    const char* mapped = std::getenv(var.c_str());
    if (mapped != nullptr && *mapped != '\0') {
      root = mapped;
    } else if (drive != 'C') {
      throw Error(kErrPathNotFound, std::string(dos_path));
    }
    has_drive = true;
    rest.remove_prefix(2);
  }
  if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
    if (!has_drive) root = "/";
    rest.remove_prefix(1);
  }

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
  if (parts.empty()) return root.empty() ? std::string(".") : root;

  std::string path = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part == "." || part == "..") {
      path = Join(path, part);
      continue;
    }
    std::string name = MatchEntry(path, part);
    path = Join(path, name);
    bool last = i + 1 == parts.size();
    if (!last && !IsDirectory(path)) throw Error(kErrPathNotFound, std::string(dos_path));
  }
  return path;
}

}  // namespace velp
