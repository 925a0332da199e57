// The power-cut model against what a power cut leaves: small shell runs traced for real (the
// shell's redirections, coreutils' sync, mv, rm, truncate and dd make the calls), each with
// the states a cut can leave, in order; and strace lines the shell does not make (a fork's
// child that writes through its parent's descriptor, a write strace cut short) by hand.
#include "tests/power_cut.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace velp::testing {
namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;  // path -> contents ("/" for a directory)

// Reduces a cut's site to path and contents, so that it compares directly with the tables below.
// Modes are dropped, and a symlink would show its target as if that were a file's contents. A
// directory becomes "/", which keeps it apart from an empty file, whose value is "".
Files FilesOf(const CutPoint& point) {
  Files out;
  for (const auto& [path, e] : point.site) {
    out[path] = e.kind == CutEntry::kDirectory ? "/" : e.bytes;
  }
  return out;
}

// Spells each byte as \x and two lower-case digits, high half first, the form strace's -xx gives
// to strings and to the paths beside descriptors: "f" is 0x66 and comes out as \x66.
std::string Hex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // Unsigned, because a plain char may be signed: a byte such as 0xE9 would then be negative, and
  // c >> 4 would index before the start of digits.
  for (unsigned char c : s) {
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Each row goes through the whole chain: the site is filled, the model takes it as already on
// disk, the script runs under strace, and the log is replayed. The resulting cut points are then
// checked twice, as the model holds them and as Rebuild writes them out.
TEST(PowerCutModelTest, EachRunLeavesOnlyWhatWasSyncedAndNamesOnlyOnceTheirDirectoryWas) {
  struct Row {
    const char* name;
    Files before;
    const char* script;
    // Only differing states are listed, so a run that syncs nothing has just the first. In the
    // O_SYNC row, dd puts xy over the start of old and, with notrunc, leaves the d: xyd is a
    // state, while the z appended afterwards without a sync is in none.
    std::vector<Files> states;  // what a cut leaves, from before the run on
  } rows[] = {
      {"a write never synced is lost", {{"f", "old"}}, "printf new > f", {{{"f", "old"}}}},
      {"a file synced whose name never was goes with its name", {}, "printf ab > g; sync g", {{}}},
      {"a new file is there once its directory is synced",
       {},
       "printf ab > g; sync g; sync .",
       {{}, {{"g", "ab"}}}},
      {"a name synced before its file holds the file as it was synced",
       {},
       "printf ab > g; sync .; printf cd >> g; sync -d g",
       {{}, {{"g", ""}}, {{"g", "abcd"}}}},
      {"a file renamed over another replaces it only once the directory is synced",
       {{"f", "old"}},
       "printf new > t; sync t; mv t f; sync .",
       {{{"f", "old"}}, {{"f", "new"}}}},
      {"a removal not synced is undone", {{"f", "old"}}, "rm f", {{{"f", "old"}}}},
      {"a removal synced is kept", {{"f", "old"}}, "rm f; sync .", {{{"f", "old"}}, {}}},
      {"a truncation counts once the file is synced",
       {{"f", "old"}},
       "truncate -s 1 f; sync f",
       {{{"f", "old"}}, {{"f", "o"}}}},
      {"a file opened O_SYNC is on disk at each write",
       {{"f", "old"}},
       "printf xy | dd of=f oflag=sync conv=notrunc status=none; printf z >> f",
       {{{"f", "old"}}, {{"f", "xyd"}}}},
      {"a directory and its file need both directories synced",
       {},
       "mkdir d; printf x > d/f; sync d/f; sync d; sync .",
       {{}, {{"d", "/"}, {"d/f", "x"}}}},
      {"a spool is printed as it is written",
       {{"f", "old"}},
       "printf ab >> spool; printf cd >> spool; printf new > f",
       {{{"f", "old"}}, {{"f", "old"}, {"spool", "ab"}}, {{"f", "old"}, {"spool", "abcd"}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir site("velp-cut");
    TempDir logs("velp-cut-log");
    // Must come before the model is built, since its constructor reads the directory as it stands;
    // a file written later would be missing from the first state.
    for (const auto& [path, bytes] : row.before) WriteFileBytes(site.path() + "/" + path, bytes);
    // The name is given in all rows, though only the last script writes to spool; a device that
    // does not exist yet adds nothing to the states.
    PowerCutModel model(site.path(), {"spool"});
    const std::string log = logs.path() + "/trace";
    std::vector<std::string> argv = PowerCutTraceCommand(log);
    // The script stays a single argument after -c, so the shell, itself traced, does the
    // redirections and starts the tools.
    argv.insert(argv.end(), {"sh", "-c", row.script});
    // Started in the site directory, because the scripts use relative names and Replay expects a
    // run that began in the model's root.
    const RunResult run =
        RunProgram(argv[0], std::vector<std::string>(argv.begin() + 1, argv.end()), site.path());
    ASSERT_EQ(run.status, 0) << run.err;
    model.Replay(ReadFileBytes(log));
    // The message is only evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(model.problems().empty()) << model.problems().front();
    std::vector<Files> states;
    for (const CutPoint& point : model.points()) states.push_back(FilesOf(point));
    // Compares number, order and contents at once: a state too many, for instance one after a
    // write that was never synced, fails as surely as a missing one.
    EXPECT_EQ(states, row.states);

    // Each state rebuilt in the site directory is what it says, and nothing else.
    for (const CutPoint& point : model.points()) {
      // The rebuilds share one directory, one after another, so anything Rebuild failed to clear
      // from the run or from the previous state would turn up in the walk below.
      model.Rebuild(point);
      Files rebuilt;
      for (auto it = fs::recursive_directory_iterator(site.path());
           it != fs::recursive_directory_iterator(); ++it) {
        // Relative to the site, to give the same keys as FilesOf: d/f rather than the full path of
        // the temporary directory.
        const std::string rel = it->path().lexically_relative(site.path()).string();
        rebuilt[rel] = it->is_directory() ? "/" : ReadFileBytes(it->path().string());
      }
      EXPECT_EQ(rebuilt, FilesOf(point)) << "after " << point.after;
    }
  }
}

// Lines as strace -f -y -xx prints them, for what the shell above cannot make happen.
TEST(PowerCutModelTest, DescriptorsFollowForksAndDupsAndWhatCannotBeFollowedIsSaid) {
  TempDir site("velp-cut");
  // Symlinks are resolved because strace's -y shows the path the kernel holds for a descriptor;
  // the model gets this same spelling as its root, so the paths in the lines fall below it.
  const std::string root = fs::canonical(site.path()).string();
  WriteFileBytes(root + "/f", "0123456789");
  const std::string f = Hex(root + "/f");
  const std::string dir = Hex(root);
  struct Row {
    const char* name;
    // The number opening each line is the process id: 7 is the parent, 8 its child. A call
    // interrupted by another process's line is split into an unfinished and a resumed half, and
    // the child's calls may stand between them, before the parent's log shows the child's id.
    std::vector<std::string> lines;
    // The ten digits make offsets readable: two bytes written at 4 give 0123ab6789, and three
    // written after a seek to 8 give 01234567ABC, one byte longer than before.
    std::string on_disk;  // f at the last cut point
    const char* problem;  // a word of the problem the model reports, or ""
  } rows[] = {
      {"a write at an offset, synced",
       {"7 openat(AT_FDCWD<" + dir + ">, \"" + Hex("f") + "\", O_RDWR) = 3<" + f + ">",
        "7 pwrite64(3<" + f + ">, \"" + Hex("ab") + "\", 2, 4) = 2",
        "7 fdatasync(3<" + f + ">) = 0"},
       "0123ab6789",
       ""},
      {"a vfork's child writes through its parent's descriptor, duplicated",
       {"7 openat(AT_FDCWD<" + dir + ">, \"" + Hex("f") + "\", O_WRONLY|O_APPEND) = 3<" + f + ">",
        "7 vfork( <unfinished ...>", "8 dup2(3<" + f + ">, 1<" + f + ">) = 1<" + f + ">",
        "8 write(1<" + f + ">, \"" + Hex("xy") + "\", 2) = 2", "7 <... vfork resumed>) = 8",
        "7 fsync(3<" + f + ">) = 0"},
       "0123456789xy",
       ""},
      {"a child that ran a program before its fork returned keeps none of its parent's "
       "descriptors that closed on exec",
       {"7 openat(AT_FDCWD<" + dir + ">, \"" + Hex("f") + "\", O_RDWR|O_CLOEXEC) = 3<" + f + ">",
        "7 clone3({flags=CLONE_VM|CLONE_VFORK}, 88 <unfinished ...>",
        "8 execve(\"/bin/true\", [\"true\"], 0x0) = 0", "7 <... clone3 resumed>) = 8",
        "8 write(3<pipe:[1]>, \"" + Hex("xy") + "\", 2) = 2", "7 fsync(3<" + f + ">) = 0"},
       "0123456789",
       ""},
      {"a writev after a seek",
       {"7 openat(AT_FDCWD<" + dir + ">, \"" + Hex("f") + "\", O_RDWR) = 3<" + f + ">",
        "7 lseek(3<" + f + ">, 8, SEEK_SET) = 8",
        "7 writev(3<" + f + ">, [{iov_base=\"" + Hex("A") + "\", iov_len=1}, {iov_base=\"" +
            Hex("BC") + "\", iov_len=2}], 2) = 3",
        "7 fsync(3<" + f + ">) = 0"},
       "01234567ABC",
       ""},
      {"a call that failed changes nothing",
       {"7 openat(AT_FDCWD<" + dir + ">, \"" + Hex("f") + "\", O_RDWR) = 3<" + f + ">",
        "7 ftruncate(3<" + f + ">, 0) = -1 EPERM (Operation not permitted)",
        "7 fsync(3<" + f + ">) = 0"},
       "0123456789",
       ""},
      {"a write strace cut short",
       {"7 openat(AT_FDCWD<" + dir + ">, \"" + Hex("f") + "\", O_RDWR) = 3<" + f + ">",
        "7 write(3<" + f + ">, \"" + Hex("ab") + "\"..., 5) = 5"},
       "0123456789",
       "left out part of the bytes"},
      {"a write through a descriptor opened before the trace",
       {"7 write(5<" + f + ">, \"" + Hex("ab") + "\", 2) = 2"},
       "0123456789",
       "unknown offset"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // No program runs here and nothing is rebuilt, so f keeps its ten digits on disk and each
    // row's model starts from the same site.
    PowerCutModel model(root);
    std::string log;
    for (const std::string& line : row.lines) log += line + "\n";
    model.Replay(log);
    // The state before the run is itself a cut point, so back() exists even when the lines sync
    // nothing, as in the rows that expect a problem.
    EXPECT_EQ(model.points().back().site.at("f").bytes, row.on_disk);
    if (std::string(row.problem).empty()) {
      EXPECT_TRUE(model.problems().empty()) << model.problems().front();
    } else {
      // Stops the test here unless there is exactly one problem, which keeps the index below valid
      // and shows that one bad call is reported once.
      ASSERT_EQ(model.problems().size(), 1u);
      EXPECT_NE(model.problems()[0].find(row.problem), std::string::npos) << model.problems()[0];
    }
  }
}

}  // namespace
}  // namespace velp::testing
