#include "sitetools/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "shared/base/errors.h"
#include "shared/io/dospath.h"

namespace velp::sitetools {
namespace {

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void WriteAll(int fd, const std::string& data, const std::string& where) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, where);
    }
    done += static_cast<size_t>(n);
  }
}

mode_t CurrentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(errno, path);
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      ThrowErrno(e, path);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

void WriteFiles(const std::vector<OutputFile>& files) {
  std::vector<std::string> temps;
  auto discard = [&temps] {
    for (const std::string& t : temps) ::unlink(t.c_str());
  };
  const mode_t mask = CurrentUmask();
  try {
    for (const OutputFile& f : files) {
      std::string tmpl = DirOf(f.path) + "/.velpsite-XXXXXX";
      int fd = ::mkstemp(tmpl.data());
      if (fd < 0) ThrowErrno(errno, f.path, true);
      temps.push_back(tmpl);
      struct stat st;
      mode_t mode =
          (::stat(f.path.c_str(), &st) == 0) ? (st.st_mode & 07777) : (f.new_mode & ~mask);
      try {
        if (::fchmod(fd, mode) != 0) ThrowErrno(errno, f.path);
        WriteAll(fd, f.contents, f.path);
        if (::fsync(fd) != 0) ThrowErrno(errno, f.path);
      } catch (...) {
        ::close(fd);
        throw;
      }
      if (::close(fd) != 0) ThrowErrno(errno, f.path);
    }
    for (size_t i = 0; i < files.size(); ++i) {
      if (::rename(temps[i].c_str(), files[i].path.c_str()) != 0) ThrowErrno(errno, files[i].path);
    }
  } catch (...) {
    discard();
    throw;
  }
  for (const OutputFile& f : files) {
    int dfd = ::open(DirOf(f.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }
}

std::string PathInDir(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == ".") return TranslatePath(name);
  std::string d = dir;
  if (d.back() != '/') d += '/';
  return TranslatePath(d + name);
}

}  // namespace velp::sitetools
