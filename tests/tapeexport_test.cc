// The tape export: records 2 to the end of a file of check records as testqa.dat, compared byte
// for byte with lines written out by hand, and the refusals that leave testqa.dat alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <future>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shared/base/command_line.h"
#include "shared/base/numtext.h"
#include "shared/records/checkline_record.h"
#include "shared/records/tape.h"
#include "tapeexport/export.h"
#include "tapeexport/number_text.h"
#include "tests/support/line_record.h"
#include "tests/test_util.h"

namespace velp::tapeexport {
namespace {

namespace fs = std::filesystem;
using R = CheckLineRecord;
using namespace velp::testing;

// A site directory (drive C) of its own, as the current directory.
class TapeExportTest : public ::testing::Test {
 protected:
  // Lists the names in the site directory itself, not those in its subdirectories. The set sorts
  // them, so two listings compare equal whatever order the directory iterator gives, and a
  // temporary file left behind shows up as an extra name.
  std::set<std::string> Entries() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename());
    return names;
  }

  std::string Output() { return ReadFileBytes(dir_ + "/testqa.dat"); }

  // The order of these members matters: each one after tmp_ needs the directory it made. They are
  // destroyed in reverse, so cwd_ goes before the directory it points to.
  testing::TempDir tmp_{"velp-export"};
  const std::string dir_ = tmp_.path();
  testing::ScopedCwd cwd_{dir_};
  testing::ScopedEnv drive_c_{"VELP_DRIVE_C"};
};

// The export of an initial record, column by column. The check number field holds two blanks,
// exported as 0 like a blank table number (read as a 2-byte integer they would be 8224).
const std::string kInitialLine =
    R"("    "," "," 0  "," "," 0  "," 0      "," 0  "," 0      "," 0      "," 0      ",)"
    R"("INIT                ","INIT                "," 0  "," ","    ","      ","00",)"
    R"(" 0  "," "," 0  ","00","00","00")";

// Goes through the whole path: make a tape, export it, and compare every line. Record 1 is not
// exported, so 500 records give 499 lines.
TEST_F(TapeExportTest, NewTapeExportsRecords2To500) {
  InitialiseTape("a122326.TAP");
  std::ostringstream err;
  ASSERT_EQ(RunExport("a122326.TAP", err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  const std::string out = Output();
  const std::string line = kInitialLine + "\r\n";
  // The total size is asserted first, so each substr below stays within the text and nothing can
  // follow the last line unnoticed.
  ASSERT_EQ(out.size(), 499 * line.size());
  for (size_t n = 0; n < 499; ++n) ASSERT_EQ(out.substr(n * line.size(), line.size()), line);
  EXPECT_FALSE(fs::exists(dir_ + "/testqa.dat.tmp"));
}

// A tab line paid onto the tape: every column filled, a quote in the description, a check
// number of four digits and table 12.
R TabLine() {
  // The number texts are chosen to show that the export writes values and does not copy bytes: the
  // tax " .40" comes out as " .4     ", without its last zero. The line code is left at its
  // default, which the tests below expect as "00".
  return testing::MakeLine({.time_stamp = "1425",
                            .am_pm = "p",
                            .operator_number = 5,
                            .line_class = "b",
                            .product_page = 3,
                            .key_index = 2.5f,
                            .quantity = 2,
                            .price = " 5",
                            .tax = " .40",
                            .amount = " 5.4",
                            .remark = "",
                            .description = "BUD \"LITE\"",
                            .reference_number = " 12",
                            .reference_flag = "Y",
                            .condiment = "COND",
                            .sent = "P",
                            .check_number = 1234,
                            .patron = "1",
                            .table = 12,
                            .reference_codes = "AABBCC"});
}

// A direct-sale line: table two blanks, a price of eight digits, a negative amount and
// quantity.
R DirectSaleLine() {
  // The price fills all eight characters and so has no leading blank, yet it is exported as "
  // 12345.67", nine characters. The tax "-1E+03" is read with its exponent and comes out as "-1000
  // ". The description is a single quote, which must be doubled and still padded.
  return testing::MakeLine({.time_stamp = "0905",
                            .am_pm = "a",
                            .operator_number = 12,
                            .line_class = "U",
                            .key_index = 26,
                            .quantity = -1,
                            .price = "12345.67",
                            .tax = "-1E+03",
                            .amount = "-12.5",
                            .remark = " Coupon/Comp/Pr",
                            .description = "\"",
                            .line_code = "09",
                            .check_number = 7,
                            .patron = "1",
                            .table = std::nullopt,
                            .reference_codes = "123456"});
}

// Covers four records in one file: an opening record that must not appear in the output, a tab
// line, a direct sale and a record half filled with zero bytes.
TEST_F(TapeExportTest, HandMadeTapeByteForByte) {
  R opening = R::Initial();
  opening.SetText(R::kLineClass, "P");
  opening.SetText(R::kLineCode, "98");
  // The last record holds zero bytes after its first 50, as a gap a file system filled does.
  R initial = R::Initial();
  // The tail is 50 + 58 = 108 bytes, exactly one record, so the file still divides into whole
  // records. The cut falls inside the remark: its first ten characters survive as "INIT      " and
  // its other ten are zero bytes.
  WriteRecords<R>(
      "x.tap", {opening, TabLine(), DirectSaleLine()},
      std::string(initial.bytes.begin(), initial.bytes.begin() + 50) + std::string(58, '\0'));
  std::ostringstream err;
  ASSERT_EQ(RunExport("x.tap", err), 0) << err.str();

  // Runs of zero bytes for the text columns of 1, 2, 4 and 6 characters. They are built from a
  // count because a string made from a plain literal would end at its first zero byte.
  const std::string z1(1, '\0'), z2(2, '\0'), z4(4, '\0'), z6(6, '\0');
  // Integer columns are padded to four characters and decimal ones to eight, but a longer text is
  // kept whole, as " 1234" shows with five. In the last record, zero bytes in a number field give
  // " 0  ", while text columns carry them through unchanged.
  const std::string want =
      R"("1425","p"," 5  ","b"," 3  "," 2.5    "," 2  "," 5      "," .4     "," 5.4    ",)"
      R"("                    ","BUD ""LITE""          "," 12 ","Y","COND","P     ","00",)"
      R"(" 1234","1"," 12 ","AA","BB","CC")"
      "\r\n"
      R"("0905","a"," 12 ","U"," 0  "," 26     ","-1  "," 12345.67","-1000   ","-12.5   ",)"
      R"(" Coupon/Comp/Pr     ","""                   "," 0  "," ","    ","      ","09",)"
      R"(" 7  ","1"," 0  ","12","34","56")"
      "\r\n"
      R"("    "," "," 0  "," "," 0  "," 0      "," 0  "," 0      "," 0      "," 0      ",)"
      "\"INIT      " +
      std::string(10, '\0') + "\",\"" + std::string(20, '\0') + "\"," + R"(" 0  ",")" + z1 +
      R"(",")" + z4 + R"(",")" + z6 + R"(",")" + z2 + R"(",)" + R"(" 0  ",")" + z1 + R"(",)" +
      R"(" 0  ",")" + z2 + R"(",")" + z2 + R"(",")" + z2 + "\"\r\n";
  EXPECT_EQ(Output(), want);
}

// Check number 32 and table 32 hold a blank (0x20) as their first byte, each after a blank
// byte: a line code of two blanks (as a cash out has) and a blank patron.
R BlankByteNumbers() {
  // Stored low byte first, 32 is the bytes 0x20 0x00, so only half of the field looks blank. A
  // field counts as blank, and is exported as 0, only when both of its bytes are blanks. Taking
  // the blank before the field together with its first byte would wrongly give 0 here.
  return testing::MakeLine({.line_code = "  ", .check_number = 32, .patron = " ", .table = 32});
}

// Changes nothing but the amount, so a row that uses it tests how that one text is read and
// written again.
R WithAmount(const char* amount) {
  R r = TabLine();
  r.SetText(R::kAmount, amount);
  return r;
}

// Checks single columns inside a full line. Most of the expected texts include a neighbouring
// column to fix the place: in the tab line both the reference number and the table come out as "
// 12 ", and only the "1" before and the "AA" after tell that the table is meant.
TEST_F(TapeExportTest, ExportLineColumnsOfNote) {
  struct Row {
    const char* name;
    R record;
    std::string column;  // the text the line must contain
  } rows[] = {
      {"operator 5", TabLine(), R"(,"p"," 5  ","b",)"},
      {"check number of four digits is not cut", TabLine(), R"(,"00"," 1234","1",)"},
      {"table 12 as its integer", TabLine(), R"(,"1"," 12 ","AA",)"},
      {"table two blanks is 0", DirectSaleLine(), R"(,"1"," 0  ","12",)"},
      {"check 32 and table 32 after a blank byte are 32", BlankByteNumbers(),
       R"(,"  "," 32 "," "," 32 ",)"},
      {"price of eight digits kept whole", DirectSaleLine(), R"(," 12345.67",)"},
      {"amount -12.5", DirectSaleLine(), R"(,"-12.5   ",)"},
      {"quotes doubled", TabLine(), R"(,"BUD ""LITE""          ",)"},
      {"a stored 9.54 as it was stored", WithAmount(" 9.54"), R"(," 9.54   ",)"},
      {"a stored .1 as it was stored", WithAmount(" .1"), R"(," .1     ",)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // ExportLine gives the line without its line end; tests that compare whole files add "\r\n"
    // themselves.
    std::string line = ExportLine(row.record);
    EXPECT_NE(line.find(row.column), std::string::npos) << line;
  }
  // Every line stays 23 quoted columns, whatever quotes the texts hold.
  R quotes = TabLine();
  // Twenty quotes fill the remark and double to forty characters, and the patron becomes four
  // quotes in a row: one opens the column, two stand for the quote, one closes it.
  quotes.SetText(R::kRemark, std::string(20, '"'));
  quotes.SetText(R::kPatron, "\"");
  std::string line = ExportLine(quotes);
  int columns = 0;
  bool inside = false;
  // A small reader of quoted columns, independent of the export code. Outside a column it accepts
  // only commas; each opening quote counts one column.
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '"') {
      ASSERT_TRUE(inside || line[i] == ',') << "text outside quotes at " << i;
      continue;
    }
    // Two quotes together are one quote of the text, but only inside a column. Without the test of
    // inside, an opening quote followed by a doubled one would be paired with it, and the count
    // would go wrong.
    if (inside && i + 1 < line.size() && line[i + 1] == '"') {
      ++i;
      continue;
    }
    inside = !inside;
    if (inside) ++columns;
  }
  EXPECT_FALSE(inside);
  EXPECT_EQ(columns, 23);
}

// The export writes its numbers without the shared formatter; every text must be the one the
// shared rule writes. Decimal texts: every text of up to four characters from the characters
// that matter to the leading-number rule, every text NumberToText gives for a wide range of
// stored amounts, and random 8-character texts.
TEST(TapeExportNumberTest, NumbersAreWrittenAsTheNumberToTextRuleWritesThem) {
  // One buffer serves all the number writers below. Each returns the length it wrote, and the
  // string is built from that length, so no closing zero byte is needed.
  char out[kNumberTextBytes];
  // Compares the two ways for one text: the expected one reads the leading number and formats it
  // by the shared rule, the other goes straight from text to text. A failed assertion leaves only
  // this lambda, so the loops go on to their next text.
  auto check_decimal = [&](std::string_view text) {
    const std::string want = StoredDecimalText(LeadingNumber(text));
    ASSERT_EQ(std::string(out, StoredDecimal(text, out)), want) << "[" << text << "]";
  };
  // Twelve characters: the ten of the literal, a zero byte and 'd'. With lengths 0 to 4 that makes
  // 1 + 12 + 144 + 1728 + 20736 = 22621 texts.
  const std::string alphabet = std::string(" +-.0159Ex", 10) + '\0' + 'd';
  std::string text;
  for (int length = 0; length <= 4; ++length) {
    std::vector<size_t> digit(static_cast<size_t>(length), 0);
    for (;;) {
      text.clear();
      for (size_t d : digit) text += alphabet[d];
      check_decimal(text);
      // Counts up like an odometer in base 12, first position fastest: {11, 0} becomes {0, 1}.
      // When every position has wrapped, i reaches the size and this length is done. For length 0
      // that happens at once, after the empty text has been checked.
      size_t i = 0;
      for (; i < digit.size() && ++digit[i] == alphabet.size(); ++i) digit[i] = 0;
      if (i == digit.size()) break;
    }
  }
  // Covers about -2000.00 to 2000.00. The step of 7 shares no factor with 100, so every ending in
  // cents turns up.
  for (int cents = -200000; cents <= 200000; cents += 7) {
    check_decimal(FitText(NumberToText(static_cast<float>(cents) / 100), 8));
  }
  // Sizes the sweep above does not reach: fractions below a cent and values far beyond 2000.
  for (float v : {1e-8f, 3.5e-5f, 0.001f, 1234567.0f, 9999999.0f, 12345678.0f, 1e9f, -1e-7f}) {
    check_decimal(FitText(NumberToText(v), 8));
  }
  // The fixed start value makes the same 50000 texts on every run, so a failure can be repeated.
  uint32_t state = 1;
  const std::string chars = "  0123456789.-+E";
  for (int n = 0; n < 50000; ++n) {
    text.clear();
    for (int i = 0; i < 8; ++i) {
      // The unsigned arithmetic wraps at 32 bits by definition. The character is picked from the
      // upper half because the lowest four bits of such a generator repeat after at most 16 steps,
      // and chars holds 16 characters.
      state = state * 1664525u + 1013904223u;
      text += chars[(state >> 16) % chars.size()];
    }
    check_decimal(text);
  }
  // Every value of a signed 16-bit integer. The counter is an int so that it can pass 32767 and
  // end the loop.
  for (int v = -32768; v <= 32767; ++v) {
    ASSERT_EQ(std::string(out, IntegerText(v, out)), NumberToText(static_cast<float>(v)));
  }
  // The edges of a single: both zeros, values around seven digits, nearly the largest value,
  // infinity and NaN. Texts are compared, not values, since NaN is not equal even to itself.
  for (float v :
       {0.0f, -0.0f, 1.0f, 26.0f, -3.0f, 2.5f, 0.1f, 9999999.0f, 1e7f, 12345678.0f, -1e-9f, 3.4e38f,
        std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    ASSERT_EQ(std::string(out, SingleText(v, out)), NumberToText(v)) << v;
  }
  // Samples 4295 bit patterns over the whole range, negative numbers and NaNs among them. The
  // bound stops one step early; otherwise the addition could wrap past zero and the loop would not
  // end. A failure prints the bits, which identify a NaN better than its value.
  for (uint32_t bits = 0; bits < 0xFFFFFFFFu - 999983u; bits += 999983u) {
    const float v = std::bit_cast<float>(bits);
    ASSERT_EQ(std::string(out, SingleText(v, out)), NumberToText(v)) << bits;
  }
}

// A file with no more than its first record is a success with nothing to export: the old
// testqa.dat is replaced by an empty one, not kept. The blanks before the name are dropped.
TEST_F(TapeExportTest, RecordOneOnlyGivesAnEmptyFile) {
  WriteFileBytes(dir_ + "/testqa.dat", "old export\r\n");
  WriteRecords<R>("one.chk", {R::EmptyTabHeader()});
  std::ostringstream err;
  ASSERT_EQ(RunExport("  one.chk", err), 0) << err.str();
  EXPECT_TRUE(fs::exists(dir_ + "/testqa.dat"));
  EXPECT_EQ(Output(), "");
}

TEST_F(TapeExportTest, MoreThan32767RecordsAreExportedWhole) {
  // Record numbers here go past the largest signed 16-bit integer, 32767. The last record is
  // marked so that its arrival can be told from that of the identical ones before it.
  std::vector<R> records(32770, R::Initial());
  records.back().SetText(R::kDescription, "LAST");
  WriteRecords<R>("big.tap", records);
  std::ostringstream err;
  ASSERT_EQ(RunExport("big.tap", err), 0) << err.str();
  const std::string out = Output();
  size_t lines = 0;
  // Continues two characters after each find, past the whole line end. 32770 records less the
  // first give 32769 lines.
  for (size_t p = out.find("\r\n"); p != std::string::npos; p = out.find("\r\n", p + 2)) ++lines;
  EXPECT_EQ(lines, 32769u);
  std::string last = ExportLine(records.back()) + "\r\n";
  // Guards the subtraction below, which is unsigned and would wrap if the output were shorter than
  // one line.
  ASSERT_GE(out.size(), last.size());
  EXPECT_EQ(out.substr(out.size() - last.size()), last);
}

// Each refusal must give its exact message with the name as it was typed, return a status other
// than 0 and change nothing in the directory.
TEST_F(TapeExportTest, BadInputIsRefusedAndTestqaIsLeftAsItWas) {
  fs::create_directory(dir_ + "/adir");
  WriteFileBytes(dir_ + "/empty.tap", "");
  ASSERT_EQ(mkfifo((dir_ + "/pipe.tap").c_str(), 0644), 0);  // nobody writes: would block
  // One record of 108 bytes and 92 more make the 200 bytes named in the message.
  WriteFileBytes(dir_ + "/cut.tap", RecordBytes(R::Initial()) + std::string(92, ' '));
  struct Row {
    const char* name;
    std::string arg;
    std::string err;
  } rows[] = {
      {"missing file", "gone.tap", "velpconv: gone.tap: error 53 (file not found)\n"},
      {"missing directory", "c:\\nodir\\gone.tap",
       "velpconv: c:\\nodir\\gone.tap: error 76 (path not found)\n"},
      {"a directory", "adir", "velpconv: adir: error 75 (path/file access error)\n"},
      {"no record 1", "empty.tap", "velpconv: empty.tap: error 62 (input past end of file)\n"},
      {"a FIFO", "pipe.tap",
       "velpconv: pipe.tap (not a regular file): error 75 (path/file access "
       "error)\n"},
      {"not whole records", "cut.tap",
       "velpconv: cut.tap: 200 bytes, not a whole number of 108-byte records\n"},
      {"no argument", "   ", "velpconv: usage: velpconv FILE (a tape or tab file)\n"},
  };
  WriteFileBytes(dir_ + "/testqa.dat", "old export\r\n");
  // Taken once all the inputs and the old export are in place, so any difference later comes from
  // a run of the export.
  const std::set<std::string> before = Entries();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::ostringstream err;
    EXPECT_NE(RunExport(row.arg, err), 0);
    EXPECT_EQ(err.str(), row.err);
    EXPECT_EQ(Output(), "old export\r\n");
    EXPECT_EQ(Entries(), before);
  }
}

TEST_F(TapeExportTest, FileCutAtEveryLength) {
  R opening = R::Initial();
  std::string whole;
  for (const R& r : {opening, TabLine(), DirectSaleLine()}) whole += RecordBytes(r);
  // Cuts a file of three records, 324 bytes, at each length from 0 to 324. Only 108, 216 and 324
  // are accepted, giving no line, one line and two lines.
  for (size_t len = 0; len <= whole.size(); ++len) {
    SCOPED_TRACE(len);
    WriteFileBytes(dir_ + "/cut.tap", whole.substr(0, len));
    // Written again each time, because an accepted length has replaced it with a new export.
    WriteFileBytes(dir_ + "/testqa.dat", "old");
    std::ostringstream err;
    int status = RunExport("cut.tap", err);
    // Needs its own case before the remainder test: 0 divides evenly by 108, yet a file without
    // record 1 is refused.
    if (len == 0) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(Output(), "old");
      continue;
    }
    if (len % 108 != 0) {
      // A record cut short: the file is refused with its length, testqa.dat left alone.
      EXPECT_EQ(status, 1);
      EXPECT_EQ(err.str(), "velpconv: cut.tap: " + std::to_string(len) +
                               " bytes, not a whole number of 108-byte records\n");
      EXPECT_EQ(Output(), "old");
      continue;
    }
    ASSERT_EQ(status, 0) << err.str();
    std::string want;
    // Starts at 108 to pass over record 1. With a length of 108 the loop does not run, and the
    // expected output is empty.
    for (size_t start = 108; start < len; start += 108) {
      R r;
      std::copy(whole.begin() + static_cast<long>(start),
                whole.begin() + static_cast<long>(start + 108), r.bytes.begin());
      want += ExportLine(r) + "\r\n";
    }
    ASSERT_EQ(Output(), want);
  }
}

// The records are good, so the failure comes only when the output is put in place. The message
// must name testqa.dat, not a temporary file.
TEST_F(TapeExportTest, UnwritableOutputIsReported) {
  WriteRecords<R>("x.tap", {R::Initial(), TabLine()});
  fs::create_directory(dir_ + "/testqa.dat");  // the output name is taken by a directory
  const std::set<std::string> before = Entries();
  std::ostringstream err;
  EXPECT_NE(RunExport("x.tap", err), 0);
  EXPECT_EQ(err.str(), "velpconv: testqa.dat: error 75 (path/file access error)\n");
  EXPECT_TRUE(fs::is_directory(dir_ + "/testqa.dat"));
  EXPECT_EQ(Entries(), before);  // no temporary file left
}

TEST_F(TapeExportTest, TheTemporaryFileIsNeverOneFoundThere) {
  // A symlink where an export once put its temporary file: the file it points to stays.
  WriteRecords<R>("x.tap", {R::Initial(), TabLine()});
  WriteFileBytes(dir_ + "/victim.txt", "keep me\n");
  fs::create_symlink(dir_ + "/victim.txt", dir_ + "/testqa.dat.tmp");
  std::ostringstream err;
  ASSERT_EQ(RunExport("x.tap", err), 0) << err.str();
  EXPECT_EQ(ReadFileBytes(dir_ + "/victim.txt"), "keep me\n");
  EXPECT_EQ(Output(), ExportLine(TabLine()) + "\r\n");
  // The link is still there under its own name, and the run has added nothing but testqa.dat.
  EXPECT_EQ(Entries(),
            (std::set<std::string>{"testqa.dat", "testqa.dat.tmp", "victim.txt", "x.tap"}));
  EXPECT_EQ(fs::status(dir_ + "/testqa.dat").permissions() & fs::perms::others_write,
            fs::perms::none);
}

TEST_F(TapeExportTest, RunsAtOnceInOneFolderBothSucceed) {
  const std::string bin = std::string(VELP_BIN_DIR) + "/velpconv";
  WriteRecords<R>("a.tap", {R::Initial(), TabLine()});
  WriteRecords<R>("b.tap", {R::Initial(), DirectSaleLine()});
  const std::string a = ExportLine(TabLine()) + "\r\n";
  const std::string b = ExportLine(DirectSaleLine()) + "\r\n";
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    // The explicit policy starts a thread at once. With the default one the run could be put off
    // until get(), and the two programs would simply follow each other.
    auto first = std::async(std::launch::async, [&] { return RunProgram(bin, {"a.tap"}, dir_); });
    RunResult second = RunProgram(bin, {"b.tap"}, dir_);
    RunResult one = first.get();
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(second.status, 0) << second.err;
    const std::string out = Output();
    EXPECT_TRUE(out == a || out == b) << out;  // the later rename wins, whole
  }
  // After twenty rounds of two runs, no temporary file of either may remain.
  EXPECT_EQ(Entries(), (std::set<std::string>{"a.tap", "b.tap", "testqa.dat"}));
}

TEST_F(TapeExportTest, ArgumentTextJoinsWordsAndDropsLeadingBlanks) {
  struct Row {
    const char* name;
    std::vector<const char*> argv;
    std::string want;
  } rows[] = {
      {"no argument", {"velpconv"}, ""},
      {"one word", {"velpconv", "a.tap"}, "a.tap"},
      {"words joined", {"velpconv", "my", "tape.tap"}, "my tape.tap"},
      {"leading blanks dropped", {"velpconv", "  a.tap"}, "a.tap"},
      {"inner blanks kept", {"velpconv", " a  b"}, "a  b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // These argument lists have no closing null pointer, so the function must go by the count it
    // is given. The first entry, the program's name, is not part of the text.
    EXPECT_EQ(ArgumentText(static_cast<int>(row.argv.size()), row.argv.data()), row.want);
  }
}

TEST_F(TapeExportTest, RealProgram) {
  const std::string bin = std::string(VELP_BIN_DIR) + "/velpconv";
  fs::create_directory(dir_ + "/TAPES");
  // The name has a blank and mixed case, and it lies in a subdirectory. The words " tapes\my" and
  // "tape.tap" join to "tapes\my tape.tap", which must find it with the backslash taken as a
  // separator.
  WriteRecords<R>("TAPES/My Tape.TAP", {R::Initial(), TabLine(), DirectSaleLine()});
  // The argument is the words of the command line joined, matched ignoring case.
  RunResult ok = RunProgram(bin, {" tapes\\my", "tape.tap"}, dir_);
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.err, "");
  EXPECT_EQ(ok.out, "");  // nothing on the terminal, no clear-screen either
  EXPECT_EQ(Output(), ExportLine(TabLine()) + "\r\n" + ExportLine(DirectSaleLine()) + "\r\n");

  // A failed run after a good one must leave the earlier export as it is, and must not create the
  // file it was asked to read.
  const std::string before = Output();
  RunResult missing = RunProgram(bin, {"nothing.tap"}, dir_);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "velpconv: nothing.tap: error 53 (file not found)\n");
  EXPECT_EQ(Output(), before);
  EXPECT_FALSE(fs::exists(dir_ + "/nothing.tap"));
}

}  // namespace
}  // namespace velp::tapeexport
