// The shared test support: temporary directories, the environment, whole files and programs
// run to their end (posix_spawn with an argument vector, never a shell).
#include "tests/test_util.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "shared/base/errors.h"

// Gives tests scoped changes to the process, whole-file reads and writes, and child programs run
// to their end. The scoped objects record the old state before changing it and restore it in their
// destructors, where a failed clean-up of a directory is reported to gtest rather than thrown. The
// working directory and environment belong to the whole process, so a program started inside such
// a scope inherits them unless its options say otherwise. RunProgram builds its argv and
// environment from the helpers above it, sends output to unnamed files, polls for the end and then
// reads those files back.
extern char** environ;

namespace velp::testing {
namespace {

// "PATH=/bin" gives "PATH"; an entry without '=' gives the whole entry, since find then returns
// npos.
std::string EnvName(std::string_view entry) {
  return std::string(entry.substr(0, entry.find('=')));
}

}  // namespace

TempDir::TempDir(std::string_view prefix) {
  std::string tmpl = "/tmp/" + std::string(prefix) + "-XXXXXX";
  // mkdtemp overwrites the X's in place, so tmpl holds the real name only after it succeeds. When
  // the constructor throws, the destructor does not run and nothing is removed.
  if (mkdtemp(tmpl.data()) == nullptr) {
    throw std::runtime_error("cannot make " + tmpl + ": " + strerror(errno));
  }
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
  if (ec) ADD_FAILURE() << "cannot remove " << path_ << ": " << ec.message();
}

// old_ is taken before the move; if entering `dir` throws, the directory is unchanged and there is
// nothing to restore.
ScopedCwd::ScopedCwd(const std::string& dir) : old_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(dir);
}

ScopedCwd::~ScopedCwd() {
  std::error_code ec;
  std::filesystem::current_path(old_, ec);
  if (ec) ADD_FAILURE() << "cannot go back to " << old_ << ": " << ec.message();
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  // The value is copied because setenv or unsetenv may invalidate the pointer getenv returned. A
  // variable set to "" is kept as an empty string, distinct from an unset one.
  if (const char* old = getenv(name_.c_str())) old_ = old;
  if (value) {
    setenv(name_.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails only then still shows in the stream state
  // tested next.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteExecutable(const std::string& path, std::string_view bytes, mode_t mode) {
  WriteFileBytes(path, bytes);
  // The umask limits the mode a new file is created with but not chmod, so the file gets exactly
  // `mode`.
  if (chmod(path.c_str(), mode) != 0) {
    throw std::runtime_error("cannot change the mode of " + path + ": " + strerror(errno));
  }
}

int ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set,
                                         const std::vector<std::string>& unset) {
  // Names being set are dropped from the inherited entries too, so with A=0 inherited, setting
  // "A=1" leaves one A. A name in both lists ends up set, because `set` is appended unfiltered.
  std::vector<std::string> names = unset;
  for (const std::string& entry : set) names.push_back(EnvName(entry));
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string entry(*e);
    if (std::find(names.begin(), names.end(), EnvName(entry)) == names.end()) env.push_back(entry);
  }
  env.insert(env.end(), set.begin(), set.end());
  return env;
}

std::vector<char*> CStringArray(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

int OpenUnnamedFile() {
  char name[] = "/tmp/velp-capture-XXXXXX";
  const int fd = mkostemp(name, O_CLOEXEC);
  if (fd >= 0) unlink(name);
  return fd;
}

bool HoldsOpen(const std::string& path) {
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const std::filesystem::path target = std::filesystem::read_symlink(fd.path(), ec);
    // Compares the files themselves, not their spelling, so a link or relative path to the same
    // file matches. Descriptors whose target is no real path, such as pipes, set ec and are passed
    // over.
    if (!ec && std::filesystem::equivalent(target, path, ec)) return true;
  }
  return false;
}

CloseWatch::CloseWatch(const std::string& path) : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
  if (fd_ < 0 || inotify_add_watch(fd_, path.c_str(), IN_CLOSE_WRITE) < 0) {
    // Saved first, because close may change errno.
    const int e = errno;
    if (fd_ >= 0) close(fd_);
    throw std::runtime_error("cannot watch " + path + ": " + strerror(e));
  }
}

CloseWatch::~CloseWatch() { close(fd_); }

bool CloseWatch::WaitForCloses(int count, std::chrono::milliseconds timeout) {
  const auto give_up = std::chrono::steady_clock::now() + timeout;
  // Aligned because the bytes are read through inotify_event pointers below.
  alignas(inotify_event) char buf[4096];
  while (count > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        give_up - std::chrono::steady_clock::now());
    // The cast truncates, so less than a millisecond left counts as timed out.
    if (left.count() <= 0) return false;
    pollfd p{.fd = fd_, .events = POLLIN, .revents = 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = read(fd_, buf, sizeof buf);
    // One read can return several events, each followed by `len` bytes of name. All are counted,
    // so `count` may drop below zero and the surplus is not carried to the next call.
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buf + at);
      if ((event->mask & IN_CLOSE_WRITE) != 0) --count;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return true;
}

std::string ReadFd(int fd) {
  std::string out;
  char buf[4096];
  off_t offset = 0;
  for (;;) {
    // pread leaves the descriptor's offset alone, which matters because a child's duplicate shares
    // that offset and has moved it to the end of its output.
    const ssize_t n = pread(fd, buf, sizeof buf, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    offset += n;
  }
  return out;
}

RunResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                     const std::string& cwd) {
  RunOptions options;
  options.cwd = cwd;
  return RunProgram(path, args, options);
}

RunResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                     const RunOptions& options) {
  RunResult result;
  // The output goes to files rather than pipes: the child cannot stall on a full pipe, and
  // a process it leaves behind holding them open delays nothing.
  const int out_fd = OpenUnnamedFile();
  const int err_fd = OpenUnnamedFile();
  if (out_fd < 0 || err_fd < 0) {
    result.err = std::string("cannot make the output files: ") + strerror(errno);
    if (out_fd >= 0) close(out_fd);
    if (err_fd >= 0) close(err_fd);
    return result;
  }
  std::vector<std::string> argv_strings = {path};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv = CStringArray(argv_strings);
  std::vector<std::string> env_strings = EnvironmentWith(options.env, options.unset_env);
  std::vector<char*> envp = CStringArray(env_strings);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int in_fd = -1;
  if (options.input) {
    // The input is written whole and rewound before the spawn; the child shares the offset and
    // would otherwise start at end of file.
    in_fd = OpenUnnamedFile();
    if (in_fd < 0 ||
        write(in_fd, options.input->data(), options.input->size()) !=
            static_cast<ssize_t>(options.input->size()) ||
        lseek(in_fd, 0, SEEK_SET) != 0) {
      ADD_FAILURE() << "cannot make the input file: " << strerror(errno);
    }
    posix_spawn_file_actions_adddup2(&actions, in_fd, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  // The duplicates lose close-on-exec, so the child keeps 0, 1 and 2 while the originals close at
  // exec.
  posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_fd, STDERR_FILENO);
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  pid_t pid = -1;
  // A path with a slash is resolved after the chdir action, so "bin/x" with cwd "/srv" runs
  // /srv/bin/x.
  const bool search = path.find('/') == std::string::npos;
  const int rc = search ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data())
                        : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (in_fd >= 0) close(in_fd);
  // posix_spawn returns the error number itself, hence strerror(rc) and not errno.
  if (rc != 0) {
    result.err = "cannot start " + path + (options.cwd.empty() ? "" : " in " + options.cwd) + ": " +
                 strerror(rc);
    close(out_fd);
    close(err_fd);
    return result;
  }

  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + options.timeout;
  int status = 0;
  bool ended = false;
  for (;;) {
    // Checked before the deadline, so a program that has already ended is never reported as too
    // slow.
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) {
      ended = r == pid;
      break;
    }
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      // Reaps the killed child so no zombie stays. `ended` remains false, leaving the status at
      // -1, yet the output written so far is still collected.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      ADD_FAILURE() << path << " did not end within " << options.timeout.count() << " ms";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (ended) {
    if (WIFEXITED(status)) {
      result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      // A program ended by SIGKILL (9) gives 137.
      result.status = 128 + WTERMSIG(status);
    }
  }
  result.out = ReadFd(out_fd);
  result.err = ReadFd(err_fd);
  close(out_fd);
  close(err_fd);
  return result;
}

}  // namespace velp::testing
