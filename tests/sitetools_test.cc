// The site tools: screen image text and back, product pages and key index from CSV and back,
// the operator file, and the refusals that name their file and line and write nothing. The
// refusals run the real velpsite program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "shared/base/cp437.h"
#include "shared/base/numtext.h"
#include "shared/records/journal_check.h"
#include "shared/records/keyindex_record.h"
#include "shared/records/product_record.h"
#include "sitetools/csv.h"
#include "sitetools/operators.h"
#include "sitetools/products.h"
#include "sitetools/screen_text.h"
#include "tests/test_util.h"

#ifdef VELP_HAVE_VTERM
#include "tests/pty_harness.h"
#endif

namespace velp::sitetools {
namespace {

namespace fs = std::filesystem;

using testing::ReadFileBytes;
using testing::RunResult;
using testing::WriteFileBytes;

// Runs velpsite with `args` in `dir`.
RunResult RunTool(const std::vector<std::string>& args, const fs::path& dir) {
  // The program runs with `dir` as its working directory, so the tests pass bare file names and
  // can compare whole messages without the temporary path showing up in them.
  return testing::RunProgram(std::string(VELP_BIN_DIR) + "/velpsite", args, dir.string());
}

// Each test gets a directory of its own, so tests may reuse names such as layout.txt or
// PASSWORD.DAT without seeing each other's files.
class SiteToolsTest : public ::testing::Test {
 protected:
  // Must stay declared before `dir_`: members are initialised in declaration order and `dir_` is
  // read from this one.
  testing::TempDir tmp_{"velp-sitetools"};
  const fs::path dir_ = tmp_.path();
};

// A screen text with frames, accents, glyphs and several colour pairs.
std::string SampleScreenText() {
  std::string t =
      "velp-screen\n# the floor plan\nlegend . 7,0\nlegend W 15,1\nlegend r 20,0\nchars\n";
  // The empty std::string makes the + a string concatenation; two character literals cannot be
  // added to each other.
  t += "╔" + std::string() +
       "══════════════════════════════════════════════════════════════════════════════╗\n";
  t += "║ Café  ☺ ♪ ⌂  Table 12\n";
  // Only rows 5, 10, 15, 20 and 25 get text, at column 3. The other rows are empty lines, so the
  // parser has to fill up rows shorter than 80 cells.
  for (int r = 3; r <= 25; ++r) t += (r % 5 == 0) ? "  " + std::to_string(r) + "\n" : "\n";
  t += "colors\n";
  t += std::string(80, 'W') + "\n";
  // Row 2 names colours for its first six cells and leaves the other 74 out; the rows after it
  // name none.
  t += "Wrrrrr\n";
  for (int r = 3; r <= 25; ++r) t += "\n";
  return t;
}

// Four libraries go through lib-check: the demo one passes in silence, and a bad keyword, an
// absent window and an absent file each end with status 1 and a message of their own kind.
TEST_F(SiteToolsTest, LibraryCheckReportsBrokenSectionsAndMissingWindows) {
  RunResult demo = RunTool({"lib-check", std::string(VELP_SOURCE_DIR) + "/demo/POSBAR.LIB"}, dir_);
  EXPECT_EQ(demo.status, 0) << demo.err;
  EXPECT_EQ(demo.err, "");

  WriteFileBytes(dir_ / "broken.lib",
                 "window ITEM\n  fil 7,0\nend\nwindow posbar\n  fill 7,0\nend\n");
  RunResult broken = RunTool({"lib-check", "broken.lib"}, dir_);
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.err.find("broken.lib:2:"), std::string::npos) << broken.err;

  // This library reads without error but has no posbar window. The message names the area that
  // needs the window instead of a line, since no line is at fault.
  WriteFileBytes(dir_ / "short.lib", "window ITEM\n  fill 7,0\nend\n");
  RunResult short_lib = RunTool({"lib-check", "short.lib"}, dir_);
  EXPECT_EQ(short_lib.status, 1);
  EXPECT_NE(short_lib.err.find("short.lib: no window \"posbar\" for the area at (11,6)"),
            std::string::npos)
      << short_lib.err;

  RunResult missing = RunTool({"lib-check", "none.lib"}, dir_);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("error 53"), std::string::npos) << missing.err;
}

// Compiles the sample, checks chosen bytes by hand, then goes from bytes to text to bytes again.
// The hand-checked bytes matter: a round trip alone would also pass if the encoder and the decoder
// shared the same mistake.
TEST_F(SiteToolsTest, ScreenTextCompilesAndDumpsToTheSameBytes) {
  ScreenImageFile image;
  std::string error;
  ASSERT_TRUE(ParseScreenText(SampleScreenText(), "plan.txt", &image, &error)) << error;
  const std::string scr = EncodeScreenFile(image);
  // 7 header bytes plus 80 x 25 cells of two bytes each, character then attribute: 7 + 4000.
  ASSERT_EQ(scr.size(), 4007u);
  // The words are stored low byte first: segment 0xB800, offset 0, length 0x0FA0 = 4000. The
  // explicit count of 7 is needed because the literal holds zero bytes, at which a plain C string
  // would end.
  EXPECT_EQ(scr.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7));
  EXPECT_EQ(static_cast<uint8_t>(scr[7]), 0xC9);                    // ╔
  EXPECT_EQ(static_cast<uint8_t>(scr[8]), 0x1F);                    // bright white on blue
  // Skips the header (7), row 1 (160) and three cells of row 2 (2 * 3), then takes the attribute
  // byte (+ 1) of column 4, an 'r' in the sample. Its pair 20,0 is 16 + 4: colours from 16 up set
  // the flash bit 0x80, which with red 4 gives 0x84.
  EXPECT_EQ(static_cast<uint8_t>(scr[7 + 160 + 2 * 3 + 1]), 0x84);  // flashing red

  ScreenImageFile back;
  std::vector<std::string> notes;
  ASSERT_TRUE(DecodeScreenFile(scr, "plan.scr", &back, &notes, &error)) << error;
  EXPECT_TRUE(notes.empty());
  const std::string text = FormatScreenText(back);
  ScreenImageFile again;
  ASSERT_TRUE(ParseScreenText(text, "dump.txt", &again, &error)) << error;
  EXPECT_EQ(EncodeScreenFile(again), scr);
  // The dumped text is compared with a second dump, not with the sample, whose comment line and
  // choice of legend characters are not part of the image bytes.
  EXPECT_EQ(FormatScreenText(again), text);
}

// Builds raw images with pseudo-random cells, runs them through scr-dump and scr-compile as
// separate processes, and expects the same bytes back, including a header with an unusual segment,
// offset or length.
TEST_F(SiteToolsTest, AnyScreenImageDumpsAndRebuildsToTheSameBytes) {
  struct Case {
    const char* name;
    uint16_t segment, offset, length;
    size_t data_bytes;
  };
  // In each row the header's length equals the bytes that follow. The length 1999 is 999 whole
  // cells and one character byte without its attribute, so the text form has to carry half a cell.
  const Case cases[] = {
      {"full screen", 0xB800, 0, 4000, 4000},
      {"odd header and an odd, short length", 0x1234, 0x00A0, 1999, 1999},
      {"nothing but the header", 0xB000, 0x0010, 0, 0},
  };
  // The fixed seed makes each run use the same bytes; the standard defines this generator's
  // sequence, so a failure can be repeated on another machine.
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string scr = "\xFD";
    // Header words go out low byte first, so 0x1234 becomes 0x34 0x12, the order DecodeScreenFile
    // and EncodeScreenFile use.
    for (uint16_t w : {c.segment, c.offset, c.length}) {
      scr += static_cast<char>(w & 0xFF);
      scr += static_cast<char>(w >> 8);
    }
    // Every byte value as character and as attribute: 256 colour pairs, every glyph.
    for (size_t i = 0; i < c.data_bytes; ++i) scr += static_cast<char>(random() & 0xFF);
    WriteFileBytes(dir_ / "in.scr", scr);
    RunResult dump = RunTool({"scr-dump", "in.scr", "in.txt"}, dir_);
    ASSERT_EQ(dump.status, 0) << dump.err;
    RunResult compile = RunTool({"scr-compile", "in.txt", "out.scr"}, dir_);
    ASSERT_EQ(compile.status, 0) << compile.err;
    EXPECT_EQ(ReadFileBytes(dir_ / "out.scr"), scr);
    // Without an output name scr-dump writes to standard output; the text must equal what it wrote
    // to a file for the same image.
    RunResult to_stdout = RunTool({"scr-dump", "out.scr"}, dir_);
    EXPECT_EQ(to_stdout.out, ReadFileBytes(dir_ / "in.txt"));
  }
}

// The header says 0x0FA0 = 4000 bytes but 100 follow. The dump succeeds, records the claim in a
// comment line and writes a header line with the true length, so that compiling the text gives an
// image whose header agrees with its data.
TEST_F(SiteToolsTest, HeaderClaimingMoreThanTheFileHoldsKeepsWhatIsThere) {
  std::string scr = std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7) + std::string(100, 'A');
  WriteFileBytes(dir_ / "short.scr", scr);
  RunResult dump = RunTool({"scr-dump", "short.scr"}, dir_);
  ASSERT_EQ(dump.status, 0);
  EXPECT_NE(
      dump.out.find("# the header claims 4000 bytes; 100 are kept\nheader 0xB800 0x0000 100\n"),
      std::string::npos)
      << dump.out;
}

// Cuts a full image at many lengths. Below 7 bytes the decoder must refuse it; from 7 bytes on the
// data must survive the trip through text, with the length in the header corrected.
TEST_F(SiteToolsTest, ScreenImageCutShortDumpsWhatItHolds) {
  ScreenImageFile image;
  std::string error;
  ASSERT_TRUE(ParseScreenText(SampleScreenText(), "plan.txt", &image, &error)) << error;
  const std::string scr = EncodeScreenFile(image);
  // Every length around the header and the end, and lengths spread over the cells between.
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= scr.size(); ++n) {
    // For the 4007-byte image this picks 0 to 19, 3988 to 4007, and the multiples of 97. As 97 is
    // odd, those fall both on whole cells and in the middle of one.
    if (n < 20 || n + 20 > scr.size() || n % 97 == 0) lengths.push_back(n);
  }
  for (size_t n : lengths) {
    SCOPED_TRACE(n);
    const std::string cut = scr.substr(0, n);
    ScreenImageFile back;
    std::vector<std::string> notes;
    if (!DecodeScreenFile(cut, "cut.scr", &back, &notes, &error)) {
      // A refusal is right only while the header itself is incomplete; a cut anywhere in the cells
      // has to be accepted.
      EXPECT_LT(n, 7u);
      EXPECT_EQ(error, "cut.scr: " + std::to_string(n) +
                           " bytes, shorter than the 7-byte screen image header");
      continue;
    }
    ScreenImageFile again;
    // The decoder's notes go into the text as well, so this also checks that they are written in a
    // form the parser skips.
    ASSERT_TRUE(ParseScreenText(FormatScreenText(back, notes), "cut.txt", &again, &error)) << error;
    // The same cells, under a header that says how many there are.
    std::string expected = cut;
    // Bytes 5 and 6 are the length word, low byte first. For n = 970 the data is 963 bytes,
    // 0x03C3, so they become 0xC3 and 0x03.
    expected[5] = static_cast<char>((n - 7) & 0xFF);
    expected[6] = static_cast<char>((n - 7) >> 8);
    EXPECT_EQ(EncodeScreenFile(again), expected);
  }
}

// Each prefix ends with a complete line, so the refusal comes from missing lines and not from a
// line cut in half.
TEST_F(SiteToolsTest, ScreenTextCutAtEveryLineIsRefused) {
  const std::string text = SampleScreenText();
  // The bound leaves out the final line end, because the prefix up to there is the whole text,
  // which is valid. The longest prefix tried lacks just the last, empty colors row and must still
  // be refused.
  for (size_t at = text.find('\n'); at + 1 < text.size(); at = text.find('\n', at + 1)) {
    ScreenImageFile image;
    std::string error;
    EXPECT_FALSE(ParseScreenText(text.substr(0, at + 1), "cut.txt", &image, &error)) << at;
    // rfind with position 0 can match only at the start, so this tests that the message begins
    // with the file name.
    EXPECT_EQ(error.rfind("cut.txt:", 0), 0u) << error;
  }
}

// Each case damages the sample in one place and expects the exact message with its line. An image
// from an earlier run stands in the output's place and must keep its bytes.
TEST_F(SiteToolsTest, BadScreenTextIsRefusedWithFileAndLine) {
  const std::string good = SampleScreenText();
  // Lines count from 1. `at` moves past line - 1 line ends to the start of the wanted line, and
  // the text up to its own line end is replaced, so the lines after it keep their numbers.
  auto replace_line = [&](int line, const std::string& with) {
    std::string t = good;
    size_t at = 0;
    for (int i = 1; i < line; ++i) at = t.find('\n', at) + 1;
    size_t end = t.find('\n', at);
    return t.replace(at, end - at, with);
  };
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"no magic line", "screen\n", "layout.txt:1: the first line must be \"velp-screen\""},
      {"colors line of 81 cells", replace_line(33, std::string(81, '.')),
       "layout.txt:33: colors line has 81 cells"},
      {"chars line of 81 cells", replace_line(9, std::string(81, 'x')),
       "layout.txt:9: chars line has 81 cells"},
      {"colour not in the legend", replace_line(40, "..Z"),
       "layout.txt:40: column 3: 'Z' is not in the legend"},
      {"character without a glyph", replace_line(10, "ab€"),
       "layout.txt:10: column 3: '€' has no code page 437 glyph"},
      {"bad colour pair", replace_line(4, "legend W 15,x"),
       "layout.txt:4: bad colour pair \"15,x\" (FG 0-31, BG 0-15)"},
      {"legend character twice", replace_line(5, "legend W 4,0"),
       "layout.txt:5: legend 'W' given twice"},
      {"length over a screen", replace_line(2, "header 0xB800 0 4002"),
       "layout.txt:2: bad length \"4002\" (0 to 4000)"},
      {"chars section cut short", good.substr(0, good.find("colors")),
       "layout.txt:31: \"colors\" must follow the 25 chars lines"},
      {"text after the colors", good + "more\n", "layout.txt:58: text after the 25 colors lines"},
  };
  const std::string old_scr = "old image";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(dir_ / "layout.txt", c.text);
    WriteFileBytes(dir_ / "layout.scr", old_scr);
    RunResult r = RunTool({"scr-compile", "layout.txt", "layout.scr"}, dir_);
    EXPECT_EQ(r.status, 1);
    // The whole of standard error is compared, so a second message or a usage text after the first
    // would fail too.
    EXPECT_EQ(r.err, c.message + "\n");
    EXPECT_EQ(ReadFileBytes(dir_ / "layout.scr"), old_scr);
  }
}

// Calls ParseCsv and CsvLine directly and needs no directory, hence a plain TEST. The line number
// kept with each row is checked as well as the fields, since the refusal messages of the other
// tools are built on it.
TEST(SiteToolsCsvTest, RowsAsSpreadsheetsWriteThem) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<int, std::vector<std::string>>> rows;  // line, fields
  };
  const Case cases[] = {
      {"CR LF line ends", "a,b\r\n1,2\r\n", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
      {"line end inside quotes",
       "a\n\"x\ny\",2\n3\n",
       {{1, {"a"}}, {2, {"x\ny", "2"}}, {4, {"3"}}}},
      {"byte order mark",
       "\xEF\xBB\xBF"
       "a\n1",
       {{1, {"a"}}, {2, {"1"}}}},
      {"doubled quotes and commas", "\"a\"\"b, c\",d\n", {{1, {"a\"b, c", "d"}}}},
      {"comments and blank lines", "# note, with comma\n\na\n", {{3, {"a"}}}},
      {"empty fields", "a,,\n", {{1, {"a", "", ""}}}},
      {"blanks are kept", " a , b\n", {{1, {" a ", " b"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CsvRow> rows;
    std::string error;
    ASSERT_TRUE(ParseCsv(c.text, "t.csv", &rows, &error)) << error;
    ASSERT_EQ(rows.size(), c.rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].line, c.rows[i].first);
      EXPECT_EQ(rows[i].fields, c.rows[i].second);
    }
  }
  // Each field but the last has a reason to be quoted: a leading # would turn the row into a
  // comment, and a comma, a quote, a leading blank and a line end follow.
  const std::vector<std::string> fields = {"#first", "a,b",       "say \"hi\"",
                                           " lead",  "line\nend", "plain"};
  const std::string line = CsvLine(fields);
  EXPECT_EQ(line, "\"#first\",\"a,b\",\"say \"\"hi\"\"\",\" lead\",\"line\nend\",plain\n");
  std::vector<CsvRow> back;
  std::string error;
  ASSERT_TRUE(ParseCsv(line, "t.csv", &back, &error)) << error;
  // The field with a line end must come back inside one row, not split the text into two.
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].fields, fields);
}

// Pages 0, 2 and 3 are defined and page 1 is left out on purpose; page 3 has no title row. The
// rows also cover quoted names, accents, a text row (class T), prices below zero and in exponent
// form, a row that stops after its first price, and both cases of Y and of the class letters.
const char kPages[] =
    "page,key,name,class,price1,price2,price3,price4,price5,taxable,modifiers,refnum,condiment,"
    "refflag,refcodes\n"
    "0,title,Draught Beer,,,,,,,,,,,,\n"
    "0,a,Lager,b,3.5,3.25,3,2.75,.25,Y,,,,,\n"
    "0,b,\"Ale, Best\",B,4,,,,,y,Y,12,,,\n"
    "0,c,Café crème,d,2.15,,,,,N,,,,,\n"
    "0,d,\"The \"\"Best\"\"\",m,1\n"
    "0,e,\"  -- Wines --\",T,,,,,,,,,,,\n"
    "0,z,Shot,D,-1.5,1E+07,,,,,,,,,\n"
    "2,title,Food,,,,,,,,,,,,\n"
    "2,a,Burger,f,8.95,,,,,Y,y,1001,,R,AB12\n"
    "3,a,Ketchup,f,0,,,,,,,,COND,,\n";
// The rows are in order of category and page, the order products-dump writes them in; the
// round-trip test compares its output with this text byte for byte.
const char kCategories[] =
    "category,page,product_page\n"
    "1,14,3\n"
    "5,1,0\n"
    "5,2,2\n";

// Builds both files from CSV, checks bytes at known offsets, dumps them to CSV and builds again.
// The second pair of files must equal the first.
TEST_F(SiteToolsTest, ProductsBuildDumpAndRebuildGiveTheSameFiles) {
  WriteFileBytes(dir_ / "pages.csv", kPages);
  WriteFileBytes(dir_ / "categories.csv", kCategories);
  fs::create_directory(dir_ / "site");
  RunResult build = RunTool({"products-build", "pages.csv", "categories.csv", "site"}, dir_);
  ASSERT_EQ(build.status, 0) << build.err;
  EXPECT_EQ(build.err, "");
  const std::string prod = ReadFileBytes(dir_ / "site/ProdDB.DAT");
  const std::string index = ReadFileBytes(dir_ / "site/Index.dat");
  // Pages are placed by number, so the highest page, 3, makes four pages of 27 records (a title
  // and 26 keys) of 96 bytes, with page 1 blank between the others.
  ASSERT_EQ(prod.size(), 4u * 27 * 96);
  // Five categories of 15 two-byte page numbers, 30 bytes for each category.
  ASSERT_EQ(index.size(), 150u);

  // Record 27k + 1 + i is key i of page k; prices by the number-to-text rule.
  auto record = [&](int page, int key) { return prod.substr((27 * page + key) * 96, 96); };
  // The class is byte 26 and the prices follow from byte 27, eight bytes each. A number that is
  // not negative starts with a blank in the place of the sign, so 3.5 is stored as " 3.5" and then
  // padded.
  EXPECT_EQ(record(0, 1).substr(0, 52), "Lager                     b 3.5     3.25    3       ");
  // The fifth price starts at 27 + 4 * 8 = 59, and the taxable flag follows it at byte 67.
  EXPECT_EQ(record(0, 1).substr(59, 9), " .25    Y");
  EXPECT_EQ(record(0, 2).substr(0, 20), "Ale, Best           ");
  // The CSV is UTF-8 and the record is code page 437: é is the single byte 0x82 and è is 0x8A.
  EXPECT_EQ(record(0, 3).substr(0, 10), "Caf\x82 cr\x8Ame");
  // A minus takes the place of the leading blank, and 1E+07 stays in exponent form.
  EXPECT_EQ(record(0, 26).substr(27, 16), "-1.5     1E+07  ");
  // The record's order is not the column order: after the taxable flag come refnum (8 bytes),
  // refflag (1) and refcodes (6), and the modifiers flag is last, at byte 83. The letter case of
  // both flags is kept.
  EXPECT_EQ(record(2, 1).substr(67, 17), "Y1001    RAB12  y");
  EXPECT_EQ(record(0, 4).substr(0, 12), "The \"Best\"  ");
  EXPECT_EQ(record(0, 6), std::string(96, ' '));  // unused key
  EXPECT_EQ(record(1, 0), std::string(96, ' '));  // undefined page
  std::string category1;
  // 0x63 is 99, the value of a place with no product page; the CSV accepts pages 0 to 98, so it
  // cannot clash with a real one. Category 1 has page 3 at place 14. The explicit length 2 keeps
  // the zero byte.
  for (int p = 1; p <= 15; ++p) category1 += std::string(p == 14 ? "\x03\x00" : "\x63\x00", 2);
  EXPECT_EQ(index.substr(0, 30), category1);
  // Category 5 starts at 4 * 30 = 120: place 1 holds page 0, place 2 holds page 2, and place 3 is
  // unset.
  EXPECT_EQ(index.substr(120, 6), std::string("\x00\x00\x02\x00\x63\x00", 6));

  RunResult dump = RunTool({"products-dump", "site", "p2.csv", "c2.csv"}, dir_);
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(dump.err, "");
  fs::create_directory(dir_ / "again");
  RunResult rebuild = RunTool({"products-build", "p2.csv", "c2.csv", "again"}, dir_);
  ASSERT_EQ(rebuild.status, 0) << rebuild.err;
  EXPECT_EQ(ReadFileBytes(dir_ / "again/ProdDB.DAT"), prod);
  EXPECT_EQ(ReadFileBytes(dir_ / "again/Index.dat"), index);
  // The categories come back as the very text they were built from. For the pages only the rebuilt
  // bytes are compared.
  EXPECT_EQ(ReadFileBytes(dir_ / "c2.csv"), kCategories);
}

// The dump still succeeds on records that a rebuild would change, but it names each difference.
// The damage is done to built bytes in memory, so no files are needed.
TEST_F(SiteToolsTest, ProductDumpWarnsAboutWhatARebuildWouldNotKeep) {
  ProductFiles files;
  std::string error;
  ASSERT_TRUE(BuildProducts({kPages, "p"}, {kCategories, "c"}, &files, &error)) << error;
  std::string prod = files.prod_db;
  // Offset 96 is record 2, key a of page 0, and its price 1 starts at byte 27. The text lacks the
  // leading blank and has a trailing zero, so a rebuild would write " 1.5    ".
  prod.replace(96 + 27, 8, "1.50    ");  // a price not in number-to-text form
  // Byte 90 lies in the reserved bytes 84 to 95. They have no CSV column, so whatever stands there
  // is lost in a rebuild.
  prod[96 + 90] = 'R';                   // a reserved byte
  ProductCsv csv = DumpProducts(prod, files.index, "ProdDB.DAT", "Index.dat");
  ASSERT_EQ(csv.warnings.size(), 2u);
  EXPECT_EQ(csv.warnings[0],
            "ProdDB.DAT: record 2 (page 0, a): price 1 \"1.50    \" is rebuilt as \" 1.5    \"");
  // 55 characters reach to the end of "84-95 "; the wording after that is left open.
  EXPECT_EQ(csv.warnings[1].substr(0, 55),
            "ProdDB.DAT: record 2 (page 0, a): reserved bytes 84-95 ");
}

// Each case has one fault in one of the two CSV files. The build must name that file and line and
// leave both data files as they were, even when the fault is in the second CSV and the first was
// fine.
TEST_F(SiteToolsTest, BadProductRowsAreRefusedWithFileAndLineAndWriteNothing) {
  const std::string header =
      "page,key,name,class,price1,price2,price3,price4,price5,taxable,modifiers,refnum,condiment,"
      "refflag,refcodes\n";
  const std::string ok_pages = header + "0,title,Drinks\n0,a,Beer,b,3\n";
  const std::string ok_cats = "category,page,product_page\n5,1,0\n";
  std::string all_keys = header;
  for (int i = 0; i < 27; ++i) all_keys += "0,,Item " + std::to_string(i) + ",b,1\n";
  struct Case {
    const char* name;
    std::string pages;
    std::string categories;
    std::string message;
  };
  const Case cases[] = {
      {"price that is no number", header + "0,a,Beer,b,3.5x\n", ok_cats,
       "PAGES.csv:2: price 1 \"3.5x\" is no number"},
      {"price with a comma", header + "0,title,T\n0,a,Beer,b,1,\"2,5\"\n", ok_cats,
       "PAGES.csv:3: price 2 \"2,5\" is no number"},
      {"class", header + "0,a,Beer,x,3\n", ok_cats,
       "PAGES.csv:2: class \"x\" is not b, d, f, m (either case), T or blank"},
      {"27th key", all_keys, ok_cats, "PAGES.csv:28: page 0 has a 27th key; keys are a to z"},
      {"key letter out of a-z", header + "0,A,Beer,b,3\n", ok_cats,
       "PAGES.csv:2: key \"A\" is not \"title\" or a letter a to z"},
      {"duplicate key", header + "0,a,Beer,b,3\n0,title,Drinks\n0,a,Ale,b,3\n", ok_cats,
       "PAGES.csv:4: page 0 key a is given twice (first on line 2)"},
      {"name over 20 characters", header + "0,a,\"Twenty-one, letters!!\",b,3\n", ok_cats,
       "PAGES.csv:2: name \"Twenty-one, letters!!\" has 21 characters; 20 fit"},
      {"page number out of range", header + "99,a,Beer,b,3\n", ok_cats,
       "PAGES.csv:2: page \"99\" is not a number from 0 to 98"},
      {"price too long for its field", header + "0,a,Beer,b,1.234567\n", ok_cats,
       "PAGES.csv:2: price 1 \"1.234567\" is written \" 1.234567\", longer than 8 characters"},
      {"category out of range", ok_pages, "category,page,product_page\n6,1,0\n",
       "CATEGORIES.csv:2: category \"6\" is not a number from 1 to 5"},
      {"page out of range", ok_pages, "category,page,product_page\n5,16,0\n",
       "CATEGORIES.csv:2: page \"16\" is not a number from 1 to 15"},
      {"product page not defined", ok_pages, "category,page,product_page\n5,1,0\n5,2,7\n",
       "CATEGORIES.csv:3: product page \"7\" is not defined in PAGES.csv"},
      {"place given twice", ok_pages, "category,page,product_page\n5,1,0\n# again\n5,1,0\n",
       "CATEGORIES.csv:4: category 5 page 1 is given twice (first on line 2)"},
      {"unclosed quote", header + "0,a,\"Beer,b,3\n", ok_cats,
       "PAGES.csv:2: a quoted field is not closed"},
      {"line end inside a name", header + "0,title,Drinks\n0,a,\"Be\r\ner\",b,3\n", ok_cats,
       "PAGES.csv:3: name holds a control character (0x0D)"},
      {"line feed in a condiment", header + "0,a,Beer,b,3,,,,,,,,\"CO\nND\"\n", ok_cats,
       "PAGES.csv:2: condiment holds a control character (0x0A)"},
      {"tab in a title", header + "0,title,\"Dr\tinks\"\n", ok_cats,
       "PAGES.csv:2: name holds a control character (0x09)"},
  };
  const std::string old_prod = "old products";
  const std::string old_index = "old index";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(dir_ / "PAGES.csv", c.pages);
    WriteFileBytes(dir_ / "CATEGORIES.csv", c.categories);
    WriteFileBytes(dir_ / "ProdDB.DAT", old_prod);
    WriteFileBytes(dir_ / "Index.dat", old_index);
    // No directory is given, so the output would go to the working directory, where the old files
    // stand.
    RunResult r = RunTool({"products-build", "PAGES.csv", "CATEGORIES.csv"}, dir_);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message + "\n");
    EXPECT_EQ(ReadFileBytes(dir_ / "ProdDB.DAT"), old_prod);
    EXPECT_EQ(ReadFileBytes(dir_ / "Index.dat"), old_index);
  }
  // Nothing but the two files and the inputs: no temporary file is left behind.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir_)) {
    (void)e;
    ++entries;
  }
  // The two CSV files and the two data files. The directory is shared by all the cases, so
  // something left behind by any one of them shows up here.
  EXPECT_EQ(entries, 4);
}

// Builds an operator file from rows that are out of order and with a number missing, checks its
// bytes and permissions, and then looks for the passwords in everything operators-list prints.
TEST_F(SiteToolsTest, OperatorsBuildAndListNeverShowsAPassword) {
  WriteFileBytes(dir_ / "ops.csv",
                 "number,level,name,password\n"
                 "1,1,Manager,Sesame1\n"
                 "4,3,\"Doe, Jane\",pw4\n"
                 "2,2,Barkeep,TopS3cr\n");
  RunResult build = RunTool({"operators-build", "ops.csv"}, dir_);
  ASSERT_EQ(build.status, 0) << build.err;
  const std::string file = ReadFileBytes(dir_ / "PASSWORD.DAT");
  // Records are placed by operator number, so the highest number, 4, gives four records of 48
  // bytes, and number 3 is filled in as a free one.
  ASSERT_EQ(file.size(), 4u * 48);
  // Password in 8 bytes, level as a two-byte number with the low byte first, name in 30 bytes: 40
  // of the record's 48.
  EXPECT_EQ(file.substr(0, 40),
            std::string("Sesame1 \x01\x00", 10) + "Manager" + std::string(23, ' '));
  // Operator 3 has no row. Its record carries the password 99999999, level 0 and the name
  // AVAILABLE, which the list below shows as (free).
  EXPECT_EQ(file.substr(2 * 48, 48),
            std::string("99999999\x00\x00", 10) + "AVAILABLE" + std::string(29, ' '));
  // The passwords are stored as plain text, so the file must be readable and writable by its owner
  // alone. The mask drops the bits that are not read, write or execute permissions.
  EXPECT_EQ(fs::status(dir_ / "PASSWORD.DAT").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  RunResult list = RunTool({"operators-list"}, dir_);
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out,
            "number  level  name\n"
            "     1      1  Manager\n"
            "     2      2  Barkeep\n"
            "     3  (free)\n"
            "     4      3  Doe, Jane\n");
  // The mark of a free record is looked for too, and in standard error as well as in the list.
  for (const char* secret : {"Sesame1", "pw4", "TopS3cr", "99999999"}) {
    EXPECT_EQ(list.out.find(secret), std::string::npos) << secret;
    EXPECT_EQ(list.err.find(secret), std::string::npos) << secret;
  }
}

// There is no PASSWORD.DAT beforehand, so a refused build must not create one, not even an empty
// one.
TEST_F(SiteToolsTest, BadOperatorRowsAreRefusedAndWriteNothing) {
  const std::string header = "number,level,name,password\n";
  struct Case {
    const char* name;
    std::string csv;
    std::string message;
  };
  const Case cases[] = {
      {"password longer than 8", header + "1,1,Boss,123456789\n",
       "OPS.csv:2: the password has 9 characters; at most 8 fit"},
      {"empty password", header + "1,1,Boss,\n", "OPS.csv:2: the password is empty"},
      {"free-record password", header + "1,1,Boss,99999999\n",
       "OPS.csv:2: the password 99999999 marks a free record"},
      {"level 0", header + "1,0,Boss,pw\n", "OPS.csv:2: access level \"0\" is not 1, 2 or 3"},
      {"level 4", header + "1,4,Boss,pw\n", "OPS.csv:2: access level \"4\" is not 1, 2 or 3"},
      {"number duplicated", header + "1,1,Boss,pw\n2,2,Bar,pw2\n1,3,Other,pw3\n",
       "OPS.csv:4: operator 1 is given twice (first on line 2)"},
      {"number 100", header + "100,1,Boss,pw\n",
       "OPS.csv:2: operator number \"100\" is not a number from 1 to 99"},
      {"name over 30", header + "1,1," + std::string(31, 'n') + ",pw\n",
       "OPS.csv:2: name has 31 characters; 30 fit"},
      {"missing column", "number,level,name\n1,1,Boss\n", "OPS.csv:1: no column \"password\""},
      {"line end in a name", header + "1,1,\"Bo\nss\",pw\n",
       "OPS.csv:2: name holds a control character (0x0A)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(dir_ / "OPS.csv", c.csv);
    RunResult r = RunTool({"operators-build", "OPS.csv", "PASSWORD.DAT"}, dir_);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "PASSWORD.DAT"));
  }
}

// Compiles a layout with the numbers 1 and 12 on row 5 and checks the positions the tables command
// takes from it.
TEST_F(SiteToolsTest, TablesCommandScansALayoutImage) {
  std::string text = "velp-screen\nchars\n";
  // Nine blanks put the "1" in column 10, and the nine blanks after it put "12" in columns 20 and
  // 21.
  for (int r = 1; r <= 25; ++r) text += r == 5 ? std::string(9, ' ') + "1         12\n" : "\n";
  text += "colors\n" + std::string(25, '\n');
  WriteFileBytes(dir_ / "layout.txt", text);
  ASSERT_EQ(RunTool({"scr-compile", "layout.txt", "Layout.scr"}, dir_).status, 0);
  RunResult r = RunTool({"tables", "Layout.scr"}, dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Tables.dat: 2 tables: 1 12\n");
  const std::string bytes = ReadFileBytes(dir_ / "Tables.dat");
  // 100 tables of five bytes: row and column as two-byte numbers, then one status character.
  ASSERT_EQ(bytes.size(), 500u);
  // A one-digit mark is recorded one column to its left, as if it were two characters wide with a
  // blank in front: the 1 in column 10 is stored as column 9.
  EXPECT_EQ(bytes.substr(0, 5), std::string("\x05\x00\x09\x00 ", 5));
  // Table 12 is the twelfth record, at 11 * 5 = 55. A two-digit mark keeps the column of its first
  // digit, 20.
  EXPECT_EQ(bytes.substr(55, 5), std::string("\x05\x00\x14\x00 ", 5));
  // Table 13 is not on the layout: its record has an X and the same row and column as table 12.
  EXPECT_EQ(bytes.substr(60, 5), std::string("\x05\x00\x14\x00X", 5));
}

// The exit status tells the kinds of failure apart: 2 for a command line that is wrong, 1 for a
// command that was understood but could not do its work, and 0 when help was asked for.
TEST_F(SiteToolsTest, UsageAndUnknownCommands) {
  RunResult help = RunTool({"--help"}, dir_);
  EXPECT_EQ(help.status, 0);
  for (const char* cmd : {"scr-compile", "scr-dump", "products-build", "products-dump",
                          "operators-list", "operators-build", "tables"}) {
    EXPECT_NE(help.out.find(cmd), std::string::npos) << cmd;
  }
  RunResult usage = RunTool({"operators-build", "--help"}, dir_);
  EXPECT_EQ(usage.status, 0);
  EXPECT_NE(usage.out.find("operator maintenance"), std::string::npos);
  EXPECT_EQ(RunTool({"scr-compile", "only-one"}, dir_).status, 2);
  EXPECT_EQ(RunTool({"no-such-command"}, dir_).status, 2);
  RunResult missing = RunTool({"scr-dump", "absent.scr"}, dir_);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "velpsite: absent.scr: error 53 (file not found)\n");
}

// The file exists and others may read it. Building over it must take those permissions away and
// not carry them over to the new contents.
TEST_F(SiteToolsTest, OperatorsBuildMakesAnExistingFilePrivateToo) {
  WriteFileBytes(dir_ / "ops.csv", "number,level,name,password\n1,1,Manager,Sesame1\n");
  WriteFileBytes(dir_ / "PASSWORD.DAT", std::string(48, ' '));
  fs::permissions(dir_ / "PASSWORD.DAT", fs::perms::owner_read | fs::perms::owner_write |
                                             fs::perms::group_read | fs::perms::others_read);
  RunResult build = RunTool({"operators-build", "ops.csv"}, dir_);
  ASSERT_EQ(build.status, 0) << build.err;
  EXPECT_EQ(fs::status(dir_ / "PASSWORD.DAT").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// Damaged files, wrong kinds of file and files that could block or never end are given to the
// reading commands. Each must end with status 1, one exact message, empty standard output and no
// output file.
TEST_F(SiteToolsTest, FilesOfTheWrongShapeAreRefusedAndNothingIsWritten) {
  // 33 bytes that begin with an apostrophe, 0x27; both numbers appear in the messages expected
  // below.
  const std::string setup_var = "' Site setup\r\n01 Tax Rate *.06*\r\n";
  WriteFileBytes(dir_ / "ops.csv", "number,level,name,password\n1,1,Manager,Sesame1\n2,2,Bar,pw\n");
  ASSERT_EQ(RunTool({"operators-build", "ops.csv", "whole.dat"}, dir_).status, 0);
  // The first 41 of 96 bytes: less than one 48-byte record, though the password and level of
  // operator 1 are complete in it.
  WriteFileBytes(dir_ / "PASSWORD.DAT", ReadFileBytes(dir_ / "whole.dat").substr(0, 41));
  fs::create_directory(dir_ / "shop");
  WriteFileBytes(dir_ / "shop/ProdDB.DAT", std::string(100, ' '));
  // Here the index has its right size, 150 bytes, so the product file is the one fault. The idx
  // directory below is the other way round, with one whole product record and an index one byte
  // short.
  WriteFileBytes(dir_ / "shop/Index.dat", std::string(150, '\0'));
  fs::create_directory(dir_ / "idx");
  WriteFileBytes(dir_ / "idx/ProdDB.DAT", std::string(96, ' '));
  WriteFileBytes(dir_ / "idx/Index.dat", std::string(149, '\0'));
  WriteFileBytes(dir_ / "Setup.scr", setup_var);
  // The length word has 16 bits, so the largest image is 7 + 65535 = 65542 bytes. This file begins
  // with the right byte, 0xFD, and is refused for its size.
  WriteFileBytes(dir_ / "big.scr", std::string(70000, '\xFD'));
  ASSERT_EQ(mkfifo((dir_ / "pipe.scr").c_str(), 0644), 0);  // nobody writes: would block
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"a password file cut at byte 41",
       {"operators-list"},
       "velpsite: operators-list: PASSWORD.DAT: 41 bytes, not a whole number of 48-byte "
       "records"},
      {"a product file of part of a record",
       {"products-dump", "shop", "p.csv", "c.csv"},
       "velpsite: products-dump: shop/ProdDB.DAT: 100 bytes, not a whole number of 96-byte "
       "records"},
      {"a key index of part of a record",
       {"products-dump", "idx", "p.csv", "c.csv"},
       "velpsite: products-dump: idx/Index.dat: 149 bytes, not a whole number of 30-byte "
       "records"},
      {"a layout that is a copy of Setup.Var",
       {"tables", "Setup.scr"},
       "velpsite: tables: Setup.scr: 33 bytes beginning with 0x27, not a screen image (7-byte "
       "header beginning with 0xFD)"},
      {"a dump of a text file",
       {"scr-dump", "Setup.scr", "out.txt"},
       "Setup.scr: 33 bytes, not a screen image (first byte 0x27, not 0xFD)"},
      {"a dump of /dev/zero",
       {"scr-dump", "/dev/zero", "out.txt"},
       "velpsite: /dev/zero (not a regular file): error 75 (path/file access error)"},
      {"a dump of a FIFO",
       {"scr-dump", "pipe.scr", "out.txt"},
       "velpsite: pipe.scr (not a regular file): error 75 (path/file access error)"},
      {"an image far larger than its format",
       {"scr-dump", "big.scr", "out.txt"},
       "velpsite: big.scr (70000 bytes; at most 65542 expected): error 75 (path/file access "
       "error)"},
      {"a layout FIFO",
       {"tables", "pipe.scr"},
       "velpsite: pipe.scr (not a regular file): error 75 (path/file access error)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = RunTool(c.args, dir_);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err + "\n");
  }
  // These are the output names used by the cases above, Tables.dat being the one the tables
  // command picks itself.
  for (const char* written : {"p.csv", "c.csv", "Tables.dat", "out.txt"}) {
    EXPECT_FALSE(fs::exists(dir_ / written)) << written;
  }
}

// A mark in column 1 has no column to its left, so the shift made for one-digit marks is
// impossible. The command still succeeds and writes the file, but warns.
TEST_F(SiteToolsTest, TablesReportsAOneDigitMarkInColumnOne) {
  std::string text = "velp-screen\nchars\n";
  for (int r = 1; r <= 25; ++r) text += r == 7 ? "3        12\n" : "\n";
  text += "colors\n" + std::string(25, '\n');
  WriteFileBytes(dir_ / "layout.txt", text);
  ASSERT_EQ(RunTool({"scr-compile", "layout.txt", "Layout.scr"}, dir_).status, 0);
  RunResult r = RunTool({"tables", "Layout.scr"}, dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "Layout.scr: warning: table 3 at row 7, column 1: a one-digit mark in column 1 is "
            "shown one column to its right; move it right by one column\n");
  // Table 3 is the third record, at 2 * 5 = 10, with row 7 and column 1 unshifted.
  EXPECT_EQ(ReadFileBytes(dir_ / "Tables.dat").substr(10, 5), std::string("\x07\x00\x01\x00 ", 5));
}

// The names in a directory, but for those of its subdirectories.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  // Names that begin with a dot are included, so a .velpsite- temporary file left behind would
  // show in the lists compared below.
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  // The order in which a directory is read is not defined; sorting lets the callers compare with a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// The products of kPages and kCategories built into dir_/site, and stand-ins for older files.
class ProductsBuildTest : public SiteToolsTest {
 protected:
  void SetUp() override {
    WriteFileBytes(dir_ / "pages.csv", kPages);
    WriteFileBytes(dir_ / "categories.csv", kCategories);
    fs::create_directory(dir_ / "site");
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can count on a
    // finished build.
    ASSERT_EQ(RunTool({"products-build", "pages.csv", "categories.csv", "site"}, dir_).status, 0);
    new_prod = ReadFileBytes(dir_ / "site/ProdDB.DAT");
    new_index = ReadFileBytes(dir_ / "site/Index.dat");
  }

  std::string new_prod;
  std::string new_index;
  // The old contents differ from the built ones and are whole numbers of records in size, so the
  // three states old, new and mixed can be told apart by comparing bytes.
  const std::string old_prod = std::string(96, 'p');
  const std::string old_index = std::string(150, 'i');
};

TEST_F(ProductsBuildTest, ChangesBothFilesOrNeither) {
  // Index.dat taken by a directory: error 75 and ProdDB.DAT as it was.
  fs::remove(dir_ / "site/Index.dat");
  fs::create_directory(dir_ / "site/Index.dat");
  WriteFileBytes(dir_ / "site/ProdDB.DAT", old_prod);
  RunResult blocked = RunTool({"products-build", "pages.csv", "categories.csv", "site"}, dir_);
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.err, "velpsite: site/Index.dat: error 75 (path/file access error)\n");
  EXPECT_EQ(ReadFileBytes(dir_ / "site/ProdDB.DAT"), old_prod);
  // The refused build must also have removed any temporary file it made for the pair.
  EXPECT_EQ(Names(dir_ / "site"), (std::vector<std::string>{"Index.dat", "ProdDB.DAT"}));
}

TEST_F(ProductsBuildTest, KilledAtEveryStepChangesBothFilesOrNeither) {
  VELP_SKIP_WITHOUT_KILL_POINTS();
  // Killed at every step: once the next run in the directory has cleaned up, both files are
  // old or both are new, and nothing else is left.
  WriteFileBytes(dir_ / "ops.csv", "number,level,name,password\n1,1,Manager,Sesame1\n");
  // `olds` and `news` count the kills that left the old pair and the new pair. The step goes up by
  // one until a run gets through without being killed.
  int olds = 0, news = 0, step = 1;
  for (;; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    // Bounds the loop: without it a run that failed to finish at any step would keep the test
    // going for ever.
    ASSERT_LT(step, 100);
    WriteFileBytes(dir_ / "site/ProdDB.DAT", old_prod);
    WriteFileBytes(dir_ / "site/Index.dat", old_index);
    testing::RunOptions options;
    options.cwd = dir_.string();
    options.env = {"VELP_TEST_KILL_AT=" + std::to_string(step)};
    RunResult run =
        testing::RunProgram(std::string(VELP_BIN_DIR) + "/velpsite",
                            {"products-build", "pages.csv", "categories.csv", "site"}, options);
    if (run.status == 0) break;
    // A process ended by a signal is reported as 128 plus the signal number, 137 for SIGKILL. Any
    // other status means that the run failed by itself.
    ASSERT_EQ(run.status, 128 + SIGKILL) << run.err;
    // The cleanup is left to another command on purpose. Running products-build again would write
    // both files anew and hide a mixed pair.
    RunResult next = RunTool({"operators-build", "ops.csv", "site/PASSWORD.DAT"}, dir_);
    ASSERT_EQ(next.status, 0) << next.err;
    const std::string prod = ReadFileBytes(dir_ / "site/ProdDB.DAT");
    const std::string index = ReadFileBytes(dir_ / "site/Index.dat");
    const bool old_pair = prod == old_prod && index == old_index;
    const bool new_pair = prod == new_prod && index == new_index;
    EXPECT_TRUE(old_pair || new_pair);
    // The bool adds 0 or 1.
    olds += old_pair;
    news += new_pair;
    EXPECT_EQ(Names(dir_ / "site"),
              (std::vector<std::string>{"Index.dat", "PASSWORD.DAT", "ProdDB.DAT"}));
    // Taken away again so that each step starts from the same directory and the final list holds
    // just the two product files.
    fs::remove(dir_ / "site/PASSWORD.DAT");
  }
  // Kills must have been seen on both sides of the point where the change takes effect; otherwise
  // the loop would prove nothing about one of the two outcomes.
  EXPECT_GT(olds, 0);
  EXPECT_GT(news, 0);
  EXPECT_EQ(ReadFileBytes(dir_ / "site/ProdDB.DAT"), new_prod);
  EXPECT_EQ(Names(dir_ / "site"), (std::vector<std::string>{"Index.dat", "ProdDB.DAT"}));
}

// A commit file planted in the site names a file outside it: the next run refuses the commit
// file and leaves it, and no file it names is touched.
TEST_F(ProductsBuildTest, RefusesACommitFileNamingAFileOutsideItsDirectory) {
  // Commit files name their files by absolute path, and the message checked below names the commit
  // file the same way, so the paths are made absolute and free of . and .. parts first.
  const std::string site = fs::absolute(dir_ / "site").lexically_normal().string();
  fs::create_directory(dir_ / "outside");
  const std::string outside = fs::absolute(dir_ / "outside").lexically_normal().string();
  // A commit file is a list of pairs, the temporary file and then its target, each name ended by a
  // zero byte. Each row breaks one rule: a target outside the site, directly or through "..", a
  // temporary outside it, a temporary without the .velpsite- name, or a pair with no target.
  const struct {
    const char* name;
    std::string commit;
  } rows[] = {
      {"target outside", site + "/.velpsite-AAAAAA" + '\0' + outside + "/victim" + '\0'},
      {"target up and out", site + "/.velpsite-AAAAAA" + '\0' + site + "/../outside/victim" + '\0'},
      {"temporary outside", outside + "/.velpsite-AAAAAA" + '\0' + site + "/ProdDB.DAT" + '\0'},
      {"temporary not ours", site + "/Index.dat" + '\0' + site + "/ProdDB.DAT" + '\0'},
      {"half a pair", site + "/.velpsite-AAAAAA" + '\0'},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Set up anew for each row. Both directories get a temporary file, so the renames the rows ask
    // for would have a source to work on and would show as "planted" in a target.
    WriteFileBytes(dir_ / "site/.velpsite-commit", row.commit);
    WriteFileBytes(dir_ / "site/.velpsite-AAAAAA", "planted");
    WriteFileBytes(dir_ / "outside/.velpsite-AAAAAA", "planted");
    WriteFileBytes(dir_ / "outside/victim", "precious");
    RunResult r = RunTool({"products-build", "pages.csv", "categories.csv", "site"}, dir_);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(site + "/.velpsite-commit: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("it is left as it is"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(dir_ / "site/.velpsite-commit"), row.commit);
    EXPECT_EQ(ReadFileBytes(dir_ / "outside/victim"), "precious");
    EXPECT_EQ(ReadFileBytes(dir_ / "site/.velpsite-AAAAAA"), "planted");
    // Had the commit file been followed, ProdDB.DAT would hold "planted" or the bytes of Index.dat
    // in some of the rows.
    EXPECT_EQ(ReadFileBytes(dir_ / "site/ProdDB.DAT"), new_prod);
    EXPECT_EQ(ReadFileBytes(dir_ / "site/Index.dat"), new_index);
  }
}

// The template velpsite finds beside its own folder in the build tree.
const fs::path kTemplate = fs::path(VELP_BIN_DIR) / "../share/velp/site-template";

// Runs `velpsite new` with `args` after the command name. `input` is its standard input, from
// which the password is read when there is no terminal.
RunResult RunNew(const std::vector<std::string>& args, const fs::path& dir,
                 const std::string& input) {
  testing::RunOptions options;
  options.cwd = dir.string();
  options.input = input;
  std::vector<std::string> all = {"new"};
  all.insert(all.end(), args.begin(), args.end());
  return testing::RunProgram(std::string(VELP_BIN_DIR) + "/velpsite", all, options);
}

// Makes a site in three ways and checks what is in it: the template's files, the built products,
// the operator file, and the tape, journal and table files of the first day.
TEST_F(SiteToolsTest, NewMakesACompleteSiteFromTheTemplate) {
  const struct {
    const char* name;
    bool made_before;  // DIR exists, empty
    std::vector<std::string> args;
    // As stored in Setup.Var, so in code page 437: the name typed in UTF-8 as "Café Olé" is
    // expected with the byte 0x82 for each é.
    std::string bar_name;
  } rows[] = {
      {"new directory, named", false, {"bar", "--name", "The Harbour Bar"}, "The Harbour Bar"},
      {"empty directory, template's name", true, {"bar"}, "New Bar"},
      {"name first", false, {"--name", "Café Olé", "bar"}, "Caf\x82 Ol\x82"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(dir_ / "bar");
    if (row.made_before) fs::create_directory(dir_ / "bar");
    RunResult r = RunNew(row.args, dir_, "Sesame1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("VELP_DRIVE_C=$PWD velparse velppos"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("velpsite products-build PAGES.csv CATEGORIES.csv ."), std::string::npos);
    EXPECT_NE(r.out.find("Open the day at the station: F9, 1"), std::string::npos) << r.out;

    // Every file of the template as it is, but Setup.Var, which has the bar's name.
    std::vector<std::string> expected = {"Index.dat",  "PASSWORD.DAT", "PROD",
                                         "ProdDB.DAT", "stat.dat",     "tapes"};
    for (const auto& e : fs::directory_iterator(kTemplate)) {
      const std::string name = e.path().filename();
      expected.push_back(name);
      if (name == "Setup.Var") continue;
      EXPECT_EQ(ReadFileBytes(dir_ / "bar" / name), ReadFileBytes(e.path())) << name;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir_ / "bar"), expected);
    const std::string setup = ReadFileBytes(dir_ / "bar/Setup.Var");
    EXPECT_NE(setup.find("03 Bar Name ................. *" + row.bar_name + "*\r\n"),
              std::string::npos);
    // With the name taken off, both files must have the same length, so nothing else was added or
    // dropped. "The Harbour Bar" has 15 characters against 7 for "New Bar", which makes the file 8
    // bytes longer.
    EXPECT_EQ(setup.size() - row.bar_name.size(),
              ReadFileBytes(kTemplate / "Setup.Var").size() - std::string("New Bar").size());

    // The products built from the example CSV, as products-build builds them.
    ASSERT_EQ(RunTool({"products-build", "bar/PAGES.csv", "bar/CATEGORIES.csv", "."}, dir_).status,
              0);
    EXPECT_EQ(ReadFileBytes(dir_ / "bar/ProdDB.DAT"), ReadFileBytes(dir_ / "ProdDB.DAT"));
    EXPECT_EQ(ReadFileBytes(dir_ / "bar/Index.dat"), ReadFileBytes(dir_ / "Index.dat"));
    // The page a station starts on shows a letter only where a key holds a product: every
    // other key is a text row, whose letter the station blanks.
    const std::string prod = ReadFileBytes(dir_ / "bar/ProdDB.DAT");
    // The page comes from place 1 of category 5 in the index, not from a fixed number, so the
    // check follows the template if its pages are moved.
    const KeyIndexRecord home =
        testing::RecordAt<KeyIndexRecord>(ReadFileBytes(dir_ / "bar/Index.dat"), 5);
    const int page = home.Int(KeyIndexRecord::Page(1));
    int products = 0;
    for (int key = 1; key <= 26; ++key) {
      const ProductRecord p =
          testing::RecordAt<ProductRecord>(prod, ProductRecord::RecordOf(page, key));
      const std::string cls = p.Text(ProductRecord::kClass);
      SCOPED_TRACE(std::string(1, static_cast<char>('a' + key - 1)));
      // An unused key fails here: neither a blank nor an empty class is among the letters
      // searched. For an empty string cls[0] is the zero character, which may be read and is not
      // found either.
      EXPECT_TRUE(cls == "T" || std::string("bdfmBDFM").find(cls[0]) != std::string::npos)
          << "class \"" << cls << "\"";
      if (cls != "T") ++products;
    }
    // A page made up of text rows alone would pass the loop above, so at least one product is
    // required.
    EXPECT_GT(products, 0);

    // One manager, level 1, with the password given; the file private.
    RunResult ops = RunTool({"operators-list", "bar/PASSWORD.DAT"}, dir_);
    EXPECT_EQ(ops.out, "number  level  name\n     1      1  Manager\n");
    EXPECT_EQ(ReadFileBytes(dir_ / "bar/PASSWORD.DAT").substr(0, 8), "Sesame1 ");
    EXPECT_EQ(fs::status(dir_ / "bar/PASSWORD.DAT").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // The first day: stat.dat names a tape that is there, and every table has its tab.
    const std::string stat = ReadFileBytes(dir_ / "bar/stat.dat");
    ASSERT_EQ(stat.size(), 15u);
    // stat.dat is cut after its first ".TAP" to get the tape's file name; the journal below has
    // the same name with .JNL.
    EXPECT_TRUE(fs::exists(dir_ / "bar/tapes" / stat.substr(0, stat.find(".TAP") + 4)));
    // Its journal, made with it: a header linked to no journal before, and the tape's opening.
    const JournalContents journal =
        ReadJournal((dir_ / "bar/tapes" / (stat.substr(0, stat.find(".TAP")) + ".JNL")).string());
    EXPECT_TRUE(CheckJournal(journal).ok()) << CheckJournal(journal).message;
    EXPECT_EQ(PreviousJournalName(journal), "");
    ASSERT_EQ(journal.records.size(), 1u);
    EXPECT_EQ(journal.records[0].Kind(), JournalKind::kTapeOpened);
    for (int t = 1; t <= 20; ++t) {
      EXPECT_TRUE(fs::exists(dir_ / "bar/PROD" / ("tab" + std::to_string(t) + ".chk"))) << t;
    }
    // Together with the loop this means exactly tab1.chk to tab20.chk and nothing else.
    EXPECT_EQ(Names(dir_ / "bar/PROD").size(), 20u);
  }
}

TEST_F(SiteToolsTest, NewMakesASiteInAFolderThatIsALink) {
  // The new site's own directory bounds its files, wherever the folder it is made in leads: a
  // folder below the current directory that links elsewhere (a mounted disk) takes the site.
  testing::TempDir elsewhere{"velp-sites"};
  // The link is inside the working directory and its target is a temporary directory elsewhere;
  // the results are then read through the real path, not through the link.
  fs::create_directory_symlink(elsewhere.path(), dir_ / "sites");
  RunResult r = RunNew({"sites/bar"}, dir_, "Sesame1\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path bar = fs::path(elsewhere.path()) / "bar";
  EXPECT_EQ(ReadFileBytes(bar / "stat.dat").size(), 15u);
  EXPECT_EQ(Names(bar / "PROD").size(), 20u);
  // The first day's tape and its journal.
  const std::string stat = ReadFileBytes(bar / "stat.dat");
  const std::string tape = stat.substr(0, stat.find(".TAP"));
  // One pair with the same base name; .JNL sorts before .TAP.
  EXPECT_EQ(Names(bar / "tapes"), (std::vector<std::string>{tape + ".JNL", tape + ".TAP"}));
}

// Each row has one reason to refuse. Whatever stood in the directory before the run must stand
// there after it, and nothing may be added.
TEST_F(SiteToolsTest, NewRefusesAndLeavesNothing) {
  const struct {
    const char* name;
    const char* existing;  // a file made in DIR (or DIR itself with "=") before the run
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;
  } rows[] = {
      {"not empty",
       "old.txt",
       {"bar"},
       "Sesame1\n",
       1,
       "velpsite: bar: exists and is not an empty directory; a new site needs a new one\n"},
      {"a file",
       "=",
       {"bar"},
       "Sesame1\n",
       1,
       "velpsite: bar: exists and is not an empty directory; a new site needs a new one\n"},
      {"no password",
       nullptr,
       {"bar"},
       "",
       1,
       "velpsite: the password: no password on standard input\n"},
      {"password too long",
       nullptr,
       {"bar"},
       "123456789\n",
       1,
       "velpsite: the password: the password has 9 characters; at most 8 fit\n"},
      {"free record mark",
       nullptr,
       {"bar"},
       "99999999\n",
       1,
       "velpsite: the password: the password 99999999 marks a free record\n"},
      {"name too long",
       nullptr,
       {"bar", "--name", std::string(40, 'B')},
       "Sesame1\n",
       1,
       "velpsite: --name: the bar name has 40 characters; 39 fit\n"},
      {"name with a star",
       nullptr,
       {"bar", "--name", "Bar*"},
       "Sesame1\n",
       1,
       "velpsite: --name: the bar name may not hold '*'\n"},
      {"name without a glyph",
       nullptr,
       {"bar", "--name", "Bar \u20ac"},
       "Sesame1\n",
       1,
       "velpsite: --name: the bar name has a character with no code page 437 glyph\n"},
      {"no directory",
       nullptr,
       {"--name", "Bar"},
       "",
       2,
       "usage: velpsite new DIR [--name \"BAR NAME\"]\n"},
      {"two directories",
       nullptr,
       {"bar", "inn"},
       "",
       2,
       "usage: velpsite new DIR [--name \"BAR NAME\"]\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Removes `bar` whether the row before left it as a file, as a directory or not at all.
    fs::remove_all(dir_ / "bar");
    if (row.existing != nullptr && std::string(row.existing) == "=") {
      WriteFileBytes(dir_ / "bar", "a file");
    } else if (row.existing != nullptr) {
      fs::create_directory(dir_ / "bar");
      WriteFileBytes(dir_ / "bar" / row.existing, "kept");
    }
    const std::vector<std::string> before = Names(dir_);
    RunResult r = RunNew(row.args, dir_, row.input);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.err, row.err);
    // Covers both directions: `bar` was not created where it was absent, and not removed where it
    // existed.
    EXPECT_EQ(Names(dir_), before);
    if (row.existing != nullptr && std::string(row.existing) != "=") {
      EXPECT_EQ(Names(dir_ / "bar"), std::vector<std::string>{row.existing});
    }
  }
}

#ifdef VELP_HAVE_VTERM
// F1 must be shown as 0 + 59, the zero byte and scan code a PC keyboard gives for it. The test
// waits for the opening text first, so that the key is not sent before the program is reading.
TEST_F(SiteToolsTest, KeysCommandRunsTheKeyTestOnTheTerminal) {
  PtySession s({std::string(VELP_BIN_DIR) + "/velpsite", "keys"}, dir_.string());
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("Esc twice to end"));
  s.SendFunctionKey(1);
  EXPECT_TRUE(s.WaitForText("0 + 59"));
  s.SendEsc();
  s.SendEsc();
  EXPECT_EQ(s.WaitExit(), 0);
}

// At a terminal the password is typed twice and not shown; a password that cannot be used
// or two that differ are asked again, and after three tries nothing is made.
TEST_F(SiteToolsTest, NewAsksForThePasswordTwiceAtTheTerminal) {
  struct Try {
    const char* first;
    const char* again;  // nullptr: not asked, the first one is refused
  };
  // The refused first entry has a null `again`, since the program goes back to the first prompt
  // without asking for the password twice. In the last row the third mismatch ends the program,
  // and `password` stays unused.
  const struct {
    const char* name;
    std::vector<Try> tries;
    int status;
    std::string password;  // the one PASSWORD.DAT holds
    std::string err;
  } rows[] = {
      {"the same twice", {{"Sesame1", "Sesame1"}}, 0, "Sesame1", ""},
      {"two that differ, then the same twice",
       {{"Sesame1", "Sesame2"}, {"Sesame3", "Sesame3"}},
       0,
       "Sesame3",
       ""},
      {"one too long, then a good one",
       {{"123456789", nullptr}, {"Sesame1", "Sesame1"}},
       0,
       "Sesame1",
       ""},
      {"three tries that differ",
       {{"Sesame1", "Sesame2"}, {"Sesame1", "Sesame3"}, {"Sesame1", "Sesame4"}},
       1,
       "",
       "velpsite: the password: the two passwords differ (3 tries)\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(dir_ / "bar");
    PtySession s({std::string(VELP_BIN_DIR) + "/velpsite", "new", "bar"}, dir_.string());
    ASSERT_TRUE(s.started()) << s.error();
    // Waits until `prompt` has been asked `times` times.
    const auto asked = [&](const std::string& prompt, size_t times) {
      return s.WaitUntil([&] {
        const std::string text = s.ScreenText();
        size_t count = 0;
        for (size_t at = text.find(prompt); at != std::string::npos; at = text.find(prompt, at + 1))
          ++count;
        return count == times;
      });
    };
    size_t firsts = 0, agains = 0;
    for (const Try& t : row.tries) {
      ASSERT_TRUE(asked("The manager's password", ++firsts)) << s.ScreenText();
      s.SendText(t.first);
      s.SendEnter();
      if (t.again == nullptr) continue;
      ASSERT_TRUE(asked("The password again:", ++agains)) << s.ScreenText();
      s.SendText(t.again);
      s.SendEnter();
    }
    EXPECT_EQ(s.WaitExit(), row.status) << s.ScreenText() << s.Stderr();
    EXPECT_EQ(s.Stderr(), row.err);
    s.Pump();
    // "Sesame" is the start of each password of usable length in the rows, and "12345" of the one
    // that is too long, so these two searches cover all that was typed.
    EXPECT_EQ(s.ScreenText().find("Sesame"), std::string::npos) << "the password was shown";
    EXPECT_EQ(s.ScreenText().find("12345"), std::string::npos) << "the password was shown";
    if (row.tries.size() > 1) {
      // After a failed first try the screen must say why it asks again: too long if the second
      // prompt was skipped, otherwise that the two differ.
      EXPECT_NE(s.ScreenText().find(row.tries[0].again ? "the two passwords differ; type it again"
                                                       : "at most 8 fit; type it again"),
                std::string::npos)
          << s.ScreenText();
    }
    EXPECT_EQ(fs::exists(dir_ / "bar/PASSWORD.DAT"), row.status == 0);
    if (row.status == 0) {
      // The stored password fills 8 bytes, so the expected one is brought to that width before the
      // comparison.
      EXPECT_EQ(ReadFileBytes(dir_ / "bar/PASSWORD.DAT").substr(0, 8), FitText(row.password, 8));
    }
  }
}
#endif  // VELP_HAVE_VTERM

}  // namespace
}  // namespace velp::sitetools
