// The tab sorter: which lines merge and which never do, the sums as the file stores them, and
// the rewrite of the tab file in place (or no write at all when the file is refused).
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shared/checkline_record.h"
#include "shared/errors.h"
#include "shared/recordfile.h"
#include "shared/tape.h"
#include "tabsorter/sort.h"

namespace velp::tabsorter {
namespace {

namespace fs = std::filesystem;
using R = CheckLineRecord;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Bytes(const R& r) { return std::string(r.bytes.begin(), r.bytes.end()); }

int ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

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
};

R Line(const L& l) {
  R r = R::EmptyTabHeader();
  r.SetText(R::kTimeStamp, "1200");
  r.SetText(R::kAmPm, "a");
  r.SetInt(R::kOperator, 3);
  r.SetText(R::kLineClass, l.cls);
  r.SetInt(R::kProductPage, 1);
  r.SetText(R::kLineCode, "00");
  r.SetText(R::kDescription, l.desc);
  r.SetInt(R::kQuantity, l.qty);
  r.SetText(R::kPrice, l.price);
  r.SetText(R::kTax, l.tax);
  r.SetText(R::kAmount, l.amount);
  r.SetText(R::kPatron, l.patron);
  r.SetText(R::kSent, l.sent);
  return r;
}

R Header(int next_free) {
  R h = R::EmptyTabHeader();
  h.SetInt(R::kOperator, 3);
  h.SetInt(R::kProductPage, next_free);
  h.SetDecimal(R::kAmount, 2.0f);
  h.SetInt(R::kTable, 12);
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
       {{"b", "BUD", 1, " .7", " .1", " .8"}, {"b", "BUD", 1, " .1", " .1", " .2"},
        {"d", "SODA", 1, " .1", " .1", " .1"}, {"d", "SODA", 1, " .1", " .1", " .1"},
        {"d", "SODA", 1, " .1", " .1", " .1"}},
       {{"b", "BUD", 2, " .8", " .2", " 1"}, {"d", "SODA", 3, " .3", " .3", " .3"}}},
      {"food lines stay two lines",
       {{"F", "BURGER", 1, " 8", " 0", " 8"}, {"F", "BURGER", 1, " 8", " 0", " 8"},
        {"f", "FRIES", 1, " 3", " 0", " 3"}, {"f", "FRIES", 1, " 3", " 0", " 3"}},
       {{"F", "BURGER", 1, " 8", " 0", " 8"}, {"F", "BURGER", 1, " 8", " 0", " 8"},
        {"f", "FRIES", 1, " 3", " 0", " 3"}, {"f", "FRIES", 1, " 3", " 0", " 3"}}},
      {"food and drink of one description stay apart; the drinks merge",
       {{"F", "SPECIAL", 1, " 4", " 0", " 4"}, {"b", "SPECIAL", 1, " 2", " 0", " 2"},
        {"b", "SPECIAL", 1, " 2", " 0", " 2"}},
       {{"F", "SPECIAL", 1, " 4", " 0", " 4"}, {"b", "SPECIAL", 2, " 4", " 0", " 4"}}},
      {"case and trailing characters differ",
       {{"b", "Bud", 1, " 2", " 0", " 2"}, {"b", "BUD", 1, " 2", " 0", " 2"},
        {"b", "BUD LIGHT", 1, " 2", " 0", " 2"}, {"b", "BUD LIGHTS", 1, " 2", " 0", " 2"}},
       {{"b", "Bud", 1, " 2", " 0", " 2"}, {"b", "BUD", 1, " 2", " 0", " 2"},
        {"b", "BUD LIGHT", 1, " 2", " 0", " 2"}, {"b", "BUD LIGHTS", 1, " 2", " 0", " 2"}}},
      {"a line described PROCESSED is kept",
       {{"d", "PROCESSED CHEESE", 1, " 6", " 0", " 6"}, {"b", "BUD", 1, " 2", " 0", " 2"}},
       {{"d", "PROCESSED CHEESE", 1, " 6", " 0", " 6"}, {"b", "BUD", 1, " 2", " 0", " 2"}}},
      {"cancelled lines are never merged, either case",
       {{"b", "BUD", 2, " 4", " 0", " 4"}, {"Z", "BUD", 1, " 2", " 0", " 2"},
        {"z", "BUD", 1, " 2", " 0", " 2"}, {"b", "BUD", 1, " 2", " 0", " 2"}},
       {{"b", "BUD", 3, " 6", " 0", " 6"}, {"Z", "BUD", 1, " 2", " 0", " 2"},
        {"z", "BUD", 1, " 2", " 0", " 2"}}},
      {"patrons of a split check stay apart",
       {{"b", "BUD", 1, " 2", " 0", " 2", "1"}, {"b", "BUD", 1, " 2", " 0", " 2", "2"},
        {"b", "BUD", 1, " 2", " 0", " 2", "1"}},
       {{"b", "BUD", 2, " 4", " 0", " 4", "1"}, {"b", "BUD", 1, " 2", " 0", " 2", "2"}}},
      {"sent and unsent stay apart",
       {{"b", "BUD", 1, " 2", " 0", " 2", "1", "P"}, {"b", "BUD", 1, " 2", " 0", " 2", "1", ""},
        {"b", "BUD", 1, " 2", " 0", " 2", "1", "P"}},
       {{"b", "BUD", 2, " 4", " 0", " 4", "1", "P"},
        {"b", "BUD", 1, " 2", " 0", " 2", "1", ""}}},
      {"order of first occurrence",
       {{"b", "A", 1, " 1", " 0", " 1"}, {"m", "B", 1, " 2", " 0", " 2"},
        {"b", "A", 1, " 1", " 0", " 1"}, {"d", "C", 1, " 3", " 0", " 3"},
        {"m", "B", 1, " 2", " 0", " 2"}},
       {{"b", "A", 2, " 2", " 0", " 2"}, {"m", "B", 2, " 4", " 0", " 4"},
        {"d", "C", 1, " 3", " 0", " 3"}}},
      {"sum below 1 has no leading zero",
       {{"b", "MINT", 1, " .25", " .02", " .27"}, {"b", "MINT", 1, " .25", " .02", " .27"}},
       {{"b", "MINT", 2, " .5", " .04", " .54"}}},
      {"sum cut to 8 characters",
       {{"b", "GOLD", 1, " 1234567", " .125", " 1234567"}, {"b", "GOLD", 1, " .125", " .5", " 1"}},
       {{"b", "GOLD", 2, " 1234567", " .625", " 1234568"}}},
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
      EXPECT_EQ(Bytes(out[i]), Bytes(want[i])) << "got " << out[i].Text(R::kDescription) << " "
                                               << out[i].Int(R::kQuantity) << " ["
                                               << out[i].Text(R::kPrice) << "]["
                                               << out[i].Text(R::kTax) << "]["
                                               << out[i].Text(R::kAmount) << "]";
    }
  }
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
  second.SetText(R::kReferenceCodes, "ZZZZZZ");
  std::vector<R> out = Consolidate(Header(4), {first, second});
  ASSERT_EQ(out.size(), 2u);
  R want = first;
  want.SetInt(R::kQuantity, 5);
  want.SetText(R::kPrice, " 10");
  want.SetText(R::kTax, " .5");
  want.SetText(R::kAmount, " 10.5");
  EXPECT_EQ(Bytes(out[1]), Bytes(want));
  // The header changes in its next free record number only.
  R header = Header(3);
  EXPECT_EQ(Bytes(out[0]), Bytes(header));
}

TEST(TabSorterTest, QuantityBeyondTwoByteIntegerIsOverflow) {
  std::vector<R> in = Lines({{"b", "BUD", 30000, " 1", " 0", " 1"},
                             {"b", "BUD", 3000, " 1", " 0", " 1"}});
  EXPECT_EQ(ErrorOf([&] { Consolidate(Header(4), in); }), kErrOverflow);
}

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `argv` in `dir` with its output in files of `log_dir`; the wait is bounded (30 s).
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& dir,
                     const std::string& log_dir) {
  const std::string out_path = log_dir + "/out", err_path = log_dir + "/err";
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  RunResult result;
  int status = 0;
  for (int i = 0; i < 3000; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
      result.out = FileBytes(out_path);
      result.err = FileBytes(err_path);
      return result;
    }
    timespec ts{0, 10'000'000};
    nanosleep(&ts, nullptr);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  ADD_FAILURE() << argv[0] << " did not end";
  return result;
}

// A site directory (drive C) with a PROD folder, as the current directory.
class TabSorterFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/velp-tabsort-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    dir_ = root_ + "/site";
    fs::create_directories(dir_ + "/PROD");
    fs::create_directory(root_ + "/logs");
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
    const char* c = getenv("VELP_DRIVE_C");
    if (c != nullptr) saved_drive_c_ = c;
    unsetenv("VELP_DRIVE_C");
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    if (!saved_drive_c_.empty()) setenv("VELP_DRIVE_C", saved_drive_c_.c_str(), 1);
    fs::remove_all(root_);
  }

  void WriteRecords(const std::string& rel, const std::vector<R>& records,
                    const std::string& tail = "") {
    std::ofstream out(dir_ + "/" + rel, std::ios::binary);
    for (const R& r : records) out.write(reinterpret_cast<const char*>(r.bytes.data()), 108);
    out << tail;
  }

  std::string Record(const std::string& bytes, size_t n) { return bytes.substr((n - 1) * 108, 108); }

  std::set<std::string> Entries() {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) names.insert(e.path());
    return names;
  }

  std::string root_, dir_;
  fs::path old_cwd_;
  std::string saved_drive_c_;
};

TEST_F(TabSorterFileTest, RewritesInPlaceAndLeavesTheRestOfTheFile) {
  // Header, three lines of which two merge, then two stale records past the next free one.
  R stale = Line({"b", "OLD", 1, " 1", " 0", " 1"});
  std::vector<R> file = {Header(5),
                         Line({"b", "BUD", 2, "2.50", " 0", "5.00"}),
                         Line({"F", "NACHOS", 1, " 7", " 0", " 7"}),
                         Line({"b", "BUD", 3, "2.50", " 0", "7.50"}),
                         stale,
                         stale};
  WriteRecords("PROD/tab12.chk", file);
  const std::string before = FileBytes(dir_ + "/PROD/tab12.chk");
  SortTabFile("c:\\PROD\\tab12.chk");
  const std::string after = FileBytes(dir_ + "/PROD/tab12.chk");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(Record(after, 1), Bytes(Header(4)));
  EXPECT_EQ(Record(after, 2), Bytes(Line({"b", "BUD", 5, " 5", " 0", " 12.5"})));
  EXPECT_EQ(Record(after, 3), Bytes(Line({"F", "NACHOS", 1, " 7", " 0", " 7"})));
  for (size_t n = 4; n <= 6; ++n) EXPECT_EQ(Record(after, n), Record(before, n)) << n;

  // Sorting again changes nothing.
  SortTabFile("c:\\PROD\\tab12.chk");
  EXPECT_EQ(FileBytes(dir_ + "/PROD/tab12.chk"), after);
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
  WriteRecords("PROD/tab40.chk", file);
  const std::string before = FileBytes(dir_ + "/PROD/tab40.chk");
  SortTabFile("c:\\prod\\TAB40.CHK");
  const std::string after = FileBytes(dir_ + "/PROD/tab40.chk");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(Record(after, 1), Bytes(Header(12)));
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    R want = Line({"b", "", 30, " 45", " 7.5", " 52.5"});
    want.SetText(R::kDescription, "ITEM " + std::to_string(i));
    EXPECT_EQ(Record(after, static_cast<size_t>(i) + 2), Bytes(want));
  }
  for (size_t n = 12; n <= 302; ++n) ASSERT_EQ(Record(after, n), Record(before, n)) << n;

  // 300 different lines are all kept.
  std::vector<R> distinct = {Header(302)};
  for (int i = 0; i < 300; ++i) {
    R line = Line({"b", "", 1, " 1", " 0", " 1"});
    line.SetText(R::kDescription, "DISTINCT " + std::to_string(i));
    distinct.push_back(line);
  }
  WriteRecords("PROD/tab41.chk", distinct);
  SortTabFile("c:\\PROD\\tab41.chk");
  std::string bytes;
  for (const R& r : distinct) bytes += Bytes(r);
  EXPECT_EQ(FileBytes(dir_ + "/PROD/tab41.chk"), bytes);
}

TEST_F(TabSorterFileTest, NoLinesAndNextFreeBelowTwo) {
  WriteRecords("PROD/tab1.chk", {Header(2), Line({"b", "OLD", 1, " 1", " 0", " 1"})});
  const std::string before = FileBytes(dir_ + "/PROD/tab1.chk");
  SortTabFile("c:\\PROD\\tab1.chk");
  EXPECT_EQ(FileBytes(dir_ + "/PROD/tab1.chk"), before);

  for (int next_free : {0, 1, -3}) {
    SCOPED_TRACE(next_free);
    WriteRecords("PROD/tab1.chk", {Header(next_free), Line({"b", "OLD", 1, " 1", " 0", " 1"})});
    const std::string old = FileBytes(dir_ + "/PROD/tab1.chk");
    SortTabFile("c:\\PROD\\tab1.chk");
    const std::string now = FileBytes(dir_ + "/PROD/tab1.chk");
    EXPECT_EQ(Record(now, 1), Bytes(Header(2)));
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
  WriteRecords("PROD/tab2.chk", {});
  // The header says 10, but the file ends after record 4: nothing of it may be rewritten.
  WriteRecords("PROD/tab3.chk", {Header(10), Line({"b", "BUD", 1, " 2", " 0", " 2"}),
                                 Line({"b", "BUD", 1, " 2", " 0", " 2"}),
                                 Line({"b", "BUD", 1, " 2", " 0", " 2"})});
  WriteRecords("PROD/tab4.chk", {Header(4), Line({"b", "BUD", 30000, " 2", " 0", " 2"}),
                                 Line({"b", "BUD", 3000, " 2", " 0", " 2"})});
  const std::string tab3 = FileBytes(dir_ + "/PROD/tab3.chk");
  const std::string tab4 = FileBytes(dir_ + "/PROD/tab4.chk");
  const std::set<std::string> before = Entries();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::ostringstream err;
    EXPECT_NE(RunSort(row.arg, err), 0);
    EXPECT_EQ(err.str(), row.err);
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(FileBytes(dir_ + "/PROD/tab2.chk"), "");
    EXPECT_EQ(FileBytes(dir_ + "/PROD/tab3.chk"), tab3);
    EXPECT_EQ(FileBytes(dir_ + "/PROD/tab4.chk"), tab4);
  }
}

TEST_F(TabSorterFileTest, ShortLastRecordReadsZeroPadded) {
  // Record 3 holds only its first 80 bytes (through the description); the rest reads as zeros.
  R cut = Line({"b", "BUD", 1, " 2", " 0", " 2"});
  std::string tail(cut.bytes.begin(), cut.bytes.begin() + 80);
  WriteRecords("PROD/tab5.chk", {Header(4), Line({"b", "BUD", 1, " 2", " 0", " 2"})}, tail);
  SortTabFile("c:\\PROD\\tab5.chk");
  const std::string after = FileBytes(dir_ + "/PROD/tab5.chk");
  // The cut record's patron is a zero byte, not "1": the two lines stay apart.
  EXPECT_EQ(Record(after, 1), Bytes(Header(4)));
  EXPECT_EQ(Record(after, 2), Bytes(Line({"b", "BUD", 1, " 2", " 0", " 2"})));
  EXPECT_EQ(Record(after, 3), tail + std::string(28, '\0'));
}

TEST_F(TabSorterFileTest, FileCutAtEveryLength) {
  std::string whole = Bytes(Header(4)) + Bytes(Line({"b", "BUD", 1, " 2", " 0", " 2"})) +
                      Bytes(Line({"b", "BUD", 1, " 2", " 0", " 2"}));
  for (size_t len = 0; len <= whole.size(); ++len) {
    SCOPED_TRACE(len);
    const std::string cut = whole.substr(0, len);
    std::ofstream(dir_ + "/PROD/tab8.chk", std::ios::binary) << cut;
    std::ostringstream err;
    int status = RunSort("c:\\PROD\\tab8.chk", err);
    const std::string after = FileBytes(dir_ + "/PROD/tab8.chk");
    if (len == 0 || (len > 8 && len <= 216)) {
      // No record 1, or a header whose lines end before record 3: refused, not written.
      EXPECT_EQ(status, 1);
      EXPECT_NE(err.str().find("error 62"), std::string::npos) << err.str();
      EXPECT_EQ(after, cut);
    } else if (len <= 8) {
      // The next free record number reads as 0: no lines, the header says 2.
      EXPECT_EQ(status, 0) << err.str();
      ASSERT_EQ(after.size(), 108u);
      R header;
      std::copy(after.begin(), after.end(), header.bytes.begin());
      EXPECT_EQ(header.Int(R::kProductPage), 2);
      EXPECT_EQ(after.substr(0, len), cut.substr(0, len));
    } else {
      EXPECT_EQ(status, 0) << err.str();
      R header;
      std::copy(after.begin(), after.begin() + 108, header.bytes.begin());
      R second;
      std::copy(after.begin() + 108, after.begin() + 216, second.bytes.begin());
      if (len > 216 + R::kPatron.offset) {
        // The cut line holds its description, quantity, sums and patron: it is merged, and
        // being past the new next free record it is left as it was.
        EXPECT_EQ(after.size(), len);
        EXPECT_EQ(header.Int(R::kProductPage), 3);
        EXPECT_EQ(second.Int(R::kQuantity), 2);
        EXPECT_EQ(after.substr(216), cut.substr(216));
      } else {
        // Its patron (or more) reads as zero bytes: it stays a line of its own, written whole.
        ASSERT_EQ(after.size(), 324u);
        EXPECT_EQ(header.Int(R::kProductPage), 4);
        EXPECT_EQ(second.Int(R::kQuantity), 1);
        EXPECT_EQ(after.substr(216), cut.substr(216) + std::string(324 - len, '\0'));
      }
    }
  }
}

TEST_F(TabSorterFileTest, TabHeldByAnotherStationIsNotTouched) {
  WriteRecords("PROD/tab6.chk", {Header(4), Line({"b", "BUD", 1, " 2", " 0", " 2"}),
                                 Line({"b", "BUD", 1, " 2", " 0", " 2"})});
  const std::string before = FileBytes(dir_ + "/PROD/tab6.chk");
  RecordFile other = OpenTabFile("c:\\PROD\\tab6.chk");
  std::ostringstream err;
  EXPECT_EQ(RunSort("c:\\PROD\\tab6.chk", err), 1);
  EXPECT_EQ(err.str(), "velptsrt: PROD/tab6.chk: error 70 (file held by another station)\n");
  EXPECT_EQ(FileBytes(dir_ + "/PROD/tab6.chk"), before);
}

TEST_F(TabSorterFileTest, RealProgram) {
  const std::string bin = std::string(VELP_BIN_DIR) + "/velptsrt";
  WriteRecords("PROD/tab12.chk", {Header(4), Line({"b", "BUD", 2, "2.50", " .2", "5.00"}),
                                  Line({"b", "BUD", 3, "2.50", " .3", "7.50"})});
  // The path as the POS terminal passes it, after a blank, in another letter case.
  RunResult ok = RunProgram({bin, " c:\\prod\\TAB12.CHK"}, dir_, root_ + "/logs");
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.out, "");
  EXPECT_EQ(ok.err, "");
  const std::string after = FileBytes(dir_ + "/PROD/tab12.chk");
  ASSERT_EQ(after.size(), 3u * 108);
  EXPECT_EQ(Record(after, 1), Bytes(Header(3)));
  EXPECT_EQ(Record(after, 2), Bytes(Line({"b", "BUD", 5, " 5", " .5", " 12.5"})));

  const std::set<std::string> before = Entries();
  RunResult missing = RunProgram({bin, "c:\\PROD\\tab99.chk"}, dir_, root_ + "/logs");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "velptsrt: PROD/tab99.chk: error 53 (file not found)\n");
  EXPECT_EQ(Entries(), before);
}

}  // namespace
}  // namespace velp::tabsorter
