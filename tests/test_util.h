// What many tests need around the code they test: a temporary directory of their own (and a
// way into it and back), a variable of the environment set for a while, files read and written
// whole, record files made from records, and a real program run to its end with its output
// collected. Every wait is bounded.
#ifndef VELP_TESTS_TEST_UTIL_H_
#define VELP_TESTS_TEST_UTIL_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/records/fixed_record.h"

namespace velp::testing {

// A fresh directory /tmp/<prefix>-XXXXXX, removed with all it holds when the object goes (a
// test failure when that fails). Throws std::runtime_error when it cannot be made.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "velp-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Makes `dir` the current directory for the life of the object, then goes back (a test
// failure when it cannot). Throws std::filesystem::filesystem_error when `dir` cannot be
// entered.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir);
  ~ScopedCwd();
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::string old_;
};

// Sets the environment variable `name` to `value` (unsets it for nullopt) for the life of the
// object, then puts back what it was, unset included.
class ScopedEnv {
 public:
  explicit ScopedEnv(std::string name, std::optional<std::string> value = std::nullopt);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The bytes of the file at `path`; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Replaces the file at `path` by `bytes`; throws std::runtime_error when that fails.
void WriteFileBytes(const std::string& path, std::string_view bytes);
// WriteFileBytes, then gives the file `mode` (by default one anybody may run).
void WriteExecutable(const std::string& path, std::string_view bytes, mode_t mode = 0755);

// Runs `f` and returns the number of the velp::Error it throws; 0 when it throws nothing.
int ErrorOf(const std::function<void()>& f);

// The bytes of a record, as a file holds them.
template <size_t N>
std::string RecordBytes(const FixedRecord<N>& r) {
  return std::string(reinterpret_cast<const char*>(r.bytes.data()), N);
}

// Record `n` (from 1) of the file bytes `bytes`; a test failure, and a record of zero bytes,
// when the bytes end before it does.
template <class Record>
Record RecordAt(std::string_view bytes, long n) {
  Record r;
  const size_t at = static_cast<size_t>(n - 1) * Record::kSize;
  EXPECT_LE(at + Record::kSize, bytes.size()) << "record " << n;
  if (at + Record::kSize <= bytes.size()) {
    std::copy_n(bytes.begin() + static_cast<long>(at), Record::kSize, r.bytes.begin());
  }
  return r;
}

// Every whole record of the file bytes `bytes`, in order (a record cut short at the end is
// left out).
template <class Record>
std::vector<Record> RecordsOf(std::string_view bytes) {
  std::vector<Record> out(bytes.size() / Record::kSize);
  for (size_t i = 0; i < out.size(); ++i) {
    std::copy_n(bytes.begin() + static_cast<long>(i * Record::kSize), Record::kSize,
                out[i].bytes.begin());
  }
  return out;
}

// Writes `records` one after the other to `path`, then `tail` (such as a record cut short).
template <class Record>
void WriteRecords(const std::string& path, const std::vector<Record>& records,
                  std::string_view tail = {}) {
  std::string bytes;
  for (const Record& r : records) bytes += RecordBytes(r);
  bytes += tail;
  WriteFileBytes(path, bytes);
}

// This process's environment without the variables named in `unset` or set by `set`, then the
// `set` entries ("NAME=value") in their order.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set,
                                         const std::vector<std::string>& unset = {});

// Pointers to the strings, then a null pointer: an argv or envp for exec. They point into
// `strings`, which must outlive them.
std::vector<char*> CStringArray(std::vector<std::string>& strings);

// A file in /tmp that has no name (removed at once), open for reading and writing and closed
// on exec; -1 with errno set when it cannot be made. Handed to a child as its output, it is
// read back with ReadFd.
int OpenUnnamedFile();
// Everything in the file open as `fd`, from its start.
std::string ReadFd(int fd);

// Whether this process holds the file at `path` open (a descriptor of it in /proc/self/fd).
bool HoldsOpen(const std::string& path);

// Sees the opens of a file that end: made before whoever opens it starts, WaitForCloses returns
// true once `count` opens of the file for writing (this process's own among them) have been
// closed since the watch was made or last waited on, false when `timeout` passes first. An open
// that found the file held by another (a lock refused) is closed at once, so a test that holds
// a file sees the other side try it. Throws std::runtime_error when the file cannot be watched.
class CloseWatch {
 public:
  explicit CloseWatch(const std::string& path);
  ~CloseWatch();
  CloseWatch(const CloseWatch&) = delete;
  CloseWatch& operator=(const CloseWatch&) = delete;

  bool WaitForCloses(int count, std::chrono::milliseconds timeout = std::chrono::seconds(30));

 private:
  int fd_ = -1;
};

// Skips the running test when the programs were built without the kill tests' hook
// (VELP_TEST_HOOKS off, as in a plain CMake build).
#if VELP_TEST_HOOKS
#define VELP_SKIP_WITHOUT_KILL_POINTS() static_cast<void>(0)
#else
#define VELP_SKIP_WITHOUT_KILL_POINTS() \
  GTEST_SKIP() << "built without the kill points (-DVELP_TEST_HOOKS=ON)"
#endif

struct RunOptions {
  // Directory the program starts in; empty keeps the test's current directory.
  std::string cwd;
  // "NAME=value" entries that replace variables of the same name.
  std::vector<std::string> env;
  // Variables the program does not get.
  std::vector<std::string> unset_env;
  // What the program reads on stdin (a file, not a terminal); /dev/null when not set.
  std::optional<std::string> input;
  // The program is killed, and the test fails, when it runs longer.
  std::chrono::milliseconds timeout{30000};
};

struct RunResult {
  // The exit status; 128 + the signal number when a signal ended it; -1 when it could not
  // start or ran too long.
  int status = -1;
  std::string out;
  std::string err;  // its stderr, or why it could not start
};

// Runs the program `path` (a path, or a name looked up on PATH) with `args`, no shell between,
// stdin from /dev/null, and collects its stdout and stderr.
RunResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                     const RunOptions& options);
RunResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                     const std::string& cwd = "");

}  // namespace velp::testing

#endif  // VELP_TESTS_TEST_UTIL_H_
