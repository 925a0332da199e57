// The register tape and the tab files: a new tape, stat.dat, the tape append (line first, then
// the count) and the tab line append (lines inherit the header's fields).
#include "shared/records/tape.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shared/base/errors.h"
#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"
#include "shared/records/status_file.h"
#include "shared/records/status_record.h"
#include "shared/records/tab_file.h"
#include "tests/file_size_limit.h"
#include "tests/temp_site_fixture.h"
#include "tests/test_util.h"

namespace velp {
namespace {

namespace fs = std::filesystem;
using R = CheckLineRecord;
using namespace velp::testing;

class TapeTest : public TempSiteFixture {
 protected:
  R ReadRecord(const std::string& dos, long n) {
    RecordFile f = RecordFile::Open(dos, R::kSize, {});
    R r;
    f.ReadRequired(n, r.span());
    return r;
  }
};

// The initial record written out by hand from its field list.
std::string InitialBytes() {
  std::string b;
  b += "    ";                      // 1 time stamp
  b += " ";                         // 2 am/pm
  b += std::string(2, '\0');        // 3 operator 0
  b += " ";                         // 4 line class
  b += std::string(2, '\0');        // 5 product page 0
  b += std::string(4, '\0');        // 6 key index 0.0
  b += std::string(2, '\0');        // 7 quantity 0
  b += "0       0       0       ";  // 8-10 "0"
  b += "INIT                ";      // 11 remark
  b += "INIT                ";      // 12 description
  b += "    "
       " "
       "    "
       "      ";              // 13-16 blanks
  b += "00";                  // 17 line code
  b += "  ";                  // 18 check number: two blanks
  b += " ";                   // 19 patron
  b += std::string(2, '\0');  // 20 table 0
  b += "000000";              // 21 reference codes
  return b;
}

TEST_F(TapeTest, NewTapeIs500InitialRecords) {
  ASSERT_EQ(InitialBytes().size(), 108u);
  InitialiseTape("c:\\a122326.TAP");
  std::string tape = ReadFileBytes(dir_ + "/a122326.TAP");
  ASSERT_EQ(tape.size(), 54000u);
  for (size_t n = 0; n < 500; ++n) {
    ASSERT_EQ(tape.substr(n * 108, 108), InitialBytes()) << "record " << n + 1;
  }
  EXPECT_EQ(RecordBytes(ReadRecord("a122326.TAP", 500)), RecordBytes(R::Initial()));
}

TEST_F(TapeTest, InitialiseOverwritesAnUsedTape) {
  WriteFileBytes(dir_ + "/b010126.tap", std::string(54000, 'x'));
  InitialiseTape("B010126.TAP");  // the existing file under another spelling
  std::string tape = ReadFileBytes(dir_ + "/b010126.tap");
  ASSERT_EQ(tape.size(), 54000u);
  for (size_t n = 0; n < 500; ++n) ASSERT_EQ(tape.substr(n * 108, 108), InitialBytes());
  EXPECT_EQ(ErrorOf([] { InitialiseTape("nodir\\a.TAP"); }), kErrPathNotFound);
}

// A new tape that does not fit (a full disk, here a cap on the file size) is not left behind
// empty; a tape it was to write over keeps its length, and so its name.
TEST_F(TapeTest, ANewTapeThatDoesNotFitLeavesNoFile) {
  struct Row {
    const char* name;
    std::optional<std::string> before;  // the file's bytes before; none: no file
  } rows[] = {
      {"no file before", std::nullopt},
      {"an empty file left behind", ""},
      {"a tape left behind", std::string(54000, 'x')},
  };
  const std::string file = dir_ + "/a122326.TAP";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(file);
    if (row.before) WriteFileBytes(file, *row.before);
    int error = 0;
    {
      const ScopedFileSizeLimit cap(20000);
      error = ErrorOf([] { InitialiseTape("a122326.TAP"); });
    }
    EXPECT_NE(error, 0);
    if (row.before && !row.before->empty()) {
      EXPECT_EQ(fs::file_size(file), row.before->size());
    } else {
      EXPECT_FALSE(fs::exists(file)) << "a tape file of " << fs::file_size(file) << " bytes";
    }
  }
}

TEST_F(TapeTest, TabFileName) {
  struct Row {
    const char* name;
    const char* dir;
    float table;
    const char* want;
  } rows[] = {
      {"local tab directory", "c:\\PROD\\", 12, "c:\\PROD\\tab12.chk"},
      {"network tab directory", "G:\\PROD\\", 1, "G:\\PROD\\tab1.chk"},
      {"three digits", "c:\\PROD\\", 150, "c:\\PROD\\tab150.chk"},
      {"largest table", "c:\\PROD\\", 32767, "c:\\PROD\\tab32767.chk"},
      {"table 0", "c:\\PROD\\", 0, "c:\\PROD\\tab0.chk"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TabFileName(row.dir, row.table), row.want);
  }
}

TEST_F(TapeTest, StatusReadAndWrite) {
  EXPECT_EQ(ErrorOf([this] { ReadStatus(); }), kErrFileNotFound);
  StatusRecord s;
  s.SetText(StatusRecord::kTapeName, "a122326.TAP");
  s.SetInt(StatusRecord::kRecordCount, 1);
  s.SetInt(StatusRecord::kCheckNumber, 1);
  // stat.dat is never created by a write.
  EXPECT_EQ(ErrorOf([&] { WriteStatus(s); }), kErrFileNotFound);
  EXPECT_FALSE(fs::exists(dir_ + "/stat.dat"));

  WriteFileBytes(dir_ + "/stat.dat", "");  // empty: no record 1
  EXPECT_EQ(ErrorOf([this] { ReadStatus(); }), kErrPastEnd);
  WriteStatus(s);
  EXPECT_EQ(ReadFileBytes(dir_ + "/stat.dat"), std::string("a122326.TAP\x01\0\x01\0", 15));
  EXPECT_EQ(ReadStatus(), s);
  // The file is closed again: an update open by another station succeeds.
  EXPECT_EQ(ErrorOf([] { RecordFile::Open("stat.dat", 15, {.write = true}); }), 0);
}

TEST_F(TapeTest, StatusIsTheSitesNotTheCurrentDirectorys) {
  WriteSiteStatus("a122326.TAP", 4, 9);
  const std::string elsewhere = dir_ + "/elsewhere";
  fs::create_directory(elsewhere);
  ScopedCwd away(elsewhere);
  WriteFileBytes(elsewhere + "/stat.dat", std::string(15, 'x'));
  EXPECT_EQ(ReadStatus().Int(StatusRecord::kCheckNumber), 9);
  StatusRecord s = ReadStatus();
  s.SetInt(StatusRecord::kCheckNumber, 10);
  WriteStatus(s);
  EXPECT_EQ(ReadStatus().Int(StatusRecord::kCheckNumber), 10);
  EXPECT_EQ(ReadFileBytes(elsewhere + "/stat.dat"), std::string(15, 'x'));
}

TEST_F(TapeTest, AppendToTapeWritesTheLineThenMovesTheCount) {
  InitialiseTape("a122326.TAP");
  WriteSiteStatus("a122326.TAP", 1, 7);
  RecordFile tape = OpenTape("a122326.TAP");
  R line = R::Initial();
  line.SetText(R::kDescription, "BUD LIGHT");
  line.SetDecimal(R::kAmount, 3.5f);
  EXPECT_EQ(AppendToTape(tape, line, 7), 2);
  line.SetText(R::kDescription, "NACHOS");
  EXPECT_EQ(AppendToTape(tape, line, 8), 3);

  StatusRecord s = ReadStatus();
  EXPECT_EQ(s.Int(StatusRecord::kRecordCount), 3);
  EXPECT_EQ(s.Text(StatusRecord::kTapeName), "a122326.TAP");
  EXPECT_EQ(s.Int(StatusRecord::kCheckNumber), 7);  // the caller's check number is stamped

  R second = ReadRecord("a122326.TAP", 2);
  EXPECT_EQ(second.Text(R::kDescription), "BUD LIGHT           ");
  EXPECT_EQ(second.Int(R::kCheckNumber), 7);
  EXPECT_EQ(second.Text(R::kAmount), " 3.5    ");
  R third = ReadRecord("a122326.TAP", 3);
  EXPECT_EQ(third.Text(R::kDescription), "NACHOS              ");
  EXPECT_EQ(third.Int(R::kCheckNumber), 8);
  EXPECT_EQ(RecordBytes(ReadRecord("a122326.TAP", 4)), InitialBytes());
  EXPECT_EQ(ReadFileBytes(dir_ + "/a122326.TAP").size(), 54000u);
}

// The tape says where its lines end: before its first unused record after record 1.
TEST_F(TapeTest, TapeLineEndIsBeforeTheFirstUnusedRecord) {
  R line = R::Initial();
  line.SetText(R::kDescription, "BUD LIGHT");
  const R unused = R::Initial();
  struct Row {
    const char* name;
    std::vector<R> records;
    long end;
  };
  const Row rows[] = {
      {"a new tape", std::vector<R>(500, unused), 1},
      {"two lines", {unused, line, line, unused, line}, 3},
      {"lines to the end of the file", {unused, line, line}, 3},
      {"only the opening record", {unused}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteRecords<R>(dir_ + "/t.TAP", row.records);
    RecordFile tape = OpenTape("t.TAP");
    EXPECT_EQ(TapeLineEnd(tape), row.end);
  }
}

TEST_F(TapeTest, AppendToTapeFailingLeavesTheCount) {
  InitialiseTape("a122326.TAP");
  WriteSiteStatus("a122326.TAP", 4, 2);
  const std::string status_before = ReadFileBytes(dir_ + "/stat.dat");
  // A tape that cannot be written (opened read-only): the count must not move past it.
  RecordFile readonly = RecordFile::Open("a122326.TAP", R::kSize, {});
  R line = R::Initial();
  EXPECT_NE(ErrorOf([&] { AppendToTape(readonly, line, 2); }), 0);
  EXPECT_EQ(ReadFileBytes(dir_ + "/stat.dat"), status_before);

  // A count at the top of its range: nothing is written at all.
  WriteSiteStatus("a122326.TAP", 32767, 2);
  const std::string full_status = ReadFileBytes(dir_ + "/stat.dat");
  const std::string tape_before = ReadFileBytes(dir_ + "/a122326.TAP");
  RecordFile tape = OpenTape("a122326.TAP");
  EXPECT_EQ(ErrorOf([&] { AppendToTape(tape, line, 2); }), kErrOverflow);
  EXPECT_EQ(ReadFileBytes(dir_ + "/stat.dat"), full_status);
  EXPECT_EQ(ReadFileBytes(dir_ + "/a122326.TAP"), tape_before);
}

// A tab header with fields a line inherits: check number 8224 (two blanks), table 12,
// reference codes, guests 3, last operator 4.
R Header(int next_free) {
  R h = R::EmptyTabHeader();
  h.SetInt(R::kOperator, 4);
  h.SetInt(R::kProductPage, next_free);
  h.SetDecimal(R::kAmount, 3.0f);
  h.SetInt(R::kTable, 12);
  h.SetText(R::kReferenceCodes, "AABBCC");
  return h;
}

// What an item entry sets on a product line: every field but 18, 20 and 21.
void FillProduct(R& r) {
  r.SetText(R::kTimeStamp, "1425");
  r.SetText(R::kAmPm, "p");
  r.SetInt(R::kOperator, 9);
  r.SetText(R::kLineClass, "b");
  r.SetInt(R::kProductPage, 1);
  r.SetSingle(R::kKeyIndex, 2);
  r.SetInt(R::kQuantity, 1);
  r.SetDecimal(R::kPrice, 2.5f);
  r.SetDecimal(R::kTax, 0.2f);
  r.SetDecimal(R::kAmount, 2.7f);
  r.SetText(R::kRemark, "");
  r.SetText(R::kDescription, "BUD LIGHT");
  r.SetText(R::kReferenceNumber, "  12");
  r.SetText(R::kReferenceFlag, "Y");
  r.SetText(R::kCondiment, "");
  r.SetText(R::kSent, "");
  r.SetText(R::kLineCode, "00");
  r.SetText(R::kPatron, "1");
}

TEST_F(TapeTest, TabLineAppendWritesNextFreeAndInheritsTheHeader) {
  WriteRecords<R>(dir_ + "/PROD/tab12.chk", {Header(2)});
  RecordFile tab = OpenTabFile(TabFileName("c:\\PROD\\", 12));
  R buffer;
  int operator_seen_by_fill = -1;
  long r = AppendTabLine(tab, buffer, true, 9, [&](R& b) {
    operator_seen_by_fill = b.Int(R::kOperator);
    FillProduct(b);
  });
  EXPECT_EQ(r, 2);
  EXPECT_EQ(operator_seen_by_fill, 9);  // the header's operator is set before the line is filled

  R header = ReadRecord("c:\\PROD\\tab12.chk", 1);
  EXPECT_EQ(header.Int(R::kProductPage), 3);
  EXPECT_EQ(header.Int(R::kOperator), 9);
  EXPECT_EQ(header.Text(R::kAmount), " 3      ");
  EXPECT_EQ(RecordBytes(buffer), RecordBytes(header));  // the buffer holds record 1 again

  R line = ReadRecord("c:\\PROD\\tab12.chk", 2);
  R want = Header(2);
  FillProduct(want);
  EXPECT_EQ(RecordBytes(line), RecordBytes(want));
  EXPECT_EQ(line.Text(R::kCheckNumber), "  ");  // field 18 from the header
  EXPECT_EQ(line.Int(R::kTable), 12);           // field 20 from the header
  EXPECT_EQ(line.Text(R::kReferenceCodes), "AABBCC");

  // A second line goes to record 3; the header then says 4.
  EXPECT_EQ(AppendTabLine(tab, buffer, true, 9, FillProduct), 3);
  EXPECT_EQ(ReadRecord("c:\\PROD\\tab12.chk", 1).Int(R::kProductPage), 4);
  tab.Close();
  EXPECT_EQ(ReadFileBytes(dir_ + "/PROD/tab12.chk").size(), 3u * 108);
}

TEST_F(TapeTest, ModifierLineLeavesTheHeaderOperator) {
  WriteRecords<R>(dir_ + "/PROD/tab5.chk", {Header(2)});
  RecordFile tab = OpenTabFile("c:\\PROD\\TAB5.CHK");
  R buffer;
  // A modifier line sets its text but not the operator: it keeps the header's.
  EXPECT_EQ(
      AppendTabLine(tab, buffer, false, 9, [](R& b) { b.SetText(R::kDescription, "NO ICE"); }), 2);
  R header = ReadRecord("c:\\PROD\\tab5.chk", 1);
  EXPECT_EQ(header.Int(R::kOperator), 4);
  EXPECT_EQ(header.Int(R::kProductPage), 3);
  R line = ReadRecord("c:\\PROD\\tab5.chk", 2);
  EXPECT_EQ(line.Int(R::kOperator), 4);
  EXPECT_EQ(line.Text(R::kDescription), "NO ICE              ");
}

TEST_F(TapeTest, TabHeaderBelowTwoNeverGetsALineWrittenOverIt) {
  for (int next_free : {0, 1, -5}) {
    SCOPED_TRACE(next_free);
    WriteRecords<R>(dir_ + "/PROD/tab7.chk", {Header(next_free)});
    RecordFile tab = OpenTabFile("c:\\PROD\\tab7.chk");
    R buffer;
    EXPECT_EQ(AppendTabLine(tab, buffer, true, 9, FillProduct), 2);
    tab.Close();
    R header = ReadRecord("c:\\PROD\\tab7.chk", 1);
    EXPECT_EQ(header.Int(R::kProductPage), 3);
    EXPECT_EQ(header.Text(R::kReferenceCodes), "AABBCC");
    EXPECT_EQ(ReadRecord("c:\\PROD\\tab7.chk", 2).Text(R::kDescription), "BUD LIGHT           ");
  }
}

TEST_F(TapeTest, TabFileErrors) {
  // Missing tab file and missing directory: nothing is created.
  EXPECT_EQ(ErrorOf([] { OpenTabFile("c:\\PROD\\tab99.chk"); }), kErrFileNotFound);
  EXPECT_EQ(ErrorOf([] { OpenTabFile("c:\\NOPROD\\tab1.chk"); }), kErrPathNotFound);
  EXPECT_FALSE(fs::exists(dir_ + "/PROD/tab99.chk"));
  // An empty tab file has no header.
  WriteRecords<R>(dir_ + "/PROD/tab2.chk", {});
  {
    RecordFile tab = OpenTabFile("c:\\PROD\\tab2.chk");
    R buffer;
    EXPECT_EQ(ErrorOf([&] { AppendTabLine(tab, buffer, true, 9, FillProduct); }), kErrPastEnd);
  }
  EXPECT_EQ(ReadFileBytes(dir_ + "/PROD/tab2.chk").size(), 0u);
  // A tab held open for update by another station is refused at once.
  WriteRecords<R>(dir_ + "/PROD/tab3.chk", {Header(2)});
  RecordFile other = OpenTabFile("c:\\PROD\\tab3.chk");
  EXPECT_EQ(ErrorOf([] { OpenTabFile("c:\\PROD\\tab3.chk"); }), kErrFileHeld);
  EXPECT_EQ(ErrorOf([] { OpenTape("c:\\PROD\\tab3.chk"); }), kErrFileHeld);
  other.Close();
  EXPECT_EQ(ErrorOf([] { OpenTabFile("c:\\PROD\\tab3.chk"); }), 0);
}

}  // namespace
}  // namespace velp
