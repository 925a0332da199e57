// The tape viewer's page: how one record is drawn, paging by nine with its "less than"
// comparisons, and what a page load reads into the record window.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "shared/base/errors.h"
#include "shared/base/numtext.h"
#include "shared/records/checkline_record.h"
#include "shared/screen/screen.h"
#include "tapeviewer/tape_page.h"
#include "tests/tapeviewer_tapes.h"
#include "tests/test_util.h"

namespace velp::tapeviewer {
namespace {

using R = CheckLineRecord;
using tapeviewer_test::TapeLine;
using tapeviewer_test::WriteTape;

// A line of table 5 with every shown field set.
CheckLineRecord TableLine() {
  // Each field gets a value that the cases below can tell apart in the drawn row. Of the reference
  // codes "AABBCC" they expect the last pair, "CC", at column 69.
  return testing::MakeLine({.time_stamp = "1405",
                            .am_pm = "p",
                            .operator_number = 12,
                            .line_class = "b",
                            .quantity = 2,
                            .price = testing::Stored(7.0f),
                            .tax = testing::Stored(0.42f),
                            .amount = testing::Stored(7.42f),
                            .remark = "",
                            .description = "Pint Lager",
                            .reference_number = " 12",
                            .reference_flag = "R",
                            .table = 5,
                            .reference_codes = "AABBCC"});
}

std::string Blanks(size_t n) { return std::string(n, ' '); }

// An 80-column row of blanks with each text placed from its column on.
std::string RowOf(const std::vector<std::pair<int, std::string>>& placed) {
  // Columns count from 1, so column 17 starts at index 16. Each replace takes out as many
  // characters as it puts in, which keeps the row at 80 as long as the text ends by column 80; a
  // longer text would make the row grow. Entries are placed in list order, so a later one
  // overwrites the end of an earlier one that reaches into its columns.
  std::string row = Blanks(80);
  for (const auto& [col, text] : placed)
    row.replace(static_cast<size_t>(col - 1), text.size(), text);
  return row;
}

// Each case draws one record on a fresh screen and compares whole rows, so a stray character
// between two fields fails just as a wrong field does.
TEST(TapeViewerRecordTest, EveryFieldLandsInItsColumns) {
  struct Case {
    const char* name;
    CheckLineRecord record;
    long number;
    std::string row;    // the record's row, all 80 columns
    std::string below;  // the row below it
  };
  CheckLineRecord direct = TableLine();
  // The two blanks mark the sale and are not read as a number: the expected row has nothing in
  // columns 72 and 73.
  direct.SetText(R::kTable, "  ");  // a direct sale: two blanks
  direct.SetText(R::kLineClass, "B");
  direct.SetInt(R::kOperator, 3);
  direct.SetText(R::kRemark, "SPECIAL PRICE");
  CheckLineRecord damaged = TableLine();
  // Text that is no number must come out as zero in the field's own format, "   0.00" for the
  // price and "   0" for the reference number, instead of stopping the drawing.
  damaged.SetText(R::kPrice, "INIT");  // no number at all
  damaged.SetText(R::kTax, "x.5");
  damaged.SetText(R::kAmount, "--1");
  damaged.SetText(R::kReferenceNumber, "AB");
  // Six characters land in a field of three: "%-1234" covers columns 38 to 43, then the class
  // takes column 42, so the row reads "%-12b4R" from column 38.
  damaged.SetInt(R::kQuantity, -1234);
  damaged.SetInt(R::kOperator, -5);
  // "%123" covers columns 72 to 75, and the first blank of the reference number "   0" then
  // replaces its 3.
  damaged.SetInt(R::kTable, 123);
  damaged.SetText(R::kReferenceCodes, "");
  // The count form is needed here: a string made from a plain literal of zero characters would end
  // at the first one and be empty.
  const std::string z1(1, '\0'), z2(2, '\0'), z4(4, '\0'), z20(20, '\0');
  const std::string lager = RowOf({{17, "Pint Lager"}});
  const Case cases[] = {
      {"a line from a tab", TableLine(), 3,
       RowOf({{2, "   3"},
              {8, "1405"},
              {12, "p"},
              {14, " 12"},
              {38, "  2"},
              {42, "b"},
              {44, "R"},
              {46, "   7.00"},
              {54, "  0.42"},
              {61, "   7.42"},
              {69, "CC"},
              {72, " 5"},
              {75, "  12"}}),
       lager},
      {"a direct sale shows no table; a special its remark", direct, 497,
       RowOf({{2, " 497"},
              {8, "1405"},
              {12, "p"},
              {14, " 3 "},
              {17, "SPECIAL PRICE"},
              {38, "  2"},
              {42, "B"},
              {44, "R"},
              {46, "   7.00"},
              {54, "  0.42"},
              {61, "   7.42"},
              {69, "CC"},
              {75, "  12"}}),
       lager},
      {"the initial record", R::Initial(), 1,
       RowOf({{2, "   1"},
              {14, " 0 "},
              {17, "INIT"},
              {38, "  0"},
              {46, "   0.00"},
              {54, "  0.00"},
              {61, "   0.00"},
              {69, "00"},
              {72, " 0"},
              {75, "   0"}}),
       RowOf({{17, "INIT"}})},
      {"an all-zero slot shows its code-0 characters", R{}, 501,
       RowOf({{2, " 501"},
              {8, z4},
              {12, z1},
              {14, " 0 "},
              {17, z20},
              {38, "  0"},
              {42, z1},
              {44, z1},
              {46, "   0.00"},
              {54, "  0.00"},
              {61, "   0.00"},
              {69, z2},
              {72, " 0"},
              {75, "   0"}}),
       RowOf({{17, z20}})},
      // "%-1234" runs over the class and "%123" over the reference number, and the field
      // written after each covers its end.
      {"numbers that are no numbers show 0; too wide ones their '%'", damaged, 10000,
       RowOf({{2, "%10000"},
              {8, "1405"},
              {12, "p"},
              {14, "-5 "},
              {38, "%-1234"},
              {42, "b"},
              {44, "R"},
              {46, "   0.00"},
              {54, "  0.00"},
              {61, "   0.00"},
              {72, "%123"},
              {75, "   0"}}),
       lager},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    // The fields go on row 7 and the description on row 8 from column 17. Row 9 has to stay blank,
    // because on a page the next record starts there.
    ShowRecord(screen, 7, c.number, c.record);
    EXPECT_EQ(screen.RowText(7), c.row);
    EXPECT_EQ(screen.RowText(8), c.below);
    EXPECT_EQ(screen.RowText(9), Blanks(80));
  }
}

// A tape grown past 99,999 records: the record number keeps to the six columns before the
// time, so the time stays whole.
TEST(TapeViewerRecordTest, ARecordNumberNeverRunsIntoTheTime) {
  // Up to 9999 the number is four wide. At 10000 and 99999 a leading '%' makes it six, at 100000
  // the six digits take all the room and the '%' goes, and from seven digits on the front is cut:
  // 1234567 shows as "234567".
  const std::pair<long, const char*> rows[] = {
      {1, "   1"},        {9999, "9999"},     {10000, "%10000"},  {99999, "%99999"},
      {100000, "100000"}, {654321, "654321"}, {1234567, "234567"}};
  for (const auto& [n, text] : rows) {
    SCOPED_TRACE(n);
    EXPECT_EQ(RecordNumberText(n), text);
    Screen screen;
    ShowRecord(screen, 5, n, TableLine());
    // Index 1 with length 6 is columns 2 to 7. FitText brings the expected text to that width, so
    // "   1" must be followed by two blanks.
    EXPECT_EQ(screen.RowText(5).substr(1, 6), FitText(text, 6));
    EXPECT_EQ(screen.RowText(5).substr(7, 5), "1405p");
  }
}

TEST(TapeViewerRecordTest, AShorterOperatorNumberCoversALongerOne) {
  Screen screen;
  CheckLineRecord r = TableLine();
  // The same screen is drawn three times. 123 shows as "%123" in columns 14 to 17, one more than
  // the usual three, so after 7 column 17 must be blank again as well.
  for (int op : {123, 12, 7}) {
    r.SetInt(R::kOperator, op);
    ShowRecord(screen, 5, 2, r);
  }
  EXPECT_EQ(screen.RowText(5).substr(13, 4), " 7  ");
}

TEST(TapeViewerRecordTest, ANumberFarTooWideStopsAtTheEndOfItsRow) {
  CheckLineRecord r = TableLine();
  // Written out, this is a '%' and 31 digits. From column 75 there is room for six characters, so
  // "%10000" is left and the rest must not wrap to the next row.
  r.SetText(R::kReferenceNumber, "1E30");
  // The amount starts at column 61 and would have about 300 digits, enough to fill several rows if
  // it were not stopped at column 80.
  r.SetText(R::kAmount, "9E+300");
  Screen screen;
  ShowRecord(screen, 21, 2, r);
  EXPECT_EQ(screen.RowText(21).substr(74), "%10000");
  EXPECT_EQ(screen.RowText(22), Blanks(16) + "Pint Lager" + Blanks(54));
  EXPECT_EQ(screen.RowText(23), Blanks(80));
  EXPECT_EQ(screen.RowText(24), Blanks(80));
}

TEST(TapeViewerRecordTest, AnyBytesStayOnTheRecordsTwoRows) {
  std::mt19937 random(1208);  // fixed seed: the same records on every run
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> digit('0', '9');
  for (int i = 0; i < 2000; ++i) {
    CheckLineRecord r;
    // The bytes take in control codes such as 7, 10 and 13. Drawn as characters they fill one cell
    // each; carried out as line ends they would move the text to other rows.
    for (auto& b : r.bytes) b = static_cast<uint8_t>(byte(random));
    if (i % 2 == 1) {
      // Decimal fields of digits and exponents, the widest numbers 8 characters can hold.
      for (Field f : {R::kPrice, R::kTax, R::kAmount, R::kReferenceNumber}) {
        std::string text(f.width, ' ');
        for (char& c : text) c = static_cast<char>(digit(random));
        // Eight digits become, for example, "4E+45678", an exponent far beyond the range of a
        // double. Fields of four characters or fewer keep their plain digits.
        if (f.width > 4) text.replace(1, 2, "E+");
        r.SetText(f, text);
      }
    }
    Screen screen;
    ShowRecord(screen, 21, 99999, r);
    // Rows 20 and 23 are the direct neighbours of the record's two rows. The index is printed on
    // failure because, with the fixed seed, it names the same record on the next run.
    for (int row : {1, 20, 23, 24, 25}) ASSERT_EQ(screen.RowText(row), Blanks(80)) << i;
    ASSERT_EQ(screen.RowText(22).substr(0, 16), Blanks(16)) << i;
    // The description may use columns 17 to 36 of the second row; the 16 columns before it and the
    // 44 after it stay blank.
    ASSERT_EQ(screen.RowText(22).substr(36), Blanks(44)) << i;
  }
}

TEST(TapeViewerRecordTest, TableNumberAndOperatorTexts) {
  struct Case {
    const char* name;
    std::string table_bytes;
    std::string table;
  };
  // The table is a two-byte number, low byte first: 0x64 0x00 is 100, and a blank followed by 0x01
  // is 32 + 256 = 288. Just the pair of two blanks is taken as a direct sale. The length 2 keeps
  // the zero byte in the string.
  const Case cases[] = {
      {"table 5", std::string("\x05\x00", 2), " 5"},
      {"table 12", std::string("\x0c\x00", 2), "12"},
      {"direct sale", "  ", "  "},
      {"zero", std::string("\x00\x00", 2), " 0"},
      {"too wide", std::string("\x64\x00", 2), "%100"},
      {"one blank is a number", std::string(" \x01", 2), "%288"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckLineRecord r;
    r.SetText(R::kTable, c.table_bytes);
    EXPECT_EQ(TableText(r), c.table);
  }
  CheckLineRecord r;
  // The text is a sign column, blank or '-', then the digits, filled up with blanks to three
  // characters. A number of three digits does not fit after the sign and gets a '%' in front,
  // which makes it four or five wide.
  const std::pair<int, const char*> operators[] = {{5, " 5 "},     {99, " 99"},  {0, " 0 "},
                                                   {-3, "-3 "},    {-12, "-12"}, {100, "%100"},
                                                   {-100, "%-100"}};
  for (const auto& [op, text] : operators) {
    r.SetInt(R::kOperator, op);
    EXPECT_EQ(OperatorText(r), text) << op;
  }
}

TEST(TapeViewerPagingTest, PagesMoveByNineOnlyWhileTheCountIsGreater) {
  struct Case {
    const char* name;
    long top;
    double count;
    long next;
  };
  // The rule under test is that the page moves to top + 9 if that is less than the count, and
  // otherwise stays. The count is a double so that a record cut short can take part: 10 is less
  // than 10.5 and the page moves, while a count of exactly 10 leaves it.
  const Case cases[] = {
      {"first page of 500", 1, 500, 10},
      {"487 + 9 is less than 500", 487, 500, 496},
      {"496 + 9 is not less than 500", 496, 500, 496},
      {"top + 9 equal to the count does not move", 1, 10, 1},
      {"one more record moves", 1, 11, 10},
      {"a record cut short counts as its fraction", 1, 10.5, 10},
      {"fewer than nine records", 1, 5, 1},
      {"an empty file", 1, 0, 1},
      {"past 500: a tape that grew", 496, 510, 505},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NextTop(c.top, c.count), c.next);
  }
  // Going back subtracts nine and stops at 1, so 9 and 10 both lead to 1, and 11 is the first top
  // that leads to 2.
  EXPECT_EQ(PreviousTop(1), 1);
  EXPECT_EQ(PreviousTop(9), 1);
  EXPECT_EQ(PreviousTop(10), 1);
  EXPECT_EQ(PreviousTop(11), 2);
  EXPECT_EQ(PreviousTop(505), 496);
}

class TapeViewerLoadTest : public ::testing::Test {
 protected:
  // The directory has to be declared before the path built from it, since members are set up in
  // the order of declaration.
  testing::TempDir tmp_{"velp-tapeviewer"};
  const std::string tape_ = tmp_.path() + "/day.TAP";
  // One window serves every load of a test, so slots filled by an earlier page are still there
  // when the next page is read.
  RecordWindow window_;
};

TEST_F(TapeViewerLoadTest, ReadsTenRecordsFromTheTopAndStopsAtTheEnd) {
  WriteTape(tape_, 500);
  // The return value is the record count of the whole file, not of the page: ten records are read
  // here and 500.0 comes back.
  EXPECT_EQ(LoadPage(tape_, 1, window_), 500.0);
  EXPECT_EQ(window_.size(), 10);
  EXPECT_EQ(window_.Slot(10), TapeLine(10));
  EXPECT_EQ(window_.Slot(11), R{});
  // The page at 496 reads 496-500 and record 501, the read that finds the end.
  EXPECT_EQ(LoadPage(tape_, 496, window_), 500.0);
  // The size is the highest record number a read has reached. The read that finds the end counts
  // too, which gives 501 for 500 records; 502 is not tried.
  EXPECT_EQ(window_.size(), 501);
  EXPECT_EQ(window_.Slot(500), TapeLine(500));
  EXPECT_EQ(window_.Slot(501), R{});
  EXPECT_EQ(window_.Slot(502), R{});
}

TEST_F(TapeViewerLoadTest, ATapePast500RecordsIsReadWhole) {
  WriteTape(tape_, 620);
  long top = 1;
  // The top settles well before 100 rounds: 68 moves lead from 1 to 613, and 613 + 9 = 622 is not
  // less than 620. The remaining rounds must leave it there.
  for (int i = 0; i < 100; ++i) top = NextTop(top, LoadPage(tape_, top, window_));
  EXPECT_EQ(top, 613);
  LoadPage(tape_, top, window_);
  EXPECT_EQ(window_.Slot(620), TapeLine(620));
  // Record 555 was read with the page at 550, several pages before the last load, and its slot
  // must still hold it.
  EXPECT_EQ(window_.Slot(555), TapeLine(555));
  EXPECT_EQ(window_.size(), 621);
}

TEST_F(TapeViewerLoadTest, EveryPageShowsItsRecordsPagingToTheEndAndBack) {
  // The window holds a few pages' worth of slots; paging far and back must still show every
  // record of the page in view.
  WriteTape(tape_, 1000);
  auto check_page = [&](long top) {
    for (long n = top; n < top + kPageRecords; ++n) {
      const R want = n == 1 ? R::Initial() : n <= 1000 ? TapeLine(static_cast<int>(n)) : R{};
      // A failed ASSERT leaves just this lambda, so the paging loops below go on to the next page;
      // the traces there tell which page failed.
      ASSERT_EQ(window_.Slot(n), want) << "record " << n;
    }
  };
  long top = 1;
  for (;;) {
    SCOPED_TRACE("down at " + std::to_string(top));
    const double count = LoadPage(tape_, top, window_);
    check_page(top);
    const long next = NextTop(top, count);
    // NextTop returning its own argument is the sign of the last page. Here that is 991, as 991 +
    // 9 equals the count of 1000.
    if (next == top) break;
    top = next;
  }
  EXPECT_EQ(top, 991);
  while (top > 1) {
    top = PreviousTop(top);
    SCOPED_TRACE("up at " + std::to_string(top));
    // Pages on the way back are loaded again, since their slots may have been given to later
    // records on the way down.
    LoadPage(tape_, top, window_);
    check_page(top);
  }
}

TEST_F(TapeViewerLoadTest, ARecordCutShortIsReadAsFarAsItGoes) {
  const CheckLineRecord last = TapeLine(6);
  // 54 bytes are half a record, so five whole records and this tail make a count of 5.5.
  WriteTape(tape_, 5, testing::RecordBytes(last).substr(0, 54));
  EXPECT_DOUBLE_EQ(LoadPage(tape_, 1, window_), 5.5);
  EXPECT_EQ(window_.size(), 6);  // the short record ends the load
  EXPECT_EQ(window_.Slot(5), TapeLine(5));
  CheckLineRecord expected;
  // The part that was read is kept and the bytes after it stay zero, as in a slot without a
  // record.
  std::copy_n(last.bytes.begin(), 54, expected.bytes.begin());
  EXPECT_EQ(window_.Slot(6), expected);
}

TEST_F(TapeViewerLoadTest, AnEmptyFileAndAMissingOne) {
  testing::WriteFileBytes(tape_, "");
  EXPECT_EQ(LoadPage(tape_, 1, window_), 0.0);
  EXPECT_EQ(window_.Slot(1), R{});
  std::filesystem::remove(tape_);
  // A missing file raises an error where an empty one gives a count of 0, so a caller can tell the
  // two apart.
  EXPECT_EQ(testing::ErrorOf([&] { LoadPage(tape_, 1, window_); }), kErrFileNotFound);
}

TEST_F(TapeViewerLoadTest, AShownPageIsWrittenOverThePreviousOne) {
  WriteTape(tape_, 30);
  Screen screen;
  LoadPage(tape_, 10, window_);
  ShowPage(screen, window_, 10);
  // A record takes two rows from row 5 on, so the record at top + 8 is on rows 21 and 22: record
  // 18 here, record 9 after the second load.
  EXPECT_EQ(screen.RowText(5).substr(0, 5), "   10");
  EXPECT_EQ(screen.RowText(22).substr(16, 20), "ITEM 18             ");
  LoadPage(tape_, 1, window_);
  ShowPage(screen, window_, 1);
  EXPECT_EQ(screen.RowText(5).substr(0, 40),
            RowOf({{2, "   1"}, {14, " 0 "}, {17, "INIT"}, {38, "  0"}}).substr(0, 40));
  EXPECT_EQ(screen.RowText(21).substr(0, 16),
            RowOf({{2, "   9"}, {8, "1405p"}, {14, " 9 "}}).substr(0, 16));
  // The description is written over its full 20 columns; otherwise the 8 of "ITEM 18" would remain
  // and the row would read "ITEM 98".
  EXPECT_EQ(screen.RowText(22).substr(16, 20), "ITEM 9              ");
  EXPECT_EQ(screen.RowText(23), Blanks(80));
}

}  // namespace
}  // namespace velp::tapeviewer
