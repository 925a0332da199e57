// The table file builder: the scan of the layout, the records it writes, and the run on a
// console (Enter builds, Esc leaves Tables.dat as it was).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shared/base/errors.h"
#include "shared/screen/keys.h"
#include "tablebuilder/builder.h"
#include "tests/support/test_backend.h"
#include "tests/test_util.h"

#ifdef VELP_HAVE_VTERM
#include "tests/pty_harness.h"
#include "tests/support/screen_image.h"
#endif

namespace velp::tablebuilder {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Rows and columns count from 1, and the tests use positions out to row 25 and column 80.
struct Placed {
  int row, col;
  const char* text;
};

// Texts are written in list order on a fresh screen, each after its own Locate, so where two
// overlap the later one stays.
Screen LayoutWith(const std::vector<Placed>& texts) {
  Screen screen;
  for (const Placed& p : texts) {
    screen.Locate(p.row, p.col);
    screen.Write(p.text);
  }
  return screen;
}

// The fields of a table record that the tests compare. A table found in the layout has the status
// ' ', one without a mark 'X'.
struct Rec {
  int row, col;
  char status;
};

// Takes the bytes of the file, not its path, and a record number from 1, which is also the table
// number. The result is a copy, so it outlives the string.
Rec RecordAt(const std::string& file, int n) {
  const TableRecord r = testing::RecordAt<TableRecord>(file, n);
  return {r.Int(TableRecord::kRow), r.Int(TableRecord::kColumn), r.Text(TableRecord::kStatus)[0]};
}

// dir_ is initialised from tmp_ and must stay declared after it, since members are built in the
// order of their declaration.
class TableBuilderTest : public ::testing::Test {
 protected:
  testing::TempDir tmp_{"velp-tablebuilder"};
  const fs::path dir_ = tmp_.path();
};

TEST_F(TableBuilderTest, ScanFindsMarksAndWritesEveryRecord) {
  struct Case {
    const char* name;
    std::vector<Placed> layout;
    // Lists only the tables that must be found; the loop below expects status 'X' for the rest of
    // the 100.
    std::vector<std::pair<int, Rec>> found;  // table -> record
  };
  // The column stored depends on the width of the mark: "1" at column 10 gives 9, "12" at column
  // 20 gives 20. Digits are taken in pairs from the left, so "123" at column 10 is 12 at column
  // 10, then a lone 3 at column 12, stored as 11; table 23 is not found.
  const Case cases[] = {
      {"one-digit mark starts a column to the left; two-digit mark at its first digit",
       {{5, 10, "1"}, {5, 20, "12"}},
       {{1, {5, 9, ' '}}, {12, {5, 20, ' '}}}},
      {"a leading zero makes a two-digit mark", {{3, 40, "05"}}, {{5, {3, 40, ' '}}}},
      {"no digits at all", {{2, 2, "Bar  Window  Door"}}, {}},
      {"the last occurrence wins", {{2, 10, "7"}, {20, 30, "7"}}, {{7, {20, 29, ' '}}}},
      {"three digits are table 12 and table 3",
       {{4, 10, "123"}},
       {{12, {4, 10, ' '}}, {3, {4, 11, ' '}}}},
      {"row 25 is never scanned", {{25, 5, "9"}}, {}},
      {"one digit in column 80 is no mark, two digits may end there",
       {{6, 80, "4"}, {7, 79, "45"}},
       {{45, {7, 79, ' '}}}},
      {"one digit in column 1 keeps column 1", {{8, 1, "6"}}, {{6, {8, 1, ' '}}}},
      {"marks 0 and 00 name no table", {{9, 5, "0"}, {9, 10, "00"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / "Tables.dat";
    // WriteTables keeps what an existing file holds past record 100, so each case starts with no
    // file and the size checked below comes from this case alone.
    fs::remove(file);
    WriteTables(ScanLayout(LayoutWith(c.layout)), file.string());
    const std::string bytes = ReadFileBytes(file);
    // 100 records of 5 bytes. An ASSERT, because the loop reads records up to 100 out of these
    // bytes.
    ASSERT_EQ(bytes.size(), 500u);
    for (int n = 1; n <= 100; ++n) {
      SCOPED_TRACE("table " + std::to_string(n));
      Rec got = RecordAt(bytes, n);
      bool expected_found = false;
      for (const auto& [table, rec] : c.found) {
        if (table != n) continue;
        expected_found = true;
        EXPECT_EQ(got.row, rec.row);
        EXPECT_EQ(got.col, rec.col);
        EXPECT_EQ(got.status, ' ');
      }
      // Only the status is checked for a missing table, because its row and column are carried
      // over from an earlier record; a later test covers them.
      if (!expected_found) {
        EXPECT_EQ(got.status, 'X');
      }
    }
  }
}

// Reports come in order of row, not of table number: 9 on row 3 before 6 on row 8. The two-digit
// 12, the 7 in column 2 and the 0, which names no table, give no report.
TEST(TableBuilderReportTest, OneDigitMarksInColumnOneAreReported) {
  const TableScan scan =
      ScanLayout(LayoutWith({{8, 1, "6"}, {9, 1, "12"}, {10, 2, "7"}, {11, 1, "0"}, {3, 1, "9"}}));
  EXPECT_EQ(MarkReports(scan),
            (std::vector<std::string>{
                "table 9 at row 3, column 1: a one-digit mark in column 1 is shown one column to "
                "its right; move it right by one column",
                "table 6 at row 8, column 1: a one-digit mark in column 1 is shown one column to "
                "its right; move it right by one column"}));
  // Tables 7 and 12 are both stored with column 1, just as a reported mark is, so the stored
  // column alone cannot tell which marks to report.
  EXPECT_EQ(scan.col[7], 1);
  EXPECT_EQ(scan.col[12], 1);
}

TEST_F(TableBuilderTest, MissingTablesCarryTheRowAndColumnWrittenBeforeThem) {
  const fs::path file = dir_ / "Tables.dat";
  WriteTables(ScanLayout(LayoutWith({{5, 10, "1"}, {5, 20, "12"}})), file.string());
  const std::string bytes = ReadFileBytes(file);
  // Tables 2 to 11 repeat the position of table 1: row 5, and column 9 because its single digit
  // stands at column 10.
  for (int n = 2; n <= 11; ++n) {
    Rec r = RecordAt(bytes, n);
    EXPECT_EQ(r.row, 5);
    EXPECT_EQ(r.col, 9) << n;
  }
  for (int n = 13; n <= 100; ++n) EXPECT_EQ(RecordAt(bytes, n).col, 20) << n;
}

TEST_F(TableBuilderTest, LongerFileKeepsItsRecordsPast100) {
  const fs::path file = dir_ / "Tables.dat";
  std::string old;
  // 120 records of 5 bytes make 600. The literal holds zero bytes, so its length 4 is given;
  // without it the string would end after the first byte. The last byte varies with n, so a
  // shifted record would show.
  for (int n = 1; n <= 120; ++n)
    old += std::string("\x01\x00\x02\x00", 4) + static_cast<char>('A' + n % 26);
  WriteFileBytes(file, old);
  WriteTables(ScanLayout(LayoutWith({{3, 40, "05"}})), file.string());
  const std::string bytes = ReadFileBytes(file);
  ASSERT_EQ(bytes.size(), 600u);
  EXPECT_EQ(bytes.substr(500), old.substr(500));
  EXPECT_EQ(RecordAt(bytes, 5).row, 3);
  // The old record 100 had the status 'W' ('A' + 100 % 26, which is 22), so the 'X' shows that the
  // rewrite reaches the last table.
  EXPECT_EQ(RecordAt(bytes, 100).status, 'X');
}

TEST_F(TableBuilderTest, MarksAreReprintedRedAndTheColourReturnsToGrey) {
  Screen screen = LayoutWith({{5, 10, "1"}, {5, 20, "12"}, {6, 3, "Bar"}});
  // Set after the texts are written, so it changes only the current colour. The last check then
  // shows that ReprintMarks sets grey on black itself, not that the colour was never changed.
  screen.SetColor(15, 1);
  ReprintMarks(screen, ScanLayout(screen));
  EXPECT_EQ(screen.at(5, 10), (Cell{'1', MakeAttribute(4, 0)}));
  EXPECT_EQ(screen.at(5, 20), (Cell{'1', MakeAttribute(4, 0)}));
  EXPECT_EQ(screen.at(5, 21), (Cell{'2', MakeAttribute(4, 0)}));
  // Table 1 is stored with column 9 but its digit stands at column 10. Repainting at the stored
  // column would colour this blank and miss the digit.
  EXPECT_EQ(screen.at(5, 9), (Cell{' ', 7}));
  EXPECT_EQ(screen.at(6, 3), (Cell{'B', 7}));
  EXPECT_EQ(screen.attribute(), MakeAttribute(7, 0));
}

// The builder run on a scripted console, in a site directory of its own.
class TableBuilderRunTest : public TableBuilderTest {
 protected:
  // The relative name falls in the test's own directory because cwd_ is constructed before SetUp
  // runs.
  void SetUp() override {
    WriteFileBytes("velptbcr.scr",
                   EncodeScreenImage(LayoutWith({{10, 20, "Press Enter to build"}})));
  }

  // The raw pointer is taken before the backend moves into the console, which then owns it. It is
  // valid until the next Run or the end of the fixture, and it is already set if RunBuilder
  // throws.
  BuildOutcome Run(std::vector<std::string> keys, TestBackend** backend) {
    auto b = std::make_unique<TestBackend>(std::move(keys));
    *backend = b.get();
    console_ = std::make_unique<Console>(std::move(b));
    return RunBuilder(*console_);
  }

  testing::ScopedCwd cwd_{dir_};
  std::unique_ptr<Console> console_;
};

TEST_F(TableBuilderRunTest, EscLeavesTablesDatUntouched) {
  WriteFileBytes("LAYOUT.SCR", EncodeScreenImage(LayoutWith({{5, 10, "1"}})));
  // 37 bytes are no whole number of 5-byte records, so any rewrite as a table file would show.
  const std::string before(37, 'q');
  WriteFileBytes("Tables.dat", before);
  TestBackend* backend;
  EXPECT_EQ(Run({"x", ExtendedKey(scan::F(1)), " ", std::string(1, kEsc)}, &backend),
            BuildOutcome::kCancelled);
  EXPECT_EQ(ReadFileBytes("Tables.dat"), before);
  // The other three keys neither build nor cancel: the run has to read past them to the Esc, which
  // uses up the script.
  EXPECT_EQ(backend->keys_left(), 0u);
  EXPECT_EQ(backend->presented().RowText(10), std::string(80, ' '));
}

TEST_F(TableBuilderRunTest, EnterBuildsFromTheLayoutWhateverItsCase) {
  // The name is in capitals here, while the program's own messages spell it Layout.Scr; the lookup
  // must ignore case.
  WriteFileBytes("LAYOUT.SCR", EncodeScreenImage(LayoutWith({{5, 10, "1"}, {5, 20, "12"}})));
  TestBackend* backend;
  EXPECT_EQ(Run({"q", std::string(1, kEnter)}, &backend), BuildOutcome::kBuilt);
  const std::string bytes = ReadFileBytes("Tables.dat");
  ASSERT_EQ(bytes.size(), 500u);
  EXPECT_EQ(RecordAt(bytes, 12).col, 20);
  EXPECT_EQ(backend->presented().RowText(5), std::string(80, ' '));  // cleared when done
}

// SetUp supplies the prompt screen, so the file not found can only be the layout. It must be read
// before Tables.dat is created.
TEST_F(TableBuilderRunTest, MissingLayoutIsFileNotFoundAndWritesNothing) {
  TestBackend* backend;
  try {
    Run({std::string(1, kEnter)}, &backend);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kErrFileNotFound);
  }
  EXPECT_FALSE(fs::exists("Tables.dat"));
}

#ifdef VELP_HAVE_VTERM
// The real program on a pseudo-terminal, as a person runs it in the site directory.
class TableBuilderProgramTest : public TableBuilderTest {
 protected:
  void SetUp() override {
    TableBuilderTest::SetUp();
    // Full paths, because this process stays in its own directory; only the program started by
    // Start runs in dir_.
    WriteFileBytes(
        dir_ / "velptbcr.scr",
        EncodeScreenImage(LayoutWith({{10, 20, "Press Enter to build the table file"}})));
    WriteFileBytes(dir_ / "layout.scr",
                   EncodeScreenImage(LayoutWith({{5, 10, "1"}, {5, 20, "12"}})));
  }
  PtySession Start() {
    return PtySession({std::string(VELP_BIN_DIR) + "/velptbcr"}, dir_.string());
  }
};

TEST_F(TableBuilderProgramTest, EscEndsWithoutWritingAndEnterBuilds) {
  const std::string before(120 * 5, 'q');
  WriteFileBytes(dir_ / "Tables.dat", before);
  {
    // The inner block ends the first session before a second one starts on the same directory.
    PtySession s = Start();
    ASSERT_TRUE(s.started()) << s.error();
    // Keys are sent only once the prompt shows, so the program is known to have started and drawn
    // its screen.
    ASSERT_TRUE(s.WaitForText("Press Enter to build"));
    s.SendText("x");
    s.SendFunctionKey(2);
    s.SendEsc();
    EXPECT_EQ(s.WaitExit(), 0);
    EXPECT_EQ(ReadFileBytes(dir_ / "Tables.dat"), before);
  }
  PtySession s = Start();
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("Press Enter to build"));
  s.SendEnter();
  ASSERT_TRUE(s.WaitForText("VELPTBCR - Table.Dat Created."));
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_TRUE(s.WaitForText(kBanner));
  const std::string bytes = ReadFileBytes(dir_ / "Tables.dat");
  ASSERT_EQ(bytes.size(), 600u);
  EXPECT_EQ(RecordAt(bytes, 1).col, 9);
  EXPECT_EQ(RecordAt(bytes, 12).col, 20);
  EXPECT_EQ(RecordAt(bytes, 2).status, 'X');
  // The old file had 120 records, so the last 20 must come through the build unchanged.
  EXPECT_EQ(bytes.substr(500), before.substr(500));
}

TEST_F(TableBuilderProgramTest, MissingLayoutEndsWithTheErrorReport) {
  fs::remove(dir_ / "layout.scr");
  PtySession s = Start();
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("Press Enter to build"));
  s.SendEnter();
  EXPECT_NE(s.WaitExit(), 0);
  EXPECT_EQ(s.Stderr(), "velptbcr: Layout.Scr: error 53 (file not found)\n");
  EXPECT_FALSE(fs::exists(dir_ / "Tables.dat"));
}

TEST_F(TableBuilderProgramTest, AOneDigitMarkInColumnOneIsReportedOnStderr) {
  // The report is only a warning: the program still exits with 0 and stores table 4 with column 1.
  WriteFileBytes(dir_ / "layout.scr", EncodeScreenImage(LayoutWith({{5, 1, "4"}, {5, 20, "12"}})));
  PtySession s = Start();
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("Press Enter to build"));
  s.SendEnter();
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(s.Stderr(),
            "velptbcr: Layout.Scr: table 4 at row 5, column 1: a one-digit mark in column 1 is "
            "shown one column to its right; move it right by one column\n");
  EXPECT_EQ(RecordAt(ReadFileBytes(dir_ / "Tables.dat"), 4).col, 1);
}

TEST_F(TableBuilderProgramTest, AFileThatIsNoScreenImageIsRefused) {
  // A copy of Setup.Var, an empty file, a header cut short, and a FIFO nobody writes (whose
  // open would wait for ever).
  const std::string setup_var = "' Site setup\r\n01 Tax Rate *.06*\r\n";
  struct Row {
    const char* name;
    std::string bytes;  // "fifo" for the FIFO
    std::string err;
  } rows[] = {
      {"a text file", setup_var,
       "velptbcr: Layout.Scr: 33 bytes beginning with 0x27, not a screen image (7-byte header "
       "beginning with 0xFD)\n"},
      {"empty", "",
       "velptbcr: Layout.Scr: 0 bytes, not a screen image (7-byte header beginning with "
       "0xFD)\n"},
      {"header cut short", std::string("\xFD\x00\xB8", 3),
       "velptbcr: Layout.Scr: 3 bytes beginning with 0xFD, not a screen image (7-byte header "
       "beginning with 0xFD)\n"},
      {"a FIFO", "fifo",
       "velptbcr: Layout.Scr (not a regular file): error 75 (path/file access error)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // mkfifo fails if the name exists, so the layout from SetUp or from the row before has to go
    // first.
    fs::remove(dir_ / "layout.scr");
    if (row.bytes == "fifo") {
      ASSERT_EQ(mkfifo((dir_ / "layout.scr").c_str(), 0644), 0);
    } else {
      WriteFileBytes(dir_ / "layout.scr", row.bytes);
    }
    PtySession s = Start();
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.WaitForText("Press Enter to build"));
    s.SendEnter();
    EXPECT_EQ(s.WaitExit(), 1);
    EXPECT_EQ(s.Stderr(), row.err);
    EXPECT_FALSE(fs::exists(dir_ / "Tables.dat"));
  }
}

TEST_F(TableBuilderProgramTest, TwoLayoutsOfOneNameAreNamedNotMissing) {
  // Needs a file system that tells case apart: this file then stands beside the layout.scr from
  // SetUp, and the builder refuses to choose between them.
  WriteFileBytes(dir_ / "LAYOUT.SCR", EncodeScreenImage(LayoutWith({{5, 10, "1"}})));
  PtySession s = Start();
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("Press Enter to build"));
  s.SendEnter();
  EXPECT_EQ(s.WaitExit(), 1);
  EXPECT_EQ(s.Stderr(),
            "velptbcr: Layout.Scr (2 files match this name ignoring case: LAYOUT.SCR, "
            "layout.scr): error 64 (bad file name)\n");
  EXPECT_FALSE(fs::exists(dir_ / "Tables.dat"));
}

TEST_F(TableBuilderProgramTest, AnImageFarLargerThanItsFormatIsRefused) {
  std::string big = EncodeScreenImage(LayoutWith({{5, 10, "1"}}));
  // The start is still a valid image, so only the size can cause the refusal. The limit in the
  // message, 65542, is the 7-byte header plus 65535 bytes.
  big.resize(70000, 'x');
  WriteFileBytes(dir_ / "layout.scr", big);
  PtySession s = Start();
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("Press Enter to build"));
  s.SendEnter();
  EXPECT_EQ(s.WaitExit(), 1);
  EXPECT_EQ(s.Stderr(),
            "velptbcr: Layout.Scr (70000 bytes; at most 65542 expected): error 75 (path/file "
            "access error)\n");
  EXPECT_FALSE(fs::exists(dir_ / "Tables.dat"));
}
#endif  // VELP_HAVE_VTERM

}  // namespace
}  // namespace velp::tablebuilder
