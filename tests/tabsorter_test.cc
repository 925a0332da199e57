// The tab sorter: which lines merge and which never do, the sums as the file stores them, and
// the rewrite of the tab file in place (or no write at all when the file is refused).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shared/base/errors.h"
#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"
#include "shared/records/tab_file.h"
#include "tabsorter/sort.h"
#include "tests/support/line_record.h"
#include "tests/test_util.h"

namespace velp::tabsorter {
namespace {

namespace fs = std::filesystem;
using R = CheckLineRecord;
using namespace velp::testing;

// One tab line as the test writes it: the fields the sorter looks at, as stored texts.
struct L {
  const char* cls;
  const char* desc;
  int qty;
  const char* price;
  const char* tax;
  const char* amount;
  const char* patron = "1";
  const char* sent = "";
  const char* code = "00";
  const char* cond = "";
  const char* remark = "";
};

R Line(const L& l) {
  // Over a never-used tab header: the fields a line sets, the rest the header's.
  return testing::MakeLine({.time_stamp = "1200",
                            .am_pm = "a",
                            .operator_number = 3,
                            .line_class = l.cls,
                            .product_page = 1,
                            .quantity = l.qty,
                            .price = l.price,
                            .tax = l.tax,
                            .amount = l.amount,
                            .remark = l.remark,
                            .description = l.desc,
                            .condiment = l.cond,
                            .sent = l.sent,
                            .line_code = l.code,
                            .patron = l.patron});
}

R Header(int next_free) {
  R h = R::EmptyTabHeader();
  h.SetInt(R::kOperator, 3);
  h.SetInt(R::kProductPage, next_free);
  h.SetDecimal(R::kAmount, 2.0f);
  h.SetInt(R::kTable, 12);
  return h;
}

// The header a sort that moved lines writes: the tab's next generation.
R SortedHeader(int next_free) {
  R h = Header(next_free);
  TabHeader(h).NextGeneration();
  return h;
}

std::vector<R> Lines(const std::vector<L>& ls) {
  std::vector<R> out;
  for (const L& l : ls) out.push_back(Line(l));
  return out;
}

TEST(TabSorterTest, WhichLinesMergeAndTheirSums) {
  struct Row {
    const char* name;
    std::vector<L> in;
    std::vector<L> want;
  } rows[] = {
      {"same description merges: sums as decimal text",
       {{"b", "BUD", 2, "2.50", " .2", "5.00"}, {"b", "BUD", 3, "2.50", " .3", "7.50"}},
       {{"b", "BUD", 5, " 5", " .5", " 12.5"}}},
      {"sums carry no binary noise: .7 and .1 make .8, thirty taxes of .1 make 3",
       {{"b", "BUD", 1, " .7", " .1", " .8"},
        {"b", "BUD", 1, " .1", " .1", " .2"},
        {"d", "SODA", 1, " .1", " .1", " .1"},
        {"d", "SODA", 1, " .1", " .1", " .1"},
        {"d", "SODA", 1, " .1", " .1", " .1"}},
       {{"b", "BUD", 2, " .8", " .2", " 1"}, {"d", "SODA", 3, " .3", " .3", " .3"}}},
      {"a sum whose double is a little off its decimal text still fits: 4.77 and 4.77 make 9.54",
       {{"b", "PINT", 1, " 4.5", " .27", " 4.77"}, {"b", "PINT", 1, " 4.5", " .27", " 4.77"}},
       {{"b", "PINT", 2, " 9", " .54", " 9.54"}}},
      {"food lines stay two lines",
       {{"F", "BURGER", 1, " 8", " 0", " 8"},
        {"F", "BURGER", 1, " 8", " 0", " 8"},
        {"f", "FRIES", 1, " 3", " 0", " 3"},
        {"f", "FRIES", 1, " 3", " 0", " 3"}},
       {{"F", "BURGER", 1, " 8", " 0", " 8"},
        {"F", "BURGER", 1, " 8", " 0", " 8"},
        {"f", "FRIES", 1, " 3", " 0", " 3"},
        {"f", "FRIES", 1, " 3", " 0", " 3"}}},
      {"food and drink of one description stay apart; the drinks merge",
       {{"F", "SPECIAL", 1, " 4", " 0", " 4"},
        {"b", "SPECIAL", 1, " 2", " 0", " 2"},
        {"b", "SPECIAL", 1, " 2", " 0", " 2"}},
       {{"F", "SPECIAL", 1, " 4", " 0", " 4"}, {"b", "SPECIAL", 2, " 4", " 0", " 4"}}},
      {"case and trailing characters differ",
       {{"b", "Bud", 1, " 2", " 0", " 2"},
        {"b", "BUD", 1, " 2", " 0", " 2"},
        {"b", "BUD LIGHT", 1, " 2", " 0", " 2"},
        {"b", "BUD LIGHTS", 1, " 2", " 0", " 2"}},
       {{"b", "Bud", 1, " 2", " 0", " 2"},
        {"b", "BUD", 1, " 2", " 0", " 2"},
        {"b", "BUD LIGHT", 1, " 2", " 0", " 2"},
        {"b", "BUD LIGHTS", 1, " 2", " 0", " 2"}}},
      {"a line described PROCESSED is kept",
       {{"d", "PROCESSED CHEESE", 1, " 6", " 0", " 6"}, {"b", "BUD", 1, " 2", " 0", " 2"}},
       {{"d", "PROCESSED CHEESE", 1, " 6", " 0", " 6"}, {"b", "BUD", 1, " 2", " 0", " 2"}}},
      {"cancelled lines are never merged, either case",
       {{"b", "BUD", 2, " 4", " 0", " 4"},
        {"Z", "BUD", 1, " 2", " 0", " 2"},
        {"z", "BUD", 1, " 2", " 0", " 2"},
        {"b", "BUD", 1, " 2", " 0", " 2"}},
       {{"b", "BUD", 3, " 6", " 0", " 6"},
        {"Z", "BUD", 1, " 2", " 0", " 2"},
        {"z", "BUD", 1, " 2", " 0", " 2"}}},
      {"patrons of a split check stay apart",
       {{"b", "BUD", 1, " 2", " 0", " 2", "1"},
        {"b", "BUD", 1, " 2", " 0", " 2", "2"},
        {"b", "BUD", 1, " 2", " 0", " 2", "1"}},
       {{"b", "BUD", 2, " 4", " 0", " 4", "1"}, {"b", "BUD", 1, " 2", " 0", " 2", "2"}}},
      {"sent and unsent stay apart",
       {{"b", "BUD", 1, " 2", " 0", " 2", "1", "P"},
        {"b", "BUD", 1, " 2", " 0", " 2", "1", ""},
        {"b", "BUD", 1, " 2", " 0", " 2", "1", "P"}},
       {{"b", "BUD", 2, " 4", " 0", " 4", "1", "P"}, {"b", "BUD", 1, " 2", " 0", " 2", "1", ""}}},
      {"order of first occurrence",
       {{"b", "A", 1, " 1", " 0", " 1"},
        {"m", "B", 1, " 2", " 0", " 2"},
        {"b", "A", 1, " 1", " 0", " 1"},
        {"d", "C", 1, " 3", " 0", " 3"},
        {"m", "B", 1, " 2", " 0", " 2"}},
       {{"b", "A", 2, " 2", " 0", " 2"},
        {"m", "B", 2, " 4", " 0", " 4"},
        {"d", "C", 1, " 3", " 0", " 3"}}},
      {"sum below 1 has no leading zero",
       {{"b", "MINT", 1, " .25", " .02", " .27"}, {"b", "MINT", 1, " .25", " .02", " .27"}},
       {{"b", "MINT", 2, " .5", " .04", " .54"}}},
      {"a sum that needs more than 8 characters leaves its lines apart",
       {{"b", "GOLD", 1, " 1234567", " .125", " 1234567"}, {"b", "GOLD", 1, " .125", " .5", " 1"}},
       {{"b", "GOLD", 1, " 1234567", " .125", " 1234567"}, {"b", "GOLD", 1, " .125", " .5", " 1"}}},
      {"two of 5000.13 and two of 5000000 stay two lines each",
       {{"b", "MAGNUM", 1, " 5000.13", " 0", " 5000.13"},
        {"b", "MAGNUM", 1, " 5000.13", " 0", " 5000.13"},
        {"b", "CELLAR", 1, " 5000000", " 0", " 5000000"},
        {"b", "CELLAR", 1, " 5000000", " 0", " 5000000"}},
       {{"b", "MAGNUM", 1, " 5000.13", " 0", " 5000.13"},
        {"b", "MAGNUM", 1, " 5000.13", " 0", " 5000.13"},
        {"b", "CELLAR", 1, " 5000000", " 0", " 5000000"},
        {"b", "CELLAR", 1, " 5000000", " 0", " 5000000"}}},
      {"a line that does not fit the first merges with the next that fits",
       {{"b", "RUM", 1, " 9999999", " 0", " 9999999"},
        {"b", "RUM", 1, " 1", " 0", " 1"},
        {"b", "RUM", 1, " 1", " 0", " 1"}},
       {{"b", "RUM", 1, " 9999999", " 0", " 9999999"}, {"b", "RUM", 2, " 2", " 0", " 2"}}},
      {"two descriptions in turn, each first too big to take the others: order of first "
       "occurrence",
       {{"b", "RUM", 1, " 9999999", " 0", " 9999999"},
        {"b", "GIN", 1, " 9999999", " 0", " 9999999"},
        {"b", "RUM", 1, " 1", " 0", " 1"},
        {"b", "GIN", 1, " 1", " 0", " 1"},
        {"b", "RUM", 1, " 1", " 0", " 1"},
        {"b", "GIN", 1, " 1", " 0", " 1"}},
       {{"b", "RUM", 1, " 9999999", " 0", " 9999999"},
        {"b", "GIN", 1, " 9999999", " 0", " 9999999"},
        {"b", "RUM", 2, " 2", " 0", " 2"},
        {"b", "GIN", 2, " 2", " 0", " 2"}}},
      {"a shot, a minus quantity and a plain line of one description stay apart",
       {{"b", "VODKA", 1, " 4", " 0", " 4", "1", "", "00"},
        {"b", "VODKA", 1, " 4", " 0", " 4", "1", "", "06", "", "               S"},
        {"b", "VODKA", 1, " 4", " 0", " 4", "1", "", "02"},
        {"b", "VODKA", 1, " 4", " 0", " 4", "1", "", "06", "", "               S"},
        {"b", "VODKA", 1, " 4", " 0", " 4", "1", "", "00"}},
       {{"b", "VODKA", 2, " 8", " 0", " 8", "1", "", "00"},
        {"b", "VODKA", 2, " 8", " 0", " 8", "1", "", "06", "", "               S"},
        {"b", "VODKA", 1, " 4", " 0", " 4", "1", "", "02"}}},
      {"modifier lines stay under their items; other condiment markers must agree",
       {{"d", "BURGER", 1, " 8", " 0", " 8"},
        {"m", "NO ONION", 1, " 0", " 0", " 0", "1", "", "00", "COND"},
        {"d", "FRIES", 1, " 3", " 0", " 3"},
        {"d", "BURGER", 1, " 8", " 0", " 8"},
        {"m", "NO ONION", 1, " 0", " 0", " 0", "1", "", "00", "COND"},
        {"m", "CHEESE", 1, " 1", " 0", " 1", "1", "", "00", "COND"},
        {"d", "BURGER", 1, " 8", " 0", " 8"},
        {"d", "FRIES", 1, " 3", " 0", " 3"},
        {"d", "BURGER", 1, " 8", " 0", " 8"},
        {"b", "COLA", 1, " 2", " 0", " 2", "1", "", "00", "X"},
        {"b", "COLA", 1, " 2", " 0", " 2"}},
       {{"d", "BURGER", 1, " 8", " 0", " 8"},
        {"m", "NO ONION", 1, " 0", " 0", " 0", "1", "", "00", "COND"},
        {"d", "FRIES", 2, " 6", " 0", " 6"},
        {"d", "BURGER", 1, " 8", " 0", " 8"},
        {"m", "NO ONION", 1, " 0", " 0", " 0", "1", "", "00", "COND"},
        {"m", "CHEESE", 1, " 1", " 0", " 1", "1", "", "00", "COND"},
        {"d", "BURGER", 2, " 16", " 0", " 16"},
        {"b", "COLA", 1, " 2", " 0", " 2", "1", "", "00", "X"},
        {"b", "COLA", 1, " 2", " 0", " 2"}}},
      {"the whole sent marker must agree, not its first character",
       {{"b", "ALE", 1, " 3", " 0", " 3", "1", "P"},
        {"b", "ALE", 1, " 3", " 0", " 3", "1", "P2"},
        {"b", "ALE", 1, " 3", " 0", " 3", "1", "P"}},
       {{"b", "ALE", 2, " 6", " 0", " 6", "1", "P"}, {"b", "ALE", 1, " 3", " 0", " 3", "1", "P2"}}},
      {"negative amounts sum",
       {{"U", "COMP", 1, "-2.5", " 0", "-2.5"}, {"U", "COMP", 1, "-2.5", " 0", "-2.5"}},
       {{"U", "COMP", 2, "-5", " 0", "-5"}}},
      {"no lines", {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<R> in = Lines(row.in);
    std::vector<R> out = Consolidate(Header(static_cast<int>(in.size()) + 2), in);
    std::vector<R> want = {Header(static_cast<int>(row.want.size()) + 2)};
    for (const R& r : Lines(row.want)) want.push_back(r);
    ASSERT_EQ(out.size(), want.size());
    for (size_t i = 0; i < out.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(RecordBytes(out[i]), RecordBytes(want[i]))
          << "got " << out[i].Text(R::kDescription) << " " << out[i].Int(R::kQuantity) << " ["
          << out[i].Text(R::kPrice) << "][" << out[i].Text(R::kTax) << "]["
          << out[i].Text(R::kAmount) << "]";
    }
  }
}

TEST(TabSorterTest, FiftyLinesMergeWhileTheirSumFits) {
  // 40 lines of 250.75 make 10030; a 41st would need " 10280.75", so the last ten make a line
  // of their own. Nothing of the 12537.5 is lost.
  std::vector<R> in(50, Line({"b", "CHAMPAGNE", 1, " 250.75", " 0", " 250.75"}));
  std::vector<R> out = Consolidate(Header(52), in);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(RecordBytes(out[1]),
            RecordBytes(Line({"b", "CHAMPAGNE", 40, " 10030", " 0", " 10030"})));
  EXPECT_EQ(RecordBytes(out[2]),
            RecordBytes(Line({"b", "CHAMPAGNE", 10, " 2507.5", " 0", " 2507.5"})));
}

TEST(TabSorterTest, MergedLineKeepsEveryOtherFieldOfItsFirstOccurrence) {
  R first = Line({"b", "BUD", 1, " 2", " .1", " 2.1"});
  first.SetText(R::kTimeStamp, "1101");
  first.SetInt(R::kOperator, 7);
  first.SetText(R::kLineCode, "02");
  first.SetText(R::kReferenceCodes, "ABCDEF");
  R second = Line({"b", "BUD", 4, " 8", " .4", " 8.4"});
  second.SetText(R::kTimeStamp, "2359");
  second.SetInt(R::kOperator, 9);
  second.SetText(R::kAmPm, "p");
  second.SetText(R::kLineCode, "02");
  second.SetText(R::kReferenceCodes, "ZZZZZZ");
  std::vector<R> out = Consolidate(Header(4), {first, second});
  ASSERT_EQ(out.size(), 2u);
  R want = first;
  want.SetInt(R::kQuantity, 5);
  want.SetText(R::kPrice, " 10");
  want.SetText(R::kTax, " .5");
  want.SetText(R::kAmount, " 10.5");
  EXPECT_EQ(RecordBytes(out[1]), RecordBytes(want));
  // The header changes in its next free record number only.
  R header = Header(3);
  EXPECT_EQ(RecordBytes(out[0]), RecordBytes(header));
}

TEST(TabSorterTest, QuantityBeyondTwoByteIntegerIsOverflow) {
  std::vector<R> in =
      Lines({{"b", "BUD", 30000, " 1", " 0", " 1"}, {"b", "BUD", 3000, " 1", " 0", " 1"}});
  EXPECT_EQ(ErrorOf([&] { Consolidate(Header(4), in); }), kErrOverflow);
}

// A site directory (drive C) with a PROD folder, as the current directory.
class TabSorterFileTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir_ + "/PROD"); }

  std::string Record(const std::string& bytes, size_t n) {
    return bytes.substr((n - 1) * 108, 108);
  }

  std::set<std::string> Entries() {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) names.insert(e.path());
    return names;
  }

  testing::TempDir tmp_{"velp-tabsort"};
  const std::string dir_ = tmp_.path();
  testing::ScopedCwd cwd_{dir_};
  testing::ScopedEnv drive_c_{"VELP_DRIVE_C"};
};

TEST_F(TabSorterFileTest, RewritesInPlaceAndLeavesTheRestOfTheFile) {
  // Header, three lines of which two merge, then two stale records past the next free one. The
  // record the merge frees becomes an unused one, so no line past the tab's end reads as a
  // sale; the records past the old end are left as they were.
  R stale = Line({"b", "OLD", 1, " 1", " 0", " 1"});
  std::vector<R> file = {Header(5),
                         Line({"b", "BUD", 2, "2.50", " 0", "5.00"}),
                         Line({"F", "NACHOS", 1, " 7", " 0", " 7"}),
                         Line({"b", "BUD", 3, "2.50", " 0", "7.50"}),
                         stale,
                         stale};
  WriteRecords<R>("PROD/tab12.chk", file);
  const std::string before = ReadFileBytes(dir_ + "/PROD/tab12.chk");
  SortTabFile("c:\\PROD\\tab12.chk");
  const std::string after = ReadFileBytes(dir_ + "/PROD/tab12.chk");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(Record(after, 1), RecordBytes(SortedHeader(4)));
  EXPECT_EQ(Record(after, 2), RecordBytes(Line({"b", "BUD", 5, " 5", " 0", " 12.5"})));
  EXPECT_EQ(Record(after, 3), RecordBytes(Line({"F", "NACHOS", 1, " 7", " 0", " 7"})));
  EXPECT_EQ(Record(after, 4), RecordBytes(R::Initial()));
  for (size_t n = 5; n <= 6; ++n) EXPECT_EQ(Record(after, n), Record(before, n)) << n;

  // Sorting again changes nothing.
  SortTabFile("c:\\PROD\\tab12.chk");
  EXPECT_EQ(ReadFileBytes(dir_ + "/PROD/tab12.chk"), after);
}

TEST_F(TabSorterFileTest, ATabOf300Lines) {
  std::vector<R> file = {Header(302)};
  for (int i = 0; i < 300; ++i) {
    std::string desc = "ITEM " + std::to_string(i % 10);
    R line = Line({"b", "", 1, " 1.5", " .25", " 1.75"});
    line.SetText(R::kDescription, desc);
    file.push_back(line);
  }
  R last_distinct = Line({"d", "LAST ONE", 1, " 9", " 0", " 9"});
  file.push_back(last_distinct);  // record 302: past the next free one, left alone
  WriteRecords<R>("PROD/tab40.chk", file);
  const std::string before = ReadFileBytes(dir_ + "/PROD/tab40.chk");
  SortTabFile("c:\\prod\\TAB40.CHK");
  const std::string after = ReadFileBytes(dir_ + "/PROD/tab40.chk");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(Record(after, 1), RecordBytes(SortedHeader(12)));
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    R want = Line({"b", "", 30, " 45", " 7.5", " 52.5"});
    want.SetText(R::kDescription, "ITEM " + std::to_string(i));
    EXPECT_EQ(Record(after, static_cast<size_t>(i) + 2), RecordBytes(want));
  }
  for (size_t n = 12; n <= 301; ++n) ASSERT_EQ(Record(after, n), RecordBytes(R::Initial())) << n;
  EXPECT_EQ(Record(after, 302), Record(before, 302));

  // 300 different lines are all kept.
  std::vector<R> distinct = {Header(302)};
  for (int i = 0; i < 300; ++i) {
    R line = Line({"b", "", 1, " 1", " 0", " 1"});
    line.SetText(R::kDescription, "DISTINCT " + std::to_string(i));
    distinct.push_back(line);
  }
  WriteRecords<R>("PROD/tab41.chk", distinct);
  SortTabFile("c:\\PROD\\tab41.chk");
  std::string bytes;
  for (const R& r : distinct) bytes += RecordBytes(r);
  EXPECT_EQ(ReadFileBytes(dir_ + "/PROD/tab41.chk"), bytes);
}

TEST_F(TabSorterFileTest, NoLinesAndNextFreeBelowTwo) {
  WriteRecords<R>("PROD/tab1.chk", {Header(2), Line({"b", "OLD", 1, " 1", " 0", " 1"})});
  const std::string before = ReadFileBytes(dir_ + "/PROD/tab1.chk");
  SortTabFile("c:\\PROD\\tab1.chk");
  EXPECT_EQ(ReadFileBytes(dir_ + "/PROD/tab1.chk"), before);

  for (int next_free : {0, 1, -3}) {
    SCOPED_TRACE(next_free);
    WriteRecords<R>("PROD/tab1.chk", {Header(next_free), Line({"b", "OLD", 1, " 1", " 0", " 1"})});
    const std::string old = ReadFileBytes(dir_ + "/PROD/tab1.chk");
    SortTabFile("c:\\PROD\\tab1.chk");
    const std::string now = ReadFileBytes(dir_ + "/PROD/tab1.chk");
    EXPECT_EQ(Record(now, 1), RecordBytes(Header(2)));
    EXPECT_EQ(Record(now, 2), Record(old, 2));
  }
}

TEST_F(TabSorterFileTest, RefusedFilesAreNotWritten) {
  struct Row {
    const char* name;
    std::string arg;
    std::string err;
  } rows[] = {
      {"missing file", "c:\\PROD\\tab77.chk",
       "velptsrt: PROD/tab77.chk: error 53 (file not found)\n"},
      {"missing directory", "c:\\NOPE\\tab1.chk",
       "velptsrt: c:\\NOPE\\tab1.chk: error 76 (path not found)\n"},
      {"empty file", "c:\\PROD\\tab2.chk",
       "velptsrt: PROD/tab2.chk: error 62 (input past end of file)\n"},
      {"next free past the end", "c:\\PROD\\tab3.chk",
       "velptsrt: PROD/tab3.chk: error 62 (input past end of file)\n"},
      {"quantity overflow", "c:\\PROD\\tab4.chk", "velptsrt: PROD/tab4.chk: error 6 (overflow)\n"},
      {"no argument", "  ", "velptsrt: usage: velptsrt TABFILE\n"},
  };
  WriteRecords<R>("PROD/tab2.chk", {});
  // The header says 10, but the file ends after record 4: nothing of it may be rewritten.
  WriteRecords<R>("PROD/tab3.chk", {Header(10), Line({"b", "BUD", 1, " 2", " 0", " 2"}),
                                    Line({"b", "BUD", 1, " 2", " 0", " 2"}),
                                    Line({"b", "BUD", 1, " 2", " 0", " 2"})});
  WriteRecords<R>("PROD/tab4.chk", {Header(4), Line({"b", "BUD", 30000, " 2", " 0", " 2"}),
                                    Line({"b", "BUD", 3000, " 2", " 0", " 2"})});
  const std::string tab3 = ReadFileBytes(dir_ + "/PROD/tab3.chk");
  const std::string tab4 = ReadFileBytes(dir_ + "/PROD/tab4.chk");
  const std::set<std::string> before = Entries();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::ostringstream err;
    EXPECT_NE(RunSort(row.arg, err), 0);
    EXPECT_EQ(err.str(), row.err);
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(ReadFileBytes(dir_ + "/PROD/tab2.chk"), "");
    EXPECT_EQ(ReadFileBytes(dir_ + "/PROD/tab3.chk"), tab3);
    EXPECT_EQ(ReadFileBytes(dir_ + "/PROD/tab4.chk"), tab4);
  }
}

TEST_F(TabSorterFileTest, FileCutAtEveryLength) {
  std::string whole = RecordBytes(Header(4)) +
                      RecordBytes(Line({"b", "BUD", 1, " 2", " 0", " 2"})) +
                      RecordBytes(Line({"b", "BUD", 1, " 2", " 0", " 2"}));
  WriteFileBytes(dir_ + "/PROD/tab8.chk", "");
  const std::set<std::string> entries = Entries();
  for (size_t len = 0; len <= whole.size(); ++len) {
    SCOPED_TRACE(len);
    const std::string cut = whole.substr(0, len);
    WriteFileBytes(dir_ + "/PROD/tab8.chk", cut);
    std::ostringstream err;
    int status = RunSort("c:\\PROD\\tab8.chk", err);
    const std::string after = ReadFileBytes(dir_ + "/PROD/tab8.chk");
    if (len % 108 != 0) {
      // Not a whole number of records: refused with its length, not written.
      EXPECT_EQ(status, 1);
      EXPECT_EQ(err.str(), "velptsrt: c:\\PROD\\tab8.chk: " + std::to_string(len) +
                               " bytes, not a whole number of 108-byte records\n");
      EXPECT_EQ(after, cut);
    } else if (len < whole.size()) {
      // No record 1, or a header whose lines end before record 3: refused, not written.
      EXPECT_EQ(status, 1);
      EXPECT_NE(err.str().find("error 62"), std::string::npos) << err.str();
      EXPECT_EQ(after, cut);
    } else {
      EXPECT_EQ(status, 0) << err.str();
      EXPECT_EQ(Record(after, 1), RecordBytes(SortedHeader(3)));
      EXPECT_EQ(Record(after, 2), RecordBytes(Line({"b", "BUD", 2, " 4", " 0", " 4"})));
      EXPECT_EQ(Record(after, 3), RecordBytes(R::Initial())) << "the merged line's old place";
    }
    EXPECT_EQ(Entries(), entries);  // no redo file or other file left behind
  }
}

TEST_F(TabSorterFileTest, ATabHeldByAnotherStationIsWaitedForAWhile) {
  WriteRecords<R>("PROD/tab6.chk", {Header(4), Line({"b", "BUD", 1, " 2", " 0", " 2"}),
                                    Line({"b", "BUD", 1, " 2", " 0", " 2"})});
  const std::string before = ReadFileBytes(dir_ + "/PROD/tab6.chk");
  std::optional<RecordFile> other = OpenTabFile("c:\\PROD\\tab6.chk");
  std::ostringstream err;
  EXPECT_EQ(RunSort("c:\\PROD\\tab6.chk", err, std::chrono::milliseconds(300)), 1);
  EXPECT_EQ(err.str(), "velptsrt: PROD/tab6.chk: error 70 (file held by another station)\n");
  EXPECT_EQ(ReadFileBytes(dir_ + "/PROD/tab6.chk"), before);
  // Held only for a moment, as a station holds a tab for one step: the station lets it go once
  // the sort has found it held, and the sort, trying again, runs.
  CloseWatch tries(dir_ + "/PROD/tab6.chk");
  std::thread station([&] {
    EXPECT_TRUE(tries.WaitForCloses(1)) << "the sort never tried the tab";
    other.reset();
  });
  std::ostringstream later;
  EXPECT_EQ(RunSort("c:\\PROD\\tab6.chk", later, std::chrono::seconds(30)), 0) << later.str();
  station.join();
  EXPECT_EQ(Record(ReadFileBytes(dir_ + "/PROD/tab6.chk"), 1), RecordBytes(SortedHeader(3)));
}

TEST_F(TabSorterFileTest, RealProgram) {
  const std::string bin = std::string(VELP_BIN_DIR) + "/velptsrt";
  WriteRecords<R>("PROD/tab12.chk", {Header(4), Line({"b", "BUD", 2, "2.50", " .2", "5.00"}),
                                     Line({"b", "BUD", 3, "2.50", " .3", "7.50"})});
  // The path as the POS terminal passes it, after a blank, in another letter case.
  RunResult ok = RunProgram(bin, {" c:\\prod\\TAB12.CHK"}, dir_);
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.out, "");
  EXPECT_EQ(ok.err, "");
  const std::string after = ReadFileBytes(dir_ + "/PROD/tab12.chk");
  ASSERT_EQ(after.size(), 3u * 108);
  EXPECT_EQ(Record(after, 1), RecordBytes(SortedHeader(3)));
  EXPECT_EQ(Record(after, 2), RecordBytes(Line({"b", "BUD", 5, " 5", " .5", " 12.5"})));

  const std::set<std::string> before = Entries();
  RunResult missing = RunProgram(bin, {"c:\\PROD\\tab99.chk"}, dir_);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "velptsrt: PROD/tab99.chk: error 53 (file not found)\n");
  EXPECT_EQ(Entries(), before);
}

// The tab sorter killed at every step that changes a file: at its next open the tab reads as
// before or as sorted, and nothing else, and no redo file is left.
class TabSorterKillTest : public TabSorterFileTest {
 protected:
  void SetUp() override {
    VELP_SKIP_WITHOUT_KILL_POINTS();
    TabSorterFileTest::SetUp();
    // Beer, Wine, Beer, Cola = 16.70: the sort makes Beer x2, Wine, Cola, and the header says 5.
    WriteRecords<R>("PROD/tab9.chk", {Header(6), Line({"b", "BEER", 1, " 3.5", " 0", " 3.5"}),
                                      Line({"b", "WINE", 1, " 6.2", " 0", " 6.2"}),
                                      Line({"b", "BEER", 1, " 3.5", " 0", " 3.5"}),
                                      Line({"d", "COLA", 1, " 3.5", " 0", " 3.5"})});
    before_ = ReadFileBytes(tab_);
    RunResult plain = Sort(0);
    ASSERT_EQ(plain.status, 0) << plain.err;
    sorted_ = ReadFileBytes(tab_);
    ASSERT_NE(sorted_, before_);
    WriteFileBytes(tab_, before_);
  }

  // Runs the real sorter, killed at its `kill_at`th step (0: never).
  RunResult Sort(int kill_at) {
    RunOptions options;
    options.cwd = dir_;
    if (kill_at > 0) options.env = {"VELP_TEST_KILL_AT=" + std::to_string(kill_at)};
    return RunProgram(std::string(VELP_BIN_DIR) + "/velptsrt", {"c:\\PROD\\tab9.chk"}, options);
  }

  // The tab as its next reader sees it: opened as every reader opens a tab, then read whole.
  std::string NextRead() {
    RecordFile tab = OpenTabFile("c:\\PROD\\tab9.chk");
    tab.Close();
    return ReadFileBytes(tab_);
  }

  bool RedoLeft() { return fs::exists(tab_ + ".redo"); }

  const std::string tab_ = dir_ + "/PROD/tab9.chk";
  std::string before_;
  std::string sorted_;
};

TEST_F(TabSorterKillTest, KilledAtEveryStepTheTabReadsAsBeforeOrSorted) {
  int as_before = 0;
  int as_sorted = 0;
  int step = 1;
  for (;; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    ASSERT_LT(step, 100) << "the sort never ran to its end";
    WriteFileBytes(tab_, before_);
    RunResult run = Sort(step);
    if (run.status == 0) break;  // the sort has fewer steps: it ran to its end
    ASSERT_EQ(run.status, 128 + SIGKILL) << run.err;
    const std::string seen = NextRead();
    EXPECT_TRUE(seen == before_ || seen == sorted_);
    as_before += seen == before_;
    as_sorted += seen == sorted_;
    EXPECT_FALSE(RedoLeft());
    // Once a reader has seen it sorted, sorting again keeps it so.
    if (seen == sorted_) {
      ASSERT_EQ(Sort(0).status, 0);
      EXPECT_EQ(ReadFileBytes(tab_), sorted_);
    }
  }
  EXPECT_EQ(ReadFileBytes(tab_), sorted_);
  // A redo file of 5 records (the header, three lines and the place the merge freed): 4 steps
  // to put it on disk, one write of the 5 records into the tab, 2 to remove it.
  // Killed before its redo file is written whole the tab is as before; from then on, the
  // written bytes survive the kill even before they reach the disk, so it is sorted.
  EXPECT_EQ(step, 8);
  EXPECT_EQ(as_before, 2);
  EXPECT_EQ(as_sorted, 5);
}

TEST_F(TabSorterKillTest, ATabWrittenInPartIsCompletedFromItsRedoFile) {
  // The tab's records go in one write, which a kill cannot split but a power cut can: the
  // redo file on disk, the tab holding the first n records of the sort and the old bytes after
  // them. The next open completes it.
  ASSERT_EQ(Sort(6).status, 128 + SIGKILL);  // the tab written, its redo file not yet removed
  ASSERT_EQ(ReadFileBytes(tab_), sorted_);
  const std::string redo = ReadFileBytes(tab_ + ".redo");
  for (size_t n = 0; n <= 5; ++n) {
    SCOPED_TRACE(std::to_string(n) + " records of the sort on disk");
    WriteFileBytes(tab_ + ".redo", redo);
    WriteFileBytes(tab_, sorted_.substr(0, n * 108) + before_.substr(n * 108));
    EXPECT_EQ(NextRead(), sorted_);
    EXPECT_FALSE(RedoLeft());
  }
}

TEST_F(TabSorterKillTest, AReplayKilledInTurnIsFinishedByTheNextReader) {
  // Killed after its redo file was on disk, the sort is completed by the next open; that one
  // is killed too, at each of its steps, and a third open still finds the tab sorted.
  for (int replay_step = 1; replay_step <= 8; ++replay_step) {
    SCOPED_TRACE("replay killed at step " + std::to_string(replay_step));
    WriteFileBytes(tab_, before_);
    ASSERT_EQ(Sort(5).status, 128 + SIGKILL);  // the redo file on disk, the tab not written
    ASSERT_TRUE(RedoLeft());
    RunResult replay = Sort(replay_step);  // the sorter's own open replays first
    if (replay.status == 0) {
      EXPECT_EQ(ReadFileBytes(tab_), sorted_);
      continue;
    }
    ASSERT_EQ(replay.status, 128 + SIGKILL);
    EXPECT_EQ(NextRead(), sorted_);
    EXPECT_FALSE(RedoLeft());
  }
}

TEST_F(TabSorterKillTest, TheExportOfAStoppedSortSeesTheTabSorted) {
  // velpconv reads without the lock; a redo file beside the tab makes it complete the sort.
  ASSERT_EQ(Sort(5).status, 128 + SIGKILL);  // the redo file on disk, the tab not written
  ASSERT_TRUE(RedoLeft());
  RunResult exported =
      RunProgram(std::string(VELP_BIN_DIR) + "/velpconv", {"c:\\PROD\\tab9.chk"}, dir_);
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(ReadFileBytes(tab_), sorted_);
  EXPECT_FALSE(RedoLeft());
  const std::string text = ReadFileBytes(dir_ + "/testqa.dat");
  EXPECT_NE(text.find("\"BEER                \""), std::string::npos) << text;
  EXPECT_EQ(text.find("\"BEER                \"", text.find("BEER") + 1), std::string::npos)
      << "BEER is one merged line";
}

TEST_F(TabSorterKillTest, ARedoFileCutShortOrDamagedIsDropped) {
  // The redo file as a power cut could leave it: cut at every length or with a byte changed.
  // The tab keeps what it held, and the redo file goes.
  ASSERT_EQ(Sort(5).status, 128 + SIGKILL);  // redo on disk, tab not yet touched
  ASSERT_EQ(ReadFileBytes(tab_), before_);
  const std::string redo = ReadFileBytes(tab_ + ".redo");
  ASSERT_EQ(redo.size(), 8 + 8 + 5 * 108 + 8u);
  std::vector<std::string> damaged;
  for (size_t len = 0; len < redo.size(); ++len) damaged.push_back(redo.substr(0, len));
  for (size_t at : {0ul, 9ul, 12ul, 100ul, redo.size() - 1}) {
    std::string d = redo;
    d[at] = static_cast<char>(d[at] ^ 0x20);
    damaged.push_back(d);
  }
  for (const std::string& d : damaged) {
    SCOPED_TRACE("redo of " + std::to_string(d.size()) + " bytes");
    WriteFileBytes(tab_, before_);
    WriteFileBytes(tab_ + ".redo", d);
    EXPECT_EQ(NextRead(), before_);
    EXPECT_FALSE(RedoLeft());
  }
  // The whole redo file is replayed.
  WriteFileBytes(tab_ + ".redo", redo);
  EXPECT_EQ(NextRead(), sorted_);
}

}  // namespace
}  // namespace velp::tabsorter
