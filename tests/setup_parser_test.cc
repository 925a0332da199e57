// Reading Setup.Var: value and comment lines, conversions, centring, the checks of the first
// ten values with their reports, and what ends the reading.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "setup/parser.h"
#include "setup/run.h"
#include "shared/screen/keys.h"
#include "shared/screen/screen.h"
#include "tests/support/screen_image.h"
#include "tests/support/test_backend.h"
#include "tests/test_util.h"

namespace velp::setup {
namespace {

namespace fs = std::filesystem;

// A Setup.Var that passes every check, one "label *value* remark" line per value, with the
// site's comment header; tests change lines of it.
class SetupFile {
 public:
  // Builds a complete valid file through Set, so a test changes just the lines it is about and
  // everything else still passes its check.
  SetupFile() {
    // The order here is the file order that the reader maps to fields. Most text is in lower case
    // so that the upper-casing shows in the results. One entry too few would leave a null pointer,
    // which Set cannot turn into a string.
    const char* values[kValueLines] = {
        ".06",      "150",       "The Bar",    "1 Main St", "Springfield", "",     ".tap",
        "n",        "Thank you", "y",          "Bar 1",     "LPT1",        "COM1", "LPT2",
        "LPT3",     "40",        "",           "7",         "c:\\tapes\\", "n",    "",
        "line one", "line two",  "line three", "line four", "-1",          ".25",  "100",
    };
    for (int i = 0; i < kValueLines; ++i) Set(i + 1, values[i]);
  }
  // Replaces value line `n` (from 1) with a labelled line holding `value`.
  SetupFile& Set(int n, const std::string& value) {
    // The value must not hold an asterisk itself: the reader stops at the second one, so "a*b"
    // would be read back as "A". Such lines go through SetRaw.
    return SetRaw(n, "Value " + std::to_string(n) + " *" + value + "* remark");
  }
  // Stores the line as given, with no label or asterisks added, which is how tests make malformed
  // lines. `n` must lie in 1 to kValueLines, since it indexes the array unchecked.
  SetupFile& SetRaw(int n, const std::string& line) {
    lines_[static_cast<size_t>(n - 1)] = line;
    return *this;
  }
  // Puts `line` before value line `n`.
  SetupFile& InsertBefore(int n, const std::string& line) {
    // Lines put before the same value line stay in the order of the calls, and they move every
    // later value line down by one in the file's line count.
    before_[static_cast<size_t>(n - 1)].push_back(line);
    return *this;
  }
  // Keeps the first `value_lines` value lines. Text then also leaves out whatever was inserted
  // before the dropped ones. The number must not exceed kValueLines, or Text would read past the
  // arrays.
  SetupFile& Truncate(int value_lines) {
    count_ = value_lines;
    return *this;
  }
  // Joins header, inserted lines and value lines. `eol` ends the lines after the header only, as
  // the two header lines end in CR LF whatever is passed.
  std::string Text(const std::string& eol = "\r\n") const {
    std::string text = "' Site setup\r\n'\r\n";
    for (int i = 0; i < count_; ++i) {
      for (const std::string& line : before_[static_cast<size_t>(i)]) text += line + eol;
      text += lines_[static_cast<size_t>(i)] + eol;
    }
    return text;
  }

 private:
  std::string lines_[kValueLines];
  std::vector<std::string> before_[kValueLines];
  int count_ = kValueLines;
};

// Runs the reader on text in memory. Tests that need to know how far the reading went build their
// own StringLines instead, because this one is gone on return.
ParseResult Parse(const std::string& text) {
  StringLines lines(text);
  return ParseSetupLines(lines);
}

// The two lines expected for one doubtful value. `number` is the value line in two digits, so "01"
// gives VELPARSE0001. `value` must be spelled as it is printed: a number that is not negative has
// a blank before it, and each number has one after it, as in " 2 ".
std::vector<std::string> Report(const char* number, const char* name, const std::string& value) {
  return {std::string("VELPARSE00") + number + " Possible Error in " + name +
              " Please Check Setup Variables.",
          "VELPARSE999: Value found was - " + value};
}

TEST(SetupParserTest, ValuesGoToTheirFieldsInFileOrder) {
  const ParseResult r = Parse(SetupFile().Text());
  // ASSERT rather than EXPECT, since the fields mean nothing after a failed reading; the message
  // is only evaluated when there is a failure to print.
  ASSERT_FALSE(r.failure.has_value()) << r.failure->Message();
  EXPECT_TRUE(r.report_lines.empty());
  const SetupBlock& b = r.block;
  EXPECT_EQ(b.tax_rate, 0.06f);
  EXPECT_EQ(b.starting_drawer_amount, 150.0f);
  // The name and address fields are stored already centred, with blanks on the left only: "THE
  // BAR" has 7 characters and gets 16 blanks. An empty address therefore becomes 20 blanks, while
  // the other empty texts below stay empty.
  EXPECT_EQ(b.bar_name, std::string(16, ' ') + "THE BAR");
  EXPECT_EQ(b.address1, std::string(15, ' ') + "1 MAIN ST");
  EXPECT_EQ(b.address2, std::string(14, ' ') + "SPRINGFIELD");
  EXPECT_EQ(b.address3, std::string(20, ' '));
  EXPECT_EQ(b.tape_suffix, ".TAP");
  EXPECT_EQ(b.waitress_mode, "N");
  EXPECT_EQ(b.check_memo, "THANK YOU");
  EXPECT_EQ(b.time_stamp_option, "Y");
  EXPECT_EQ(b.station_name, "BAR 1");
  EXPECT_EQ(b.check_printer, "LPT1");
  EXPECT_EQ(b.drawer_device, "COM1");
  EXPECT_EQ(b.order_printer, "LPT2");
  EXPECT_EQ(b.kitchen_printer, "LPT3");
  EXPECT_EQ(b.number_of_tables, 40.0f);
  EXPECT_EQ(b.reserved_text1, "");
  EXPECT_EQ(b.drawer_open_code, 7.0f);
  EXPECT_EQ(b.tape_path, "C:\\TAPES\\");
  EXPECT_EQ(b.network_tables, "N");
  EXPECT_EQ(b.reserved_text2, "");
  EXPECT_EQ(b.display_line1, "LINE ONE");
  EXPECT_EQ(b.display_line2, "LINE TWO");
  EXPECT_EQ(b.display_line3, "LINE THREE");
  EXPECT_EQ(b.display_line4, "LINE FOUR");
  EXPECT_EQ(b.minus_quantity, -1.0f);
  EXPECT_EQ(b.rounding_unit, 0.25f);
  EXPECT_EQ(b.special_price_limit, 100.0f);
}

// The value runs from the first asterisk to the second, or to the end of the line when there is no
// second. An empty value and no value differ: "**" gives an empty string, a line without an
// asterisk gives nullopt, which ends the reading in ParseSetupLines.
TEST(SetupParserTest, ValueOfOneLine) {
  struct Row {
    const char* name;
    std::string line;
    std::optional<std::string> value;
  } rows[] = {
      {"between two asterisks", "Tax Rate *0.06* six percent", "0.06"},
      {"no closing asterisk", "Label *abc", "ABC"},
      {"empty value", "Label ** remark", ""},
      {"lone asterisk at the end", "Label *", ""},
      {"third asterisk ignored", "*a*b*c", "A"},
      {"blanks kept", "Label *  a b  * x", "  A B  "},
      {"only a-z upper-cased", std::string("*\xE9t\xE9 [x]{y}~1.5e3*"),
       std::string("\xE9T\xE9 [X]{Y}~1.5E3")},
      {"label may hold anything", "' \"#=;'*ok*", "OK"},
      {"carriage return inside kept", "*a\rb*", "A\rB"},
      {"no asterisk", "Tax Rate 0.06", std::nullopt},
      {"empty line", "", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(LineValue(row.line), row.value);
  }
}

TEST(SetupParserTest, CommentLinesAreThoseStartingWithAnApostrophe) {
  // The comments inserted here hold asterisks too. Were one taken for a value line, each later
  // value would land one field too far, so the three fields checked below would show it.
  SetupFile file;
  file.InsertBefore(1, "'*9*")
      .InsertBefore(1, "'")
      .SetRaw(11, " 'Station *5*")  // a blank first: a value line
      .InsertBefore(12, "'Check Printer *PRN*")
      .InsertBefore(12, "' ");
  const ParseResult r = Parse(file.Text());
  ASSERT_FALSE(r.failure.has_value()) << r.failure->Message();
  EXPECT_EQ(r.block.tax_rate, 0.06f);
  EXPECT_EQ(r.block.station_name, "5");
  EXPECT_EQ(r.block.check_printer, "LPT1");
}

// Conversion never fails: blanks are dropped wherever they stand, the longest numeric start
// counts, and text without one gives 0. So " 1 2 . 5 " is 12.5 and "6% tax" is 6, and a mistyped
// number is noticed only where 0 is out of range.
TEST(SetupParserTest, NumberValues) {
  struct Row {
    const char* name;
    std::string text;
    float value;
  } rows[] = {
      {"plain", "0.06", 0.06f},
      {"no leading zero", ".06", 0.06f},
      {"blanks anywhere", " 1 2 . 5 ", 12.5f},
      {"leading numeric part", "6% tax", 6.0f},
      {"text that is no number", "six", 0.0f},
      {"empty", "", 0.0f},
      {"negative", "-1", -1.0f},
      {"exponent", "1E2", 100.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SetupNumber(row.text), row.value);
  }
}

// The rows fit (39 - length) / 2, rounded to the nearest whole number with halves going to the
// even one, and never below 0. Length 2 gives 18.5 and so 18, length 4 gives 17.5 and so 18 as
// well, length 14 gives 12.5 and so 12. Plain integer division would give 17 for length 4.
TEST(SetupParserTest, CentringBlanks) {
  struct Row {
    size_t length;
    int blanks;
  } rows[] = {
      {0, 20},  {1, 19}, {2, 18}, {3, 18}, {4, 18}, {10, 14}, {13, 13},
      {14, 12}, {37, 1}, {38, 0}, {39, 0}, {40, 0}, {45, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.length);
    EXPECT_EQ(CentringBlanks(row.length), row.blanks);
    const std::string text(row.length, 'X');
    // Centre must agree with CentringBlanks and add nothing on the right. Text of 38 or more
    // characters comes back unchanged, not cut.
    EXPECT_EQ(Centre(text), std::string(static_cast<size_t>(row.blanks), ' ') + text);
  }
}

// Both ends of each range are allowed: 0 to 1 for the tax rate, 0 to 5000 for the drawer, 1 to 99
// for the tables. A value outside is reported but still stored, and the reading goes on. "none"
// passes as a tax rate because it converts to 0.
TEST(SetupParserTest, NumberChecks) {
  struct Row {
    const char* name;
    int line;
    std::string value;
    float stored;
    // The report shows the converted number, not the text of the file: "1E9" comes back as " 1E+09
    // " and "-.01" as "-.01 ".
    std::vector<std::string> report;
  } rows[] = {
      {"tax rate 0", 1, "0", 0.0f, {}},
      {"tax rate 1", 1, "1", 1.0f, {}},
      {"tax rate 1.01", 1, "1.01", 1.01f, Report("01", "Tax Rate", " 1.01 ")},
      {"tax rate below 0", 1, "-.01", -0.01f, Report("01", "Tax Rate", "-.01 ")},
      {"tax rate no number", 1, "none", 0.0f, {}},
      {"drawer 0", 2, "0", 0.0f, {}},
      {"drawer 5000", 2, "5000", 5000.0f, {}},
      {"drawer 5000.01", 2, "5000.01", 5000.01f,
       Report("02", "Starting Drawer Amount", " 5000.01 ")},
      {"drawer below 0", 2, "-5", -5.0f, Report("02", "Starting Drawer Amount", "-5 ")},
      {"tables 1", 16, "1", 1.0f, {}},
      {"tables 99", 16, "99", 99.0f, {}},
      {"tables 0", 16, "0", 0.0f, Report("16", "Number of Tables", " 0 ")},
      {"tables below 1", 16, "-9999", -9999.0f, Report("16", "Number of Tables", "-9999 ")},
      {"tables 100", 16, "100", 100.0f, Report("16", "Number of Tables", " 100 ")},
      {"tables 1E9", 16, "1E9", 1e9f, Report("16", "Number of Tables", " 1E+09 ")},
      {"unchecked number", 26, "-9999", -9999.0f, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ParseResult r = Parse(SetupFile().Set(row.line, row.value).Text());
    ASSERT_FALSE(r.failure.has_value()) << r.failure->Message();
    // Picks the field that belongs to the row's value line. Any line other than 1, 2 and 16 falls
    // through to minus_quantity, so a row for a further line needs a branch of its own here.
    const float stored = row.line == 1    ? r.block.tax_rate
                         : row.line == 2  ? r.block.starting_drawer_amount
                         : row.line == 16 ? r.block.number_of_tables
                                          : r.block.minus_quantity;
    EXPECT_EQ(stored, row.stored);
    EXPECT_EQ(r.report_lines, row.report);
  }
}

// Checks on text run on the upper-cased value without trimming: ".TAP " and " Y" are reported for
// their blank. Texts of 39 characters pass and texts of 40 are reported, yet stored whole. An
// option accepts exactly one letter, so "YES" and an empty value are both reported.
TEST(SetupParserTest, TextChecks) {
  const std::string s12 = "ABCDEFGHIJKL";
  const std::string s39(39, 'M');
  const std::string s40 = "THE LONGEST BAR NAME ANYONE EVER WROTE!!";
  const std::string s45(45, 'Z');
  struct Row {
    const char* name;
    int line;
    std::string value;
    // A pointer to the member, so that one loop can check a different field in each row. It has to
    // name the field that value line `line` fills, as nothing ties the two together.
    std::string SetupBlock::*field;
    std::string stored;
    std::vector<std::string> report;
  } rows[] = {
      {"tape suffix .tap", 7, ".tap", &SetupBlock::tape_suffix, ".TAP", {}},
      {"tape suffix .xxx", 7, ".xxx", &SetupBlock::tape_suffix, ".XXX", {}},
      {"tape suffix without point", 7, "TAP", &SetupBlock::tape_suffix, "TAP",
       Report("07", "Tape Suffix", "TAP")},
      {"tape suffix not trimmed", 7, ".TAP ", &SetupBlock::tape_suffix, ".TAP ",
       Report("07", "Tape Suffix", ".TAP ")},
      {"waitress mode y", 8, "y", &SetupBlock::waitress_mode, "Y", {}},
      {"waitress mode YES", 8, "YES", &SetupBlock::waitress_mode, "YES",
       Report("08", "Waitress Mode", "YES")},
      {"waitress mode empty", 8, "", &SetupBlock::waitress_mode, "",
       Report("08", "Waitress Mode", "")},
      {"time stamp n", 10, "n", &SetupBlock::time_stamp_option, "N", {}},
      {"time stamp with a blank", 10, " Y", &SetupBlock::time_stamp_option, " Y",
       Report("10", "Time Stamp Option", " Y")},
      {"bar name of 12", 3, s12, &SetupBlock::bar_name, std::string(14, ' ') + s12, {}},
      {"bar name of 39", 3, s39, &SetupBlock::bar_name, s39, {}},
      {"bar name of 40", 3, s40, &SetupBlock::bar_name, s40, Report("03", "Bar Name", s40)},
      {"address1 of 40", 4, s40, &SetupBlock::address1, s40, Report("04", "Address1", s40)},
      {"address2 of 45", 5, s45, &SetupBlock::address2, s45, Report("05", "Address2", s45)},
      {"address3 lower case", 6, "ave", &SetupBlock::address3, std::string(18, ' ') + "AVE", {}},
      {"check memo of 39", 9, s39, &SetupBlock::check_memo, s39, {}},
      {"check memo of 10 not centred", 9, "thank you!", &SetupBlock::check_memo, "THANK YOU!", {}},
      {"check memo of 40", 9, s40, &SetupBlock::check_memo, s40, Report("09", "Check Memo", s40)},
      {"unchecked text", 20, "maybe", &SetupBlock::network_tables, "MAYBE", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ParseResult r = Parse(SetupFile().Set(row.line, row.value).Text());
    ASSERT_FALSE(r.failure.has_value()) << r.failure->Message();
    EXPECT_EQ(r.block.*row.field, row.stored);
    EXPECT_EQ(r.report_lines, row.report);
  }
}

TEST(SetupParserTest, SeveralReportsInFileOrderAndEveryValueKept) {
  const ParseResult r =
      Parse(SetupFile().Set(10, "x").Set(1, "2").Set(7, "tap").Set(28, "7").Text());
  ASSERT_FALSE(r.failure.has_value()) << r.failure->Message();
  std::vector<std::string> expected = Report("01", "Tax Rate", " 2 ");
  // Each Report is two lines, so the expected list has six, and every pair must stay together.
  for (const auto& part :
       {Report("07", "Tape Suffix", "TAP"), Report("10", "Time Stamp Option", "X")})
    expected.insert(expected.end(), part.begin(), part.end());
  EXPECT_EQ(r.report_lines, expected);
  EXPECT_EQ(r.block.tax_rate, 2.0f);
  EXPECT_EQ(r.block.tape_suffix, "TAP");
  EXPECT_EQ(r.block.time_stamp_option, "X");
  EXPECT_EQ(r.block.special_price_limit, 7.0f);
}

TEST(SetupParserTest, LineEnds) {
  // The reference result that each row below must equal, field by field, however its lines end.
  const ParseResult crlf = Parse(SetupFile().Text("\r\n"));
  ASSERT_FALSE(crlf.failure.has_value());
  struct Row {
    const char* name;
    std::string text;
  } rows[] = {
      {"LF alone", SetupFile().Text("\n")},
      {"last line without an end",
       [] {
         std::string t = SetupFile().Text();
         // Takes off the final CR LF, two characters, so the 28th value line ends with the text
         // itself and must still count.
         t.resize(t.size() - 2);
         return t;
       }()},
      {"closing asterisk missing before CR LF", SetupFile().SetRaw(8, "Mode *n").Text()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // In the row without a closing asterisk the value runs to the end of the line, so the CR has
    // to go with the line end. If it stayed, the value would be "N" plus a CR, which is neither Y
    // nor N and would be reported.
    const ParseResult r = Parse(row.text);
    ASSERT_FALSE(r.failure.has_value()) << r.failure->Message();
    EXPECT_EQ(r.block, crlf.block);
    EXPECT_TRUE(r.report_lines.empty());
  }
}

TEST(SetupParserTest, LinesAfterTheTwentyEighthAreNeverRead) {
  const std::string good = SetupFile().Text();
  // The first extra line would be a failure if it were read, since it has no asterisk. That there
  // is none shows the reader stops by count and not at the end of the text.
  const std::string text = good + "no asterisk here\r\n*more*\r\n";
  StringLines lines(text);
  const ParseResult r = ParseSetupLines(lines);
  ASSERT_FALSE(r.failure.has_value()) << r.failure->Message();
  // The count of consumed bytes takes in the line end of the 28th value line and nothing after it.
  EXPECT_EQ(lines.consumed(), good.size());
}

TEST(SetupParserTest, WhatEndsTheReading) {
  struct Row {
    const char* name;
    std::string text;
    std::string message;
    // Counts lines of text, not reports. Two doubtful values before the failure make 4.
    size_t report_lines;
  } rows[] = {
      {"empty file", "", "Setup.Var: ended after 0 value lines", 0},
      {"comments only", "'one\r\n'two\r\n", "Setup.Var: ended after 0 value lines", 0},
      {"27 value lines", SetupFile().Truncate(27).Text(), "Setup.Var: ended after 27 value lines",
       0},
      {"27 value lines and a comment", SetupFile().Truncate(27).Text() + "'*28*\r\n",
       "Setup.Var: ended after 27 value lines", 0},
      // Two header comment lines come first, so value line n is file line n + 2.
      {"empty line", SetupFile().SetRaw(5, "").Text(), "Setup.Var:7: value line without '*'", 0},
      {"no asterisk", SetupFile().SetRaw(12, "Check Printer LPT1").Text(),
       "Setup.Var:14: value line without '*'", 0},
      {"counted with comments", SetupFile().InsertBefore(3, "'x").SetRaw(3, "Bar").Text(),
       "Setup.Var:6: value line without '*'", 0},
      {"reports before the failure kept",
       SetupFile().Set(1, "9").Set(7, "t").SetRaw(20, "  ").Text(),
       "Setup.Var:22: value line without '*'", 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ParseResult r = Parse(row.text);
    // Must hold before the next line reads the failure, as an empty optional may not be
    // dereferenced.
    ASSERT_TRUE(r.failure.has_value());
    EXPECT_EQ(r.failure->Message(), row.message);
    EXPECT_EQ(r.report_lines.size(), row.report_lines);
  }
}

// Gives each test a temporary directory of its own, for reading through a real file and not a
// string.
class SetupFileTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& text) {
    testing::WriteFileBytes(dir_ + "/" + name, text);
  }
  testing::TempDir tmp_{"velp-setupvar"};
  // Has to stay below tmp_: members are initialised in the order they are declared, and this one
  // asks tmp_ for its path.
  const std::string dir_ = tmp_.path();
};

TEST_F(SetupFileTest, ReadsTheFileInAnyCaseAcrossLongLines) {
  // A display line longer than one read of the file, and the name spelled as DOS tools write it.
  const std::string long_line(10000, 'q');
  Write("SETUP.VAR", SetupFile().Set(22, long_line).Text());
  const ParseResult r = ParseSetupFile(dir_ + "/Setup.Var");
  ASSERT_FALSE(r.failure.has_value()) << r.failure->Message();
  EXPECT_EQ(r.block.display_line1, std::string(10000, 'Q'));
  // The fields after the long one show that the reading picked up at the right place once the long
  // line was put together.
  EXPECT_EQ(r.block.display_line2, "LINE TWO");
  EXPECT_EQ(r.block.special_price_limit, 100.0f);
}

TEST_F(SetupFileTest, FileThatCannotBeRead) {
  fs::create_directory(dir_ + "/dir");
  // A directory with the very name of the file: the name is found, but it cannot be read, which
  // gives error 75 and not 53.
  fs::create_directory(dir_ + "/dir/Setup.Var");
  struct Row {
    const char* name;
    std::string path;
    std::string what;
  } rows[] = {
      {"missing", dir_ + "/Setup.Var", "error 53 (file not found)"},
      {"a directory", dir_ + "/dir/Setup.Var", "error 75 (path/file access error)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ParseResult r = ParseSetupFile(row.path);
    ASSERT_TRUE(r.failure.has_value());
    // The message starts with the path as the caller gave it, here a full one; the start-up tests
    // below use the bare name and get that back.
    EXPECT_EQ(r.failure->Message(), row.path + ": " + row.what);
  }
}

// The words are joined with single blanks, then leading blanks go, a-z are upper-cased and ".EXE"
// is added unless the name already ends in it. A trailing blank stays and ends up before the
// extension. An empty argument leaves the extension alone.
TEST(SetupParserTest, ProgramName) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string program;
  } rows[] = {
      {"the station", {"velppos"}, "VELPPOS.EXE"},
      {"leading blanks dropped", {"   velppos"}, "VELPPOS.EXE"},
      {"trailing blanks kept", {"velppos "}, "VELPPOS .EXE"},
      {"words joined by a blank", {"my", "prog"}, "MY PROG.EXE"},
      {"only a-z upper-cased", {"v\xE9lp-1_x"}, "V\xE9LP-1_X.EXE"},
      {"empty argument", {""}, ".EXE"},
      {".EXE given: not added twice", {"velppos.exe"}, "VELPPOS.EXE"},
      {".EXE in any case", {"VelpPos.Exe"}, "VELPPOS.EXE"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ProgramName(row.args), row.program);
  }
}

// The start-up on a test back end, in a site directory of its own.
class SetupStartUpTest : public SetupFileTest {
 protected:
  // A title screen with a '#' in every cell, so what the reports leave of it shows.
  void WriteTitle() {
    Screen title;
    // Rows and columns count from 1 and include the last one. The attribute 0x1E is looked for
    // again after the reports, to show that untouched cells keep it.
    for (int row = 1; row <= Screen::kRows; ++row) {
      for (int col = 1; col <= Screen::kCols; ++col) title.PutCell(row, col, '#', 0x1E);
    }
    Write("VELPTITL.SCR", EncodeScreenImage(title));
  }
  static std::string Padded(const std::string& text) {
    // `text` may be at most Screen::kCols long. The subtraction is unsigned, so a longer one would
    // wrap round to an enormous count.
    return text + std::string(Screen::kCols - text.size(), '#');
  }
  // The base class is built first, so dir_ is ready here. From then on the bare names Setup.Var
  // and VELPTITL.SCR mean the files in this directory.
  testing::ScopedCwd cwd_{dir_};
};

TEST_F(SetupStartUpTest, ReportsOverTheTitleThenOneKey) {
  WriteTitle();
  Write("Setup.Var", SetupFile().Set(2, "6000").Set(5, std::string(45, 'a')).Text());
  // Two keys are queued so that the count left over tells how many were taken. The first is an
  // extended key, which must end the wait as a plain one does.
  auto owned =
      std::make_unique<TestBackend>(std::vector<std::string>{ExtendedKey(scan::F(1)), "x"});
  // Taken before the move: the console then owns the back end, but the object stays where it is,
  // so the reference holds as long as the console does.
  TestBackend& backend = *owned;
  Console console(std::move(owned));
  const StartUpResult r = StartUp(console);
  ASSERT_TRUE(r.block.has_value()) << r.failure;
  EXPECT_EQ(r.block->starting_drawer_amount, 6000.0f);
  // One key, extended or not, ends the wait; the screen was shown before it was read.
  EXPECT_EQ(backend.keys_left(), 1u);
  EXPECT_GE(backend.presents(), 1);
  const Screen& shown = backend.presented();
  const std::vector<std::string> lines = {
      "VELPARSE0002 Possible Error in Starting Drawer Amount Please Check Setup Variables.",
      "VELPARSE999: Value found was -  6000 ",
      "VELPARSE0005 Possible Error in Address2 Please Check Setup Variables.",
      "VELPARSE999: Value found was - " + std::string(45, 'A'),
  };
  // The first line is 83 characters: it goes on at row 2, and the rest follow it.
  EXPECT_EQ(shown.RowText(1), lines[0].substr(0, 80));
  // The 3 characters left of the 83 stand at the start of row 2, followed by '#', so writing a
  // line does not clear the rest of its row.
  EXPECT_EQ(shown.RowText(2), Padded(lines[0].substr(80)));
  EXPECT_EQ(shown.RowText(3), Padded(lines[1]));
  EXPECT_EQ(shown.RowText(4), Padded(lines[2]));
  EXPECT_EQ(shown.RowText(5), Padded(lines[3]));
  // Row 6 is the first below the reports and must still be the title, in its text and in its
  // attribute.
  EXPECT_EQ(shown.RowText(6), std::string(80, '#'));
  EXPECT_EQ(shown.at(6, 1).attr, 0x1E);
}

// Each failure must come back at once, with no block and the queued key unread. A missing title
// screen is a failure even with a good Setup.Var beside it. The size case is a valid file with
// kMaxSetupBytes of apostrophes behind it, so it is refused for its size, though its 28 values are
// fine.
TEST_F(SetupStartUpTest, StopsWithoutWaitingForAKey) {
  struct Row {
    const char* name;
    bool title;
    std::string setup_var;
    std::string failure;
  } rows[] = {
      {"no title screen", false, SetupFile().Text(), "VELPTITL.SCR: error 53 (file not found)"},
      {"no Setup.Var", true, "", "Setup.Var: error 53 (file not found)"},
      {"27 value lines", true, SetupFile().Truncate(27).Text(),
       "Setup.Var: ended after 27 value lines"},
      {"empty line", true, SetupFile().SetRaw(3, "").Text(), "Setup.Var:5: value line without '*'"},
      {"far larger than a setup file", true, SetupFile().Text() + std::string(kMaxSetupBytes, '\''),
       "Setup.Var (" + std::to_string(SetupFile().Text().size() + kMaxSetupBytes) +
           " bytes; at most 1048576 expected): error 75 (path/file access error)"},
      {"a FIFO", true, "fifo", "Setup.Var (not a regular file): error 75 (path/file access error)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one directory, so what the last row left has to go first. Removing a file
    // that is not there is no error.
    fs::remove(dir_ + "/VELPTITL.SCR");
    fs::remove(dir_ + "/Setup.Var");
    if (row.title) WriteTitle();
    // In this column "fifo" asks for a pipe instead of a file, and an empty string for no
    // Setup.Var at all.
    if (row.setup_var == "fifo") {
      ASSERT_EQ(mkfifo((dir_ + "/Setup.Var").c_str(), 0644), 0);  // nobody writes: would block
    } else if (!row.setup_var.empty()) {
      Write("Setup.Var", row.setup_var);
    }
    auto owned = std::make_unique<TestBackend>(std::vector<std::string>{"x"});
    TestBackend& backend = *owned;
    Console console(std::move(owned));
    const StartUpResult r = StartUp(console);
    EXPECT_FALSE(r.block.has_value());
    EXPECT_EQ(r.failure, row.failure);
    // The one queued key is still there, so StartUp returned without waiting for it.
    EXPECT_EQ(backend.keys_left(), 1u);
  }
}

// A test back end that tells, after the program has let it go, whether the terminal was given
// back.
class WatchedBackend : public TestBackend {
 public:
  // The counter lives in the test because the back end is destroyed along with its owner, before
  // the test can look. It must outlive this object, which does not own it.
  WatchedBackend(std::vector<std::string> keys, int* suspends)
      : TestBackend(std::move(keys)), suspends_(suspends) {}
  // Only counts and does not call the base class.
  void Suspend() override { ++*suspends_; }

 private:
  int* suspends_;
};

// After any stop the status is not 0, the terminal is given back exactly once, and the error
// output is the reports, if there were any, followed by one "velparse:" line with the reason.
TEST_F(SetupStartUpTest, StopGivesTheTerminalBackAndSaysWhy) {
  WriteTitle();
  Write("Setup.Var", SetupFile().Text());
  struct Row {
    const char* name;
    std::vector<std::string> args;
    bool setup_var;
    std::string message;
  } rows[] = {
      {"program not found",
       {"nosuchprogram"},
       true,
       "velparse: NOSUCHPROGRAM.EXE: program not found\n"},
      {"reading fails", {"velppos"}, false, "velparse: Setup.Var: error 53 (file not found)\n"},
      // The reports found before the failure are no longer on any screen: they come first.
      {"reading fails after doubtful values",
       {"velppos"},
       true,
       "VELPARSE0007 Possible Error in Tape Suffix Please Check Setup Variables.\n"
       "VELPARSE999: Value found was - TAP\n"
       "VELPARSE0016 Possible Error in Number of Tables Please Check Setup Variables.\n"
       "VELPARSE999: Value found was -  0 \n"
       "velparse: Setup.Var: ended after 27 value lines\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The order of the rows matters: the first uses the Setup.Var written above the table, the
    // second removes it, and the third writes its own. A new row behind the second has to bring
    // its file along.
    if (!row.setup_var) fs::remove(dir_ + "/Setup.Var");
    // Upper-case VELPARSE opens a report, while the final reason starts in lower case, so this
    // picks the rows that expect reports. Their file holds "tap" without its point and "none" as
    // the number of tables, which converts to 0, and then ends a line short.
    if (row.message.starts_with("VELPARSE")) {
      Write("Setup.Var", SetupFile().Set(7, "tap").Set(16, "none").Truncate(27).Text());
    }
    int suspends = 0;
    ::testing::internal::CaptureStderr();
    // The back end is handed over for good, so `suspends` is all that is left to check afterwards.
    const int status = RunSetupParser(
        row.args, std::make_unique<WatchedBackend>(std::vector<std::string>{"x"}, &suspends));
    // Also ends the capture, so it has to come before the checks, whose own output should reach
    // the real stderr.
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(status, 0);
    EXPECT_EQ(suspends, 1);
    EXPECT_EQ(err, row.message);
  }
}

}  // namespace
}  // namespace velp::setup
