// Program lookup by DOS name, the hand-over by execve, and children by posix_spawn (which
// reports a program that could not be started, so the caller need not guess from an exit
// status).
#include "shared/io/programs.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "shared/base/text.h"

extern char** environ;

namespace velp {
namespace {

// The name without a final ".EXE" in any case; empty when it cannot name a file of a
// directory.
std::string BaseName(std::string_view dos_name) {
  if (EndsWithIgnoringCase(dos_name, ".EXE")) dos_name.remove_suffix(4);
  if (dos_name.empty() || dos_name == "." || dos_name == ".." ||
      dos_name.find_first_of("/\\") != std::string_view::npos ||
      dos_name.find('\0') != std::string_view::npos)
    return "";
  return std::string(dos_name);
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The exact name first, then the entries that match it ignoring case, in sorted order so the
// choice does not depend on the directory's order.
std::optional<std::string> FindInDirectory(const std::string& dir, const std::string& name) {
  const std::string exact = JoinPath(dir, name);
  if (IsExecutableFile(exact)) return exact;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::vector<std::string> matches;
  while (const dirent* entry = readdir(d)) {
    if (EqualsIgnoringCase(entry->d_name, name) && name != entry->d_name)
      matches.emplace_back(entry->d_name);
  }
  closedir(d);
  std::sort(matches.begin(), matches.end());
  for (const std::string& match : matches) {
    std::string path = JoinPath(dir, match);
    if (IsExecutableFile(path)) return path;
  }
  return std::nullopt;
}

std::string OwnDirectory() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  const std::string exe(buf, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : exe.substr(0, slash);
}

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) return ".";
  return buf;
}

// The directories of PATH in order; an empty entry is the current directory, as for execvp.
std::vector<std::string> PathDirectories() {
  std::vector<std::string> dirs;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return dirs;
  std::string_view rest(path);
  while (true) {
    const size_t colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    dirs.push_back(entry.empty() ? CurrentDirectory() : std::string(entry));
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return dirs;
}

std::optional<std::string> FindIn(std::vector<std::string> dirs, std::string_view dos_name) {
  const std::string name = BaseName(dos_name);
  if (name.empty()) return std::nullopt;
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    if (std::optional<std::string> found = FindInDirectory(dir, name)) return found;
  }
  return std::nullopt;
}

std::vector<char*> ArgumentVector(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

std::optional<std::string> FindProgram(std::string_view dos_name) {
  std::vector<std::string> dirs = PathDirectories();
  dirs.insert(dirs.begin(), OwnDirectory());
  return FindIn(std::move(dirs), dos_name);
}

std::optional<std::string> FindSiteProgram(std::string_view dos_name) {
  std::vector<std::string> dirs = PathDirectories();
  dirs.insert(dirs.begin(), CurrentDirectory());
  return FindIn(std::move(dirs), dos_name);
}

int ExecProgram(const std::string& path, const std::vector<std::string>& args,
                const SetupBlock& block) {
  // The block goes into a copy of the environment, replacing any block this program was handed.
  const std::string prefix = std::string(kSetupBlockVariable) + "=";
  const std::string entry = prefix + EncodeSetupBlock(block);
  std::vector<char*> envp;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) envp.push_back(*e);
  }
  envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  std::vector<char*> argv = ArgumentVector(path, args);
  execve(path.c_str(), argv.data(), envp.data());
  return errno;
}

int RunChild(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv = ArgumentVector(path, args);
  pid_t pid;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace velp
