// PASSWORD.DAT as operator maintenance keeps it: the owner-only mode of a file it makes, the
// number a new operator gets, records past the end and a last record cut short read as free,
// and writes past the end that fill the numbers between with free records.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "operators/operator_file.h"
#include "shared/base/errors.h"
#include "tests/operators_site.h"
#include "tests/test_util.h"

namespace velp::operators_test {
namespace {

using operators::OperatorFile;
using operators::RecordState;

// Member order matters: the site is made first, then the working directory moves into it, since
// OperatorFile::Open() takes no path. Destruction runs the other way, so the directory is left
// before the site goes.
class OperatorFileTest : public ::testing::Test {
 protected:
  OperatorSite site;
  testing::ScopedCwd cwd{site.dir()};
};

// Keeps the set-user, set-group and sticky bits along with the permissions, so a stray special bit
// fails the comparison too.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST_F(OperatorFileTest, MakesAMissingFileEmptyForItsOwnerOnly) {
  const mode_t old_umask = umask(0);  // the mode must not depend on a lenient umask
  {
    // The inner scope destroys the file object before the mode and contents are checked. Asking
    // for the first free number must leave the new file at zero bytes.
    OperatorFile file = OperatorFile::Open();
    EXPECT_EQ(file.FirstFree(), 1);
  }
  // The umask belongs to the whole process, so it is put back before anything else creates files.
  umask(old_umask);
  EXPECT_EQ(ModeOf(site.Path("PASSWORD.DAT")), 0600u);
  EXPECT_EQ(site.Operators(), "");
}

TEST_F(OperatorFileTest, KeepsTheModeAndSpellingOfAnExistingFile) {
  testing::WriteFileBytes(site.Path("password.dat"), FileOf(InUse(2)));
  // 0640 differs from the 0600 a new file gets, so a mode reset on opening would show.
  chmod(site.Path("password.dat").c_str(), 0640);
  {
    OperatorFile file = OperatorFile::Open();
    // 3 proves that the two records in the lower-case file were read; an upper-case file made
    // beside it would give 1.
    EXPECT_EQ(file.FirstFree(), 3);
  }
  EXPECT_EQ(ModeOf(site.Path("password.dat")), 0640u);
  EXPECT_FALSE(std::filesystem::exists(site.Path("PASSWORD.DAT")));
}

TEST_F(OperatorFileTest, NewOperatorTakesTheFirstFreeNumber) {
  struct Row {
    const char* name;
    std::vector<OperatorRecord> records;
    std::string tail;
    long expected;
  };
  std::vector<OperatorRecord> third_free = InUse(5);
  // Indexes count from 0 and operator numbers from 1: [2] is operator 3, and [1] below is operator
  // 2.
  third_free[2] = OperatorRecord::Free();
  std::vector<OperatorRecord> freed_by_password = InUse(4);
  freed_by_password[1].SetText(OperatorRecord::kPassword, "99999999");
  const Row rows[] = {
      {"empty file", {}, "", 1},
      {"record 3 free", third_free, "", 3},
      {"five in use", InUse(5), "", 6},
      {"99 in use: 100, past what the list shows", InUse(99), "", 100},
      {"a password of 99999999 frees the record", freed_by_password, "", 2},
      {"a last record cut short is no operator", InUse(4), std::string(20, 'x'), 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    site.WriteOperators(row.records, row.tail);
    // The temporary lives until the end of the statement, so the file is no longer held when the
    // next row rewrites and reopens it.
    EXPECT_EQ(OperatorFile::Open().FirstFree(), row.expected);
  }
}

TEST_F(OperatorFileTest, ReadsPastTheEndAndACutRecordAsFree) {
  // Two records of 48 bytes and 30 of a third make 126 bytes, so record 3 starts at offset 96 and
  // lacks its last 18.
  site.WriteOperators(InUse(2), testing::RecordBytes(Operator("pw3", 1, "OP3")).substr(0, 30));
  OperatorFile file = OperatorFile::Open();
  struct Row {
    long n;
    RecordState state;
    long bytes;
    OperatorRecord record;
  };
  const Row rows[] = {
      {2, RecordState::kStored, 48, InUse(2)[1]},
      {3, RecordState::kCutShort, 30, OperatorRecord::Free()},
      {4, RecordState::kPastEnd, 0, OperatorRecord::Free()},
      {99, RecordState::kPastEnd, 0, OperatorRecord::Free()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.n);
    const operators::ReadResult r = file.Read(row.n);
    EXPECT_EQ(r.state, row.state);
    EXPECT_EQ(r.bytes, row.bytes);
    // Comparing all bytes shows that nothing of the cut record, such as its name OP3, leaks into
    // the free record returned.
    EXPECT_EQ(testing::RecordBytes(r.record), testing::RecordBytes(row.record));
  }
  EXPECT_EQ(operators::CutShortNote(3),
            "PASSWORD.DAT record 3 cut short: error 62 (input past end of file)");
}

TEST_F(OperatorFileTest, AFileCutAtEveryLengthReadsWholeRecordsAndFreeOnes) {
  const std::string whole = FileOf(InUse(3));
  for (size_t len = 0; len <= whole.size(); ++len) {
    SCOPED_TRACE(len);
    testing::WriteFileBytes(site.Path("PASSWORD.DAT"), whole.substr(0, len));
    OperatorFile file = OperatorFile::Open();
    const long complete = static_cast<long>(len / OperatorRecord::kSize);
    // At length 100, 100 / 48 gives 2 complete records, so the first free number is 3 even though
    // 4 bytes of record 3 exist.
    EXPECT_EQ(file.FirstFree(), complete + 1);
    // Number 4 lies past the end even at the full 144 bytes.
    for (long n = 1; n <= 4; ++n) {
      const operators::ReadResult r = file.Read(n);
      const long start = (n - 1) * static_cast<long>(OperatorRecord::kSize);
      if (n <= complete) {
        EXPECT_EQ(r.state, RecordState::kStored);
        EXPECT_EQ(testing::RecordBytes(r.record), testing::RecordBytes(InUse(3)[n - 1]));
      } else {
        // Record 3 starts at 96: length 97 cuts it short, while length 96 holds none of it and
        // counts as past the end.
        EXPECT_EQ(r.state,
                  static_cast<long>(len) > start ? RecordState::kCutShort : RecordState::kPastEnd);
        EXPECT_TRUE(r.record.IsFree());
      }
    }
    // Closed before the comparison, so a write put off until closing would be caught as well.
    file.Close();
    EXPECT_EQ(site.Operators(), whole.substr(0, len)) << "reading writes nothing";
  }
}

TEST_F(OperatorFileTest, WritingPastTheEndFillsTheGapWithFreeRecords) {
  const OperatorRecord added = Operator("new", 2, "NEW");
  const std::string free = testing::RecordBytes(OperatorRecord::Free());
  const std::string two = FileOf(InUse(2));
  struct Row {
    const char* name;
    std::string before;
    long n;
    std::string after;
  };
  // Writing record 5 after two records fills 3 and 4 with free ones, giving 5 * 48 = 240 bytes. A
  // cut record's leftover "abc" never survives: it is overwritten by the new record or by a free
  // one.
  const Row rows[] = {
      {"into the file", two, 1, testing::RecordBytes(added) + two.substr(48)},
      {"right after the end", two, 3, two + testing::RecordBytes(added)},
      {"three past the end", two, 5, two + free + free + testing::RecordBytes(added)},
      {"over a record cut short", two + "abc", 3, two + testing::RecordBytes(added)},
      {"past a record cut short", two + "abc", 4, two + free + testing::RecordBytes(added)},
      {"into an empty file", "", 2, free + testing::RecordBytes(added)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::WriteFileBytes(site.Path("PASSWORD.DAT"), row.before);
    OperatorFile::Open().Write(row.n, added);
    EXPECT_EQ(site.Operators(), row.after);
  }
}

TEST_F(OperatorFileTest, ReportsAFileItCannotUse) {
  // A directory under the file's name makes opening fail whatever the user's permissions are.
  std::filesystem::create_directory(site.Path("PASSWORD.DAT"));
  EXPECT_EQ(testing::ErrorOf([] { OperatorFile::Open(); }), kErrAccess);
}

TEST_F(OperatorFileTest, AnotherMaintenanceHoldingTheFileIsReported) {
  // The first object must stay alive during the second Open. Both are in one process, so the hold
  // has to work between two opens, not just between two programs.
  OperatorFile first = OperatorFile::Open();
  EXPECT_EQ(testing::ErrorOf([] { OperatorFile::Open(); }), kErrFileHeld);
}

}  // namespace
}  // namespace velp::operators_test
