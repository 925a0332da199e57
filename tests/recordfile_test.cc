// DOS path translation and the record files every program opens: case-insensitive names,
// drive mapping, short and missing records, the update lock between stations, and the error
// numbers a failure turns into.
#include "shared/io/recordfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shared/base/clock.h"
#include "shared/base/errors.h"
#include "shared/io/dospath.h"
#include "shared/io/file_replacement.h"
#include "shared/io/site.h"
#include "shared/io/sync_close.h"
#include "tests/file_size_limit.h"
#include "tests/test_util.h"

namespace velp {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// A fresh directory under /tmp that is also the current directory (drive C) while the test
// runs. VELP_DRIVE_C and VELP_DRIVE_G are cleared so the test alone decides them.
class PathFixture : public ::testing::Test {
 protected:
  // Creates `rel` (and its directories) under the test directory with `contents`.
  void MakeFile(const std::string& rel, const std::string& contents = "") {
    fs::path p = fs::path(dir_) / rel;
    fs::create_directories(p.parent_path());
    WriteFileBytes(p, contents);
  }

  testing::TempDir tmp_{"velp-recordfile"};
  const std::string dir_ = tmp_.path();
  testing::ScopedCwd cwd_{dir_};
  testing::ScopedEnv drive_c_{"VELP_DRIVE_C"};
  testing::ScopedEnv drive_g_{"VELP_DRIVE_G"};
  testing::ScopedEnv drive_q_{"VELP_DRIVE_Q"};
  // The drives are those of the installed site, read from the environment as a program's main
  // reads it.
  void ReadEnvironment() { site_ = Site::FromEnvironment(clock_); }
  SystemClock clock_;
  Site site_ = Site::FromEnvironment(clock_);
  ScopedSite installed_{site_};
};

using DosPathTest = PathFixture;

TEST_F(DosPathTest, MatchesEachComponentIgnoringCaseBothWays) {
  MakeFile("Tables.dat");
  MakeFile("PROD/TAB12.CHK");
  MakeFile("net/lower/Setup.Var");
  // Two entries that differ only in case: the exact one wins; an inexact name is error 64,
  // naming both, rather than a "file not found" for a file that is there.
  MakeFile("twin.dat");
  MakeFile("TWIN.DAT");
  struct Row {
    const char* name;
    std::string dos;
    std::string want;
  } rows[] = {
      {"exact", dir_ + "/Tables.dat", dir_ + "/Tables.dat"},
      {"asked lower, stored mixed", dir_ + "/tables.dat", dir_ + "/Tables.dat"},
      {"asked upper, stored mixed", dir_ + "\\TABLES.DAT", dir_ + "/Tables.dat"},
      {"asked lower, stored upper", dir_ + "\\prod\\tab12.chk", dir_ + "/PROD/TAB12.CHK"},
      {"asked mixed, stored upper", dir_ + "/Prod/Tab12.Chk", dir_ + "/PROD/TAB12.CHK"},
      {"directories on the way", dir_ + "\\NET\\LOWER\\SETUP.VAR", dir_ + "/net/lower/Setup.Var"},
      {"drive C is the current directory", "c:\\PROD\\tab12.chk", "PROD/TAB12.CHK"},
      {"relative name", "TABLES.DAT", "Tables.dat"},
      {"exact twin preferred", "TWIN.DAT", "TWIN.DAT"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TranslatePath(row.dos), row.want);
  }
  for (const std::string& ambiguous : {std::string("Twin.Dat"), dir_ + "/twin.DAT"}) {
    SCOPED_TRACE(ambiguous);
    try {
      TranslatePath(ambiguous);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kErrBadFileName);
      EXPECT_NE(
          std::string(e.what()).find("(2 files match this name ignoring case: TWIN.DAT, twin.dat)"),
          std::string::npos)
          << e.what();
    }
  }
}

TEST_F(DosPathTest, DriveLettersMapThroughTheEnvironment) {
  MakeFile("netdrive/prod/tables.dat");
  MakeFile("local/PROD/tab3.chk");
  setenv("VELP_DRIVE_G", (dir_ + "/netdrive").c_str(), 1);
  ReadEnvironment();
  EXPECT_EQ(TranslatePath("G:\\prod\\tables.dat"), dir_ + "/netdrive/prod/tables.dat");
  EXPECT_EQ(TranslatePath("g:\\PROD\\TABLES.DAT"), dir_ + "/netdrive/prod/tables.dat");
  EXPECT_EQ(TranslatePath("G:/prod/tables.dat"), dir_ + "/netdrive/prod/tables.dat");
  setenv("VELP_DRIVE_C", (dir_ + "/local").c_str(), 1);
  ReadEnvironment();
  EXPECT_EQ(TranslatePath("c:\\PROD\\TAB3.CHK"), dir_ + "/local/PROD/tab3.chk");
}

TEST_F(DosPathTest, UnmappedDriveAndMissingDirectoryArePathNotFound) {
  EXPECT_EQ(ErrorOf([] { TranslatePath("Q:\\prod\\tab1.chk"); }), kErrPathNotFound);
  EXPECT_EQ(ErrorOf([] { RecordFile::Open("Q:\\x.dat", 10, {.write = true, .create = true}); }),
            kErrPathNotFound);
  EXPECT_EQ(ErrorOf([this] { TranslatePath(dir_ + "\\nodir\\tab1.chk"); }), kErrPathNotFound);
  // A file where a directory should be.
  MakeFile("plain");
  EXPECT_EQ(ErrorOf([this] { TranslatePath(dir_ + "/plain/tab1.chk"); }), kErrPathNotFound);
  EXPECT_EQ(ErrorOf([] { TranslatePath(""); }), kErrBadFileName);
  // A drive mapped to a directory that does not exist.
  setenv("VELP_DRIVE_G", (dir_ + "/gone").c_str(), 1);
  ReadEnvironment();
  EXPECT_EQ(ErrorOf([] { RecordFile::Open("G:\\prod\\tab1.chk", 108, {.write = true}); }),
            kErrPathNotFound);
  EXPECT_EQ(ErrorOf([] { RecordFile::Open("G:\\tab1.chk", 108, {.write = true}); }),
            kErrPathNotFound);
}

TEST_F(DosPathTest, ADosNameNeverLeavesItsDrive) {
  MakeFile("site/PROD/tab1.chk");
  MakeFile("site/Tables.dat");
  MakeFile("net/prod/x.dat");
  MakeFile("victim.txt");
  setenv("VELP_DRIVE_C", (dir_ + "/site").c_str(), 1);
  setenv("VELP_DRIVE_G", (dir_ + "/net").c_str(), 1);
  ReadEnvironment();
  const std::string c = dir_ + "/site";
  struct Row {
    const char* name;
    const char* dos;
    std::string want;
  } rows[] = {
      {"up from the root of C stays at the root", "C:\\..\\victim.txt", c + "/victim.txt"},
      {"twice up stays too", "c:\\..\\..\\PROD\\tab1.chk", c + "/PROD/tab1.chk"},
      {"up from a folder goes to the root", "C:\\PROD\\..\\tables.dat", c + "/Tables.dat"},
      {"up past the root from a folder", "C:\\PROD\\..\\..\\victim.txt", c + "/victim.txt"},
      {"a drive without a separator", "C:..\\victim.txt", c + "/victim.txt"},
      {"another drive", "G:\\..\\prod\\x.dat", dir_ + "/net/prod/x.dat"},
      {"dots that name nothing", "C:\\.\\PROD\\.\\tab1.chk", c + "/PROD/tab1.chk"},
      {"a backslash first is the root of C", "\\PROD\\tab1.chk", c + "/PROD/tab1.chk"},
      {"a folder at the root of C", "\\PROD\\", c + "/PROD"},
      {"up from the root of C without a drive", "\\..\\victim.txt", c + "/victim.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TranslatePath(row.dos), row.want);
  }
  // A name without a drive stays within the current directory.
  testing::ScopedCwd in_site(c);
  EXPECT_EQ(TranslatePath("..\\victim.txt"), "victim.txt");
  EXPECT_EQ(TranslatePath("PROD\\..\\..\\Tables.dat"), "Tables.dat");
  // Drive C unmapped is the current directory, its root too.
  unsetenv("VELP_DRIVE_C");
  ReadEnvironment();
  EXPECT_EQ(TranslatePath("\\PROD\\tab1.chk"), "PROD/tab1.chk");
  EXPECT_EQ(TranslatePath("\\..\\victim.txt"), "victim.txt");
  // A Linux path names what it names.
  EXPECT_EQ(TranslatePath("/dev/null"), "/dev/null");
  EXPECT_EQ(TranslatePath(dir_ + "/victim.txt"), dir_ + "/victim.txt");
}

TEST_F(DosPathTest, MissingFinalComponentKeepsItsSpelling) {
  MakeFile("PROD/other.chk");
  EXPECT_EQ(TranslatePath("c:\\prod\\NewTab.Chk"), "PROD/NewTab.Chk");
  RecordFile f = RecordFile::Open("c:\\prod\\NewTab.Chk", 108, {.write = true, .create = true});
  f.Close();
  EXPECT_TRUE(fs::exists(dir_ + "/PROD/NewTab.Chk"));
  // Opened again under another spelling, it is the same file.
  EXPECT_EQ(TranslatePath("C:\\PROD\\NEWTAB.CHK"), "PROD/NewTab.Chk");
}

using RecordFileTest = PathFixture;

TEST_F(RecordFileTest, ShortLastRecordReadsZeroPaddedAndPastEndIsRefused) {
  std::string bytes(10, 'A');
  bytes += std::string(4, 'B');  // record 2: 4 of its 10 bytes
  MakeFile("short.dat", bytes);
  RecordFile f = RecordFile::Open("short.dat", 10, {});
  EXPECT_EQ(f.Count(), 2);
  std::vector<uint8_t> out(10, 0xEE);
  ASSERT_TRUE(f.Read(2, out));
  EXPECT_EQ(out, (std::vector<uint8_t>{'B', 'B', 'B', 'B', 0, 0, 0, 0, 0, 0}));
  f.ReadRequired(2, out);

  std::fill(out.begin(), out.end(), 0xEE);
  EXPECT_FALSE(f.Read(3, out));
  EXPECT_EQ(out, std::vector<uint8_t>(10, 0));
  EXPECT_EQ(ErrorOf([&] { f.ReadRequired(3, out); }), kErrPastEnd);
  EXPECT_EQ(ErrorOf([&] { f.ReadRequired(1000, out); }), kErrPastEnd);
}

TEST_F(RecordFileTest, OpenErrors) {
  MakeFile("sub/exists.dat", "x");
  struct Row {
    const char* name;
    std::string path;
    OpenOptions options;
    int want;
  } rows[] = {
      {"missing, read-only", "nofile.dat", {}, kErrFileNotFound},
      {"missing, update without create", "nofile.dat", {.write = true}, kErrFileNotFound},
      {"missing directory", "nodir\\x.dat", {.write = true, .create = true}, kErrPathNotFound},
      {"directory, read-only", "sub", {}, kErrAccess},
      {"directory, update", "sub", {.write = true}, kErrAccess},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ErrorOf([&] { RecordFile::Open(row.path, 10, row.options); }), row.want);
  }
  EXPECT_FALSE(fs::exists(dir_ + "/nofile.dat"));
  EXPECT_FALSE(fs::exists(dir_ + "/nodir"));
}

TEST_F(RecordFileTest, UnreadableFileIsAnAccessError) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  MakeFile("locked.dat", "x");
  ASSERT_EQ(chmod((dir_ + "/locked.dat").c_str(), 0), 0);
  EXPECT_EQ(ErrorOf([] { RecordFile::Open("locked.dat", 10, {}); }), kErrAccess);
}

TEST_F(RecordFileTest, SecondUpdateOpenIsHeldEvenInTheSameProcess) {
  MakeFile("tab1.chk", std::string(108, ' '));
  RecordFile first = RecordFile::Open("tab1.chk", 108, {.write = true});
  EXPECT_EQ(ErrorOf([] { RecordFile::Open("tab1.chk", 108, {.write = true}); }), kErrFileHeld);
  // The same file under another spelling is the same lock.
  EXPECT_EQ(ErrorOf([] { RecordFile::Open("TAB1.CHK", 108, {.write = true}); }), kErrFileHeld);
  // Closing some other descriptor of the file must not drop the lock (it would with F_SETLK).
  {
    RecordFile reader = RecordFile::Open("tab1.chk", 108, {});
    reader.Close();
  }
  EXPECT_EQ(ErrorOf([] { RecordFile::Open("tab1.chk", 108, {.write = true}); }), kErrFileHeld);
  // A moved-from file gives the lock up only when the file it moved to closes.
  RecordFile moved = std::move(first);
  EXPECT_EQ(ErrorOf([] { RecordFile::Open("tab1.chk", 108, {.write = true}); }), kErrFileHeld);
  moved.Close();
  EXPECT_EQ(ErrorOf([] { RecordFile::Open("tab1.chk", 108, {.write = true}); }), 0);
}

TEST_F(RecordFileTest, ReadOnlyOpenTakesNoLock) {
  MakeFile("tab2.chk", std::string(108, 'x'));
  RecordFile writer = RecordFile::Open("tab2.chk", 108, {.write = true});
  RecordFile reader = RecordFile::Open("tab2.chk", 108, {});
  std::vector<uint8_t> out(108);
  EXPECT_TRUE(reader.Read(1, out));
  writer.Close();
  // With only a reader open, an update open still succeeds.
  EXPECT_EQ(ErrorOf([] { RecordFile::Open("tab2.chk", 108, {.write = true}); }), 0);
}

TEST_F(RecordFileTest, DurableWritesAreInTheFileBeforeClose) {
  RecordFile f = RecordFile::Open("tape.tap", 4, {.write = true, .create = true, .durable = true});
  const std::vector<uint8_t> rec = {'a', 'b', 'c', 'd'};
  f.Write(3, rec);
  // Another open sees the record while the writer still holds the file; the gap reads zeros.
  EXPECT_EQ(ReadFileBytes(dir_ + "/tape.tap"), std::string(8, '\0') + "abcd");
  EXPECT_EQ(f.Count(), 3);
  f.Write(1, rec);
  EXPECT_EQ(ReadFileBytes(dir_ + "/tape.tap"), std::string("abcd") + std::string(4, '\0') + "abcd");
  // A longer span writes one record only.
  const std::vector<uint8_t> longer = {'1', '2', '3', '4', '5', '6'};
  f.Write(2, longer);
  EXPECT_EQ(ReadFileBytes(dir_ + "/tape.tap"), "abcd1234abcd");
  EXPECT_EQ(ErrorOf([&] { f.Write(0, rec); }), kErrBadFileName);
}

// A write cut short (the cap on the size of the files this process writes stands for a full
// disk: the write that crosses it is cut, the next refused) leaves no part of a record.
TEST_F(RecordFileTest, AWriteCutShortLeavesTheFileAtItsLengthBefore) {
  const std::string two(20, 'a');
  struct Row {
    const char* name;
    std::string before;
    long n;
    bool durable;
  } rows[] = {
      {"the next record", two, 3, false},
      {"the next record of a durable file", two, 3, true},
      {"a record past a gap", two, 5, false},
      {"the first record of an empty file", "", 1, true},
      {"after a short last record", two + "bb", 4, true},
  };
  const std::vector<uint8_t> rec(10, 'r');
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakeFile("cut.dat", row.before);
    RecordFile f = RecordFile::Open("cut.dat", 10, {.write = true, .durable = row.durable});
    {
      // The cap falls five bytes into the record.
      const testing::ScopedFileSizeLimit cap(static_cast<rlim_t>((row.n - 1) * 10 + 5));
      EXPECT_EQ(ErrorOf([&] { f.Write(row.n, rec); }), kErrDeviceIo);
    }
    EXPECT_EQ(ReadFileBytes(dir_ + "/cut.dat"), row.before);
    // With room again the same write goes where it belongs.
    f.Write(row.n, rec);
    EXPECT_EQ(f.Count(), row.n);
    EXPECT_EQ(ReadFileBytes(dir_ + "/cut.dat").substr(static_cast<size_t>(row.n - 1) * 10),
              "rrrrrrrrrr");
  }
}

TEST_F(RecordFileTest, WriteTextFileReplacesTheWholeFile) {
  MakeFile("OUT.TXT", "an old and longer text\r\n");
  WriteTextFile("out.txt", "new\r\n");
  EXPECT_EQ(ReadFileBytes(dir_ + "/OUT.TXT"), "new\r\n");
  EXPECT_FALSE(fs::exists(dir_ + "/OUT.TXT.tmp"));
  EXPECT_EQ(ErrorOf([] { WriteTextFile("nodir\\out.txt", "x"); }), kErrPathNotFound);
  EXPECT_FALSE(fs::exists(dir_ + "/nodir"));
}

TEST(SyncAndCloseTest, ClosesTheFileWhenTheWriteOrTheSyncFails) {
  // /dev/null takes every write but cannot be synced; a read-only descriptor refuses the
  // write. Each descriptor must be closed all the same, as that of a spool or a text file
  // whose data did not reach the disk.
  struct Row {
    const char* name;
    int flags;
    bool write;
    int want;
  } rows[] = {
      {"sync fails", O_WRONLY, false, EINVAL},
      {"write then sync fails", O_WRONLY, true, EINVAL},
      {"write fails", O_RDONLY, true, EBADF},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int fd = open("/dev/null", row.flags | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(row.write ? WriteSyncAndClose(fd, "some bytes") : SyncAndClose(fd), row.want);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
  }
}

TEST_F(RecordFileTest, PiecesAreWrittenInTheirOrderAndAFullFileHoldsTheirFirstBytes) {
  // More pieces than one writev takes (1024), empty ones among them, so the write goes on from
  // one call to the next; then a cap on the file's size cuts a call inside a piece, the next
  // call fails, and the file holds the pieces' bytes up to the cap, none repeated or skipped.
  std::vector<std::string> texts;
  std::string whole;
  for (int i = 0; i < 3000; ++i) {
    texts.push_back(i % 7 == 0 ? ""
                               : std::to_string(i) + std::string(static_cast<size_t>(i % 5), '.'));
    whole += texts.back();
  }
  const std::vector<std::string_view> pieces(texts.begin(), texts.end());
  struct Row {
    const char* name;
    rlim_t cap;
    int want;
  } rows[] = {
      {"no cap", RLIM_INFINITY, 0},
      {"a cap inside the 2000th piece", static_cast<rlim_t>(whole.find(texts[2000]) + 2), EFBIG},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int fd = open((dir_ + "/pieces").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    {
      testing::ScopedFileSizeLimit cap(row.cap);
      EXPECT_EQ(WriteAll(fd, pieces), row.want);
    }
    close(fd);
    EXPECT_EQ(ReadFileBytes(dir_ + "/pieces"),
              whole.substr(0, std::min<size_t>(whole.size(), row.cap)));
  }
}

TEST_F(RecordFileTest, AFileReplacementDroppedWithoutCommitLeavesTheOldFile) {
  MakeFile("out.txt", "old\r\n");
  {
    FileReplacement file("out.txt");
    file.Write("half of a new text");
  }
  EXPECT_EQ(ReadFileBytes(dir_ + "/out.txt"), "old\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  FileReplacement file("out.txt");
  file.Write("new ");
  file.Write("text\r\n");
  file.Commit();
  EXPECT_EQ(ReadFileBytes(dir_ + "/out.txt"), "new text\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// A directory sync that fails is an error naming the directory, never passed over: the file
// created or renamed in it may not outlast a crash.
TEST(SyncDirectoryTest, AFailureIsAnErrorNamingTheDirectory) {
  testing::TempDir dir("velp-syncdir");
  struct Row {
    std::string dir;
    int want;
  } rows[] = {
      {dir.path(), 0},
      {dir.path() + "/missing", kErrPathNotFound},
      {"/proc", ErrorFromErrno(EINVAL)},  // procfs refuses fsync on its directories
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dir);
    try {
      SyncDirectory(row.dir);
      EXPECT_EQ(row.want, 0);
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), row.want);
      EXPECT_EQ(e.where(), row.dir);
    }
  }
}

}  // namespace
}  // namespace velp
