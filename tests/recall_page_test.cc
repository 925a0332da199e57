// Check recall on a scripted console: the columns of a tape line, pages newest first with a
// blank row before each further check and the check number carried from page to page, the
// ends of the tape, and what a missing, unnamed, short or locked file shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "recall/line_layout.h"
#include "recall/recall.h"
#include "shared/base/errors.h"
#include "shared/io/recordfile.h"
#include "shared/io/site.h"
#include "shared/records/status_file.h"
#include "shared/records/status_record.h"
#include "shared/records/tape.h"
#include "shared/screen/keys.h"
#include "tests/recall_site.h"
#include "tests/support/test_backend.h"
#include "tests/test_util.h"

namespace velp::recall_test {
namespace {

using recall::Outcome;

// Extended keys reach recall as ExtendedKey strings, which are not the same as a plain character
// with the same code.
const std::string kPgUp = ExtendedKey(scan::kPageUp);
const std::string kPgDn = ExtendedKey(scan::kPageDown);
const std::string kUp = ExtendedKey(scan::kUp);
const std::string kDown = ExtendedKey(scan::kDown);

// Columns count from 1 as on the screen, so column 75 is index 74. A length that runs past the end
// of the row is cut without an error.
std::string RowText(const Screen& s, int row, int col, int len) {
  return s.RowText(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(len));
}

// The same reading of the list area that the station test applies to its terminal, so both compare
// pages in one notation.
std::string Layout(const Screen& s) {
  return ListLayout([&](int row) { return s.RowText(row); });
}

// Runs recall inside the test process. A test first changes the site or `settings`, then calls
// StartRecall, then sends keys through Press and looks at the screen and the state. Until
// StartRecall has run there is no console or state, so their accessors must not be used.
class RecallTest : public ::testing::Test {
 protected:
  // Enters the site's directory and installs the settings before recall::Start, because recall
  // looks for its files through them. Calling it again on the same site starts over with a new
  // console and state, and keeps what the test changed in the files.
  void StartRecall(const std::string& tape_path = kTapePath) {
    cwd_.emplace(site().dir());
    installed_.emplace(settings);
    console_ = std::make_unique<Console>(std::make_unique<TestBackend>());
    st_ = std::make_unique<recall::RecallState>(*console_);
    recall::Start(*st_, tape_path);
  }

  // Sends one key through recall's own rules. Esc gives kEnd; paging keys and keys without a
  // meaning are expected to give kStay.
  Outcome Press(const std::string& key) {
    return DispatchKey<NoConditions>(recall::KeyRules(), *st_, key, Outcome::kStay);
  }

  const Screen& screen() const { return console_->screen(); }
  Console& console() { return *console_; }
  recall::RecallState& st() { return *st_; }
  // Leading blanks are kept, so an expected text also fixes the column where a message begins. A
  // blank row gives an empty string, since npos + 1 is 0.
  std::string Row25() const {
    std::string text = screen().RowText(25);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  RecallSite& site() { return *site_; }
  Site settings;  // stat.dat in the current directory, the site's
  // A fresh site for the next start; the recall started before is ended first.
  RecallSite& NewSite() {
    // Taken down in the reverse order of StartRecall: the state was built on the console, and the
    // old directory has to be left before the assignment to site_ deletes it. The returned
    // reference is good until the next NewSite.
    st_.reset();
    console_.reset();
    installed_.reset();
    cwd_.reset();
    site_ = std::make_unique<RecallSite>();
    return *site_;
  }

 private:
  // Members are destroyed from the last to the first, so this order ends the state before its
  // console and removes the temporary directory last, after cwd_ is gone.
  std::unique_ptr<RecallSite> site_ = std::make_unique<RecallSite>();
  std::optional<testing::ScopedCwd> cwd_;
  std::optional<ScopedSite> installed_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<recall::RecallState> st_;
};

TEST_F(RecallTest, StartsWithTheLibraryTheImageAndTheNewestRecord) {
  StartRecall();
  EXPECT_EQ(RowText(screen(), 1, 3, 14), kHeading);
  EXPECT_EQ(Row25(), std::string(" ") + kFooter);
  EXPECT_TRUE(console().manager().HasWindow("BLANK", 3, 2)) << "the library was not loaded";
  // 37 is the count from stat.dat; the newest record is also the top of the first page.
  EXPECT_EQ(st().last_record, 37);
  EXPECT_EQ(st().current_record, 37);
  EXPECT_EQ(st().row, 3);
  EXPECT_TRUE(st().problems.empty());
}

// The page is cleared by "~X:S=BLANK,(3,2),(23,79),(3,2)/": the window covers rows 3-23,
// columns 2-79 and nothing else; the lines are written in 7,0 over it.
TEST_F(RecallTest, ThePageIsTheBlankWindowOfRows3To23) {
  StartRecall();
  const uint8_t blank = MakeAttribute(7, 1);
  const uint8_t normal = MakeAttribute(7, 0);
  // The four corners, and a cell in the middle of row 3. That row is the blank one before check 9,
  // so no line has been written over it.
  for (auto [row, col] : {std::pair{3, 2}, {3, 79}, {23, 2}, {23, 79}, {3, 40}}) {
    EXPECT_EQ(screen().at(row, col).attr, blank) << row << "," << col;
  }
  // One cell just outside each edge of the window: above, below, left and right.
  for (auto [row, col] : {std::pair{2, 2}, {24, 2}, {3, 1}, {23, 80}}) {
    EXPECT_EQ(screen().at(row, col).attr, normal) << row << "," << col;
  }
  EXPECT_EQ(screen().at(4, 2).attr, normal) << "a line is written in 7,0";
  // The description fills columns 2-21. Column 22 keeps the window's colour only because the line
  // is written field by field, not as one string of 80 characters.
  EXPECT_EQ(screen().at(4, 22).attr, blank) << "the gap after the description";
}

// One run of keys over the standard tape (checks 1-3, 4-6, 7-9, 10-12, 13-16, 17-24, 25-30,
// 31, 32-37): the page after each key, and the record then on top.
TEST_F(RecallTest, PagesNewestFirstWithABlankRowBeforeEachCheck) {
  struct Step {
    const char* name;
    std::string key;
    long top;
    const char* layout;
  };
  // This page takes 20 rows, 3 to 22: 16 lines and 4 blank rows. Whether a page opens with a blank
  // row depends on the line drawn last. After Page Down, 21 follows 22 of the same check and gets
  // none; after Down from the page ending in record 1, record 4 is of another check and gets one.
  const char* first = "- 37 36 35 34 33 32 - 31 - 30 29 28 27 26 25 - 24 23 22";
  const Step steps[] = {
      {"first page: a blank row, then 37 down to the row above 23", "", 37, first},
      {"Up on the first page changes nothing", kUp, 37, first},
      {"Page Up stops at the newest record", kPgUp, 37, first},
      {"Page Down starts below the page's last line, 21, of the check last shown: row 3", kPgDn, 21,
       "21 20 19 18 17 - 16 15 14 13 - 12 11 10 - 9 8 7 - 6"},
      {"Page Down reaches record 1", kPgDn, 5, "5 4 - 3 2 1"},
      {"Page Down on the page of record 1 leaves it", kPgDn, 5, "5 4 - 3 2 1"},
      {"Down one line", kDown, 4, "- 4 - 3 2 1"},
      {"Page Up: the lines above the page, as many as end just above it", kPgUp, 19,
       "- 19 18 17 - 16 15 14 13 - 12 11 10 - 9 8 7 - 6 5"},
      {"Page Up again: a full page down to 20", kPgUp, 35,
       "- 35 34 33 32 - 31 - 30 29 28 27 26 25 - 24 23 22 21 20"},
      {"Page Up to the newest: only the lines not shown yet", kPgUp, 37, "- 37 36"},
      {"Up one line, with the check shown last carried over", kUp, 37,
       "37 36 35 34 33 32 - 31 - 30 29 28 27 26 25 - 24 23 22 21"},
      {"Down one line", kDown, 36, "- 36 35 34 33 32 - 31 - 30 29 28 27 26 25 - 24 23 22 21"},
  };
  // One recall goes through the whole table, so each step starts from the page and the carried
  // check that the step before it left. Adding, moving or removing a step changes what the later
  // ones must expect.
  StartRecall();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The first step has no key: it looks at the page that Start drew.
    if (!step.key.empty()) {
      EXPECT_EQ(Press(step.key), Outcome::kStay);
    }
    EXPECT_EQ(st().current_record, step.top);
    EXPECT_EQ(Layout(screen()), step.layout);
    EXPECT_EQ(st().row, 3);
  }
}

// Page Down and Page Up move by what the page showed, however the blank rows between checks
// fall: paged from the newest line to record 1 and back up, each tape shows each of its lines
// once each way (counting the page paging starts from).
TEST_F(RecallTest, PagingFromEitherEndShowsEveryLineOnce) {
  struct Tape {
    const char* name;
    std::vector<int> checks;
  };
  std::vector<Tape> tapes = {{"the standard tape", StandardChecks()}};
  // Turns line counts into check numbers: {2, 1} becomes 1, 1, 2. The check number goes up once a
  // group, because one insert writes the whole group.
  const auto checks_of = [](const std::vector<int>& sizes) {
    std::vector<int> checks;
    int check = 1;
    for (int size : sizes) checks.insert(checks.end(), static_cast<size_t>(size), check++);
    return checks;
  };
  tapes.push_back({"five checks of seven lines", checks_of({7, 7, 7, 7, 7})});
  tapes.push_back({"one check of 50 lines", checks_of({50})});
  // With its blank row each line takes two rows, so the first page holds 10 lines; the tape of one
  // check has 19 lines there after a single blank row.
  tapes.push_back({"30 checks of one line", checks_of(std::vector<int>(30, 1))});
  tapes.push_back({"checks of 19, 1, 21 and 2 lines", checks_of({19, 1, 21, 2})});
  tapes.push_back({"a tape of three lines", checks_of({2, 1})});
  for (const Tape& tape : tapes) {
    SCOPED_TRACE(tape.name);
    const long count = static_cast<long>(tape.checks.size());
    // The count in stat.dat is the number of lines, so no record lies beyond it.
    NewSite().WriteTape(TapeOfChecks(tape.checks), count);
    StartRecall();
    // The records each page shows, from the page shown until the key leaves it.
    const auto page_through = [&](const std::string& key) {
      // A page is counted before the key is sent, so the last page, which the key no longer
      // changes, is counted once and then ends the loop.
      std::map<long, int> shown;
      // The limit keeps a key that never stops moving from hanging the test; the longest tape here
      // has 50 lines.
      for (int pages = 0; pages < 100; ++pages) {
        std::istringstream rows(Layout(screen()));
        for (std::string token; rows >> token;) {
          if (token != "-") ++shown[std::stol(token)];
        }
        const long top = st().current_record;
        // Paging has ended when neither the top record nor a single cell changed. With the cells
        // compared too, a page redrawn with other blank rows does not pass for the end.
        const auto before = screen().cells();
        Press(key);
        if (st().current_record == top && screen().cells() == before) break;
      }
      return shown;
    };
    // Comparing whole maps finds a line left out as well as one repeated: the first has no entry,
    // the second counts 2 or more.
    std::map<long, int> once;
    for (long r = 1; r <= count; ++r) once[r] = 1;
    EXPECT_EQ(page_through(kPgDn), once) << "from the newest line down";
    // The upward pass starts from the page where the downward one ended, so that page must reach
    // record 1.
    EXPECT_EQ(st().bottom_record, 1);
    EXPECT_EQ(page_through(kPgUp), once) << "from record 1 up";
    EXPECT_EQ(st().current_record, count);
  }
}

TEST_F(RecallTest, OtherKeysDoNothingAndEscEnds) {
  StartRecall();
  const auto before = screen().cells();
  // The last entry is Page Up's scan code as a plain one-character string, which must not be taken
  // for the key itself.
  for (const std::string& key :
       {std::string("a"), std::string(1, kEnter), std::string(" "), ExtendedKey(scan::kHome),
        ExtendedKey(scan::kEnd), ExtendedKey(scan::kLeft), ExtendedKey(scan::F(1)),
        std::string(1, static_cast<char>(scan::kPageUp))}) {
    EXPECT_EQ(Press(key), Outcome::kStay);
  }
  EXPECT_EQ(screen().cells(), before);
  EXPECT_EQ(st().current_record, 37);
  EXPECT_EQ(Press(std::string(1, kEsc)), Outcome::kEnd);
  EXPECT_FALSE(st().tape) << "Esc closes the tape";
}

// The tape still holds its 37 records; the count in stat.dat alone empties the list, and a
// negative count acts like zero. Paging up must not bring in records above the count.
TEST_F(RecallTest, ACountOfZeroOrLessShowsAnEmptyPage) {
  for (long count : {0L, -5L}) {
    SCOPED_TRACE(count);
    site().WriteTape(StandardTape(), count);
    StartRecall();
    EXPECT_EQ(Layout(screen()), "");
    Press(kPgUp);
    Press(kUp);
    EXPECT_EQ(Layout(screen()), "");
    EXPECT_EQ(Row25(), std::string(" ") + kFooter);
    EXPECT_TRUE(st().problems.empty());
  }
}

// The page before never stays behind, also when the library has no BLANK window.
TEST_F(RecallTest, EachPageClearsTheListArea) {
  for (bool with_library : {true, false}) {
    SCOPED_TRACE(with_library ? "BLANK window" : "no library");
    // The second round keeps the site and takes its library away, so the list area has to be
    // cleared without the window.
    if (!with_library) site().RemoveFile("POSBAR.LIB");
    StartRecall();
    // 21 after a line of another check: its page ends with a line on row 23.
    st().current_record = 21;
    // No check of this tape has the number 0, so the page opens with a blank row. That puts 21-17
    // on rows 4-8, 16-13 on 10-13, 12-10 on 15-17, 9-7 on 19-21 and, after the blank row 22,
    // record 6 on row 23.
    st().last_check = 0;
    recall::ShowPage(st());
    ASSERT_NE(RowText(screen(), 23, 2, 78).find("Line 6"), std::string::npos);
    // The new page ends with record 22 on row 22, so row 23 is blank only if the old line there
    // was cleared.
    Press(kPgUp);
    EXPECT_EQ(RowText(screen(), 23, 2, 78), std::string(78, ' '));
    EXPECT_EQ(Layout(screen()), "- 37 36 35 34 33 32 - 31 - 30 29 28 27 26 25 - 24 23 22");
  }
}

TEST(RecallLineTest, WritesEachFieldAtItsColumn) {
  Console console(std::make_unique<TestBackend>());
  recall::WriteTapeLine(console, 5,
                        MakeTapeLine({.cls = "b",
                                      .op = 3,
                                      .quantity = 2,
                                      .price = " 7",
                                      .tax = " .42",
                                      .amount = " 7.42",
                                      .description = "Pint Lager",
                                      .time = "2115",
                                      .code = "00",
                                      .condiment = "COND",
                                      .check = 12,
                                      .table = 5}),
                        37);
  // Comparing the full 80 columns checks the gaps as well. The stamp 2115 becomes 21:15, .42 gains
  // its leading zero, COND shrinks to C, and the last argument, record number 37, ends in column
  // 66.
  EXPECT_EQ(console.screen().RowText(5),
            " Pint Lager             3   2    7.00    0.42    7.42 b 21:15   37  5 C 00  12  ");
}

TEST(RecallLineTest, ShowsEachFieldAsItsPicture) {
  struct Case {
    const char* name;
    TapeLine line;
    int col;
    const char* shown;
  };
  // Each case sets one field and leaves the rest at their defaults. Tables 1 to 99 are shown and
  // other values give two blanks; an amount is read up to the first character that is not part of
  // a number, so " 2x5" shows 2.00. A check number wider than its four columns is written whole
  // after a %, which pushes it to the right.
  const Case cases[] = {
      {"table 5", {.table = 5}, 68, " 5"},
      {"table 99", {.table = 99}, 68, "99"},
      {"direct sale: two blanks", {.table = std::nullopt}, 68, "  "},
      {"table 0", {.table = 0}, 68, "  "},
      {"table 100", {.table = 100}, 68, "  "},
      {"table -1", {.table = -1}, 68, "  "},
      {"condiment COND", {.condiment = "COND"}, 71, "C"},
      {"condiment in lower case", {.condiment = "cond"}, 71, " "},
      {"no condiment", {.condiment = ""}, 71, " "},
      {"amount 12.5", {.amount = " 12.5"}, 47, "  12.50"},
      {"negative amount", {.amount = "-3.1"}, 47, "  -3.10"},
      {"amount without a number", {.amount = "abc"}, 47, "   0.00"},
      {"blank amount", {.amount = ""}, 47, "   0.00"},
      {"price with trailing text", {.price = " 2x5"}, 31, "   2.00"},
      {"tax rounded", {.tax = " .125"}, 39, "   0.13"},
      {"time stamp", {.time = "0905"}, 57, "09:05"},
      {"blank time stamp", {.time = ""}, 57, "  :  "},
      {"quantity -1", {.quantity = -1}, 27, " -1"},
      {"operator 12", {.op = 12}, 24, "12"},
      {"line class", {.cls = "Z"}, 55, "Z"},
      {"line code", {.code = "05"}, 73, "05"},
      {"check 9999", {.check = 9999}, 75, "9999"},
      {"check 10000: % and the whole number", {.check = 10000}, 75, "%10000"},
      {"check -32768: cut at the end of the row", {.check = -32768}, 75, "%-3276"},
      {"check of two blanks (an initial record)", {.check = std::nullopt}, 73, "00    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console console(std::make_unique<TestBackend>());
    // A marker in the cell after row 23. The check -32768 needs seven characters from column 75
    // but only six fit, so its last digit must be dropped, not carried on to row 24.
    console.screen().PutCell(24, 1, 'x', 7);
    recall::WriteTapeLine(console, 23, MakeTapeLine(c.line), 1);
    EXPECT_EQ(RowText(console.screen(), 23, c.col, static_cast<int>(std::string(c.shown).size())),
              c.shown);
    EXPECT_EQ(console.screen().at(24, 1).ch, 'x') << "the line ran on to the next row";
  }
}

TEST_F(RecallTest, AFileThatCannotBeUsedIsNamedOnRow25) {
  // `damage` changes a fresh site before recall starts. `row25` is the text on the screen, while
  // `problems` holds the bare message, without the leading blanks and without the "Esc returns"
  // that is added when there is no list to show.
  struct Case {
    const char* name;
    std::function<void(RecallSite&)> damage;
    std::string tape_path;
    const char* row25;
    std::vector<std::string> problems;
    const char* layout;
  };
  const char* all = "- 37 36 35 34 33 32 - 31 - 30 29 28 27 26 25 - 24 23 22";
  const Case cases[] = {
      {"stat.dat missing",
       [](RecallSite& s) { s.RemoveFile("stat.dat"); },
       kTapePath,
       "  stat.dat: error 53 (file not found); Esc returns",
       {"stat.dat: error 53 (file not found)"},
       ""},
      {"stat.dat naming no tape",
       [](RecallSite& s) { s.WriteStatus("", 37); },
       kTapePath,
       "  stat.dat names no tape; Esc returns",
       {"stat.dat names no tape"},
       ""},
      {"stat.dat of zero bytes",
       [](RecallSite& s) { testing::WriteFileBytes(s.Path("stat.dat"), std::string(15, '\0')); },
       kTapePath,
       "  stat.dat names no tape; Esc returns",
       {"stat.dat names no tape"},
       ""},
      {"empty stat.dat",
       [](RecallSite& s) { testing::WriteFileBytes(s.Path("stat.dat"), ""); },
       kTapePath,
       "  stat.dat: error 62 (input past end of file); Esc returns",
       {"stat.dat: error 62 (input past end of file)"},
       ""},
      {"a tape name with no file behind it",
       [](RecallSite& s) { s.WriteStatus("b122326.TAP", 37); },
       kTapePath,
       "  tapes/b122326.TAP: error 53 (file not found); Esc returns",
       {"tapes/b122326.TAP: error 53 (file not found)"},
       ""},
      {"a tape path with no directory behind it",
       [](RecallSite&) {},
       "C:\\NOWHERE\\",
       "  C:\\NOWHERE\\a122326.TAP: error 76 (path not found); Esc returns",
       {"C:\\NOWHERE\\a122326.TAP: error 76 (path not found)"},
       ""},
      {"a tape cut short in its 21st record",
       [](RecallSite& s) {
         // 20 whole records and a piece of the 21st remain while stat.dat still counts 37. The
         // list then starts from 20, the last record that can be read in full.
         auto tape = StandardTape();
         tape.resize(20);
         s.WriteTape(tape, 37, "part of a record");
       },
       kTapePath,
       "  tapes/a122326.TAP: error 62 (input past end of file): 20 of 37 records",
       {"tapes/a122326.TAP: error 62 (input past end of file): 20 of 37 records"},
       "- 20 19 18 17 - 16 15 14 13 - 12 11 10 - 9 8 7 - 6"},
      {"no screen image",
       [](RecallSite& s) { s.RemoveFile("Recall1.scr"); },
       kTapePath,
       "  Recall1.scr: error 53 (file not found)",
       {"Recall1.scr: error 53 (file not found)"},
       all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own site, so the damage of one does not reach the next.
    c.damage(NewSite());
    StartRecall(c.tape_path);
    EXPECT_EQ(Row25(), c.row25);
    EXPECT_EQ(st().problems, c.problems);
    EXPECT_EQ(Layout(screen()), c.layout);
    // The keys go on working on what there is.
    Press(kPgDn);
    // Down and up again has to end on the same page, whether the list is full, shortened or empty.
    Press(kPgUp);
    EXPECT_EQ(Layout(screen()), c.layout);
    EXPECT_EQ(Press(std::string(1, kEsc)), Outcome::kEnd);
  }
}

TEST_F(RecallTest, ATapeShortenedWhileRecallRunsStopsThePageWithAMessage) {
  StartRecall();
  // Cuts the file exactly after record 30. Recall read its count of 37 at the start, so it still
  // tries records that are now gone.
  std::filesystem::resize_file(site().TapeFile(), 30 * CheckLineRecord::kSize);
  Press(kDown);  // 36, past the end now
  EXPECT_EQ(Layout(screen()), "");
  EXPECT_EQ(Row25(), "  tapes/a122326.TAP: error 62 (input past end of file) at record 36");
  Press(kPgDn);  // 16 is still there
  // The page that failed at 36 showed no line, and the next one starts 20 records below it: 36 -
  // 20 = 16.
  EXPECT_EQ(Layout(screen()), "- 16 15 14 13 - 12 11 10 - 9 8 7 - 6 5 4 - 3 2");
  Press(kPgUp);  // back up to the lines still there
  // One entry, although two more pages were asked for: paging on does not pile up further
  // messages.
  EXPECT_EQ(st().problems,
            std::vector<std::string>{
                "tapes/a122326.TAP: error 62 (input past end of file) at record 36"});
}

TEST_F(RecallTest, ReadsStatDatWhereTheSiteKeepsIt) {
  std::filesystem::create_directory(site().Path("state"));
  std::filesystem::rename(site().Path(kStatusFileName), site().Path("state/stat.dat"));
  // Must be set before StartRecall, which installs the settings. Only stat.dat moves; the tape is
  // still found in tapes/ under the site's directory.
  settings.directory = site().Path("state");
  StartRecall();
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(st().problems.empty()) << st().problems.front();
  EXPECT_EQ(Layout(screen()), "- 37 36 35 34 33 32 - 31 - 30 29 28 27 26 25 - 24 23 22");
}

// A station holds the tape and stat.dat open for update (locked) for its whole run: recall
// reads both all the same, and holds no lock that would stop the station.
TEST_F(RecallTest, RunsWhileAStationHoldsTheTapeAndStatDat) {
  // Both files are opened before recall starts, so Start meets them already held.
  std::optional<RecordFile> station_tape = OpenTape(site().TapeFile());
  std::optional<RecordFile> station_status = RecordFile::Open(
      site().Path(kStatusFileName), StatusRecord::kSize, {.write = true, .durable = true});
  StartRecall();
  EXPECT_TRUE(st().problems.empty()) << st().problems.front();
  EXPECT_EQ(Layout(screen()), "- 37 36 35 34 33 32 - 31 - 30 29 28 27 26 25 - 24 23 22");
  // The station's own handles go first; from here on recall alone could stand in the way of
  // opening the files again.
  station_tape.reset();
  station_status.reset();
  EXPECT_EQ(testing::ErrorOf([&] { OpenTape(site().TapeFile()); }), 0);
  EXPECT_EQ(testing::ErrorOf([&] { ReadStatus(/*for_update=*/true); }), 0);
  // The tape is still open in recall, so the two opens above did succeed beside a running recall.
  ASSERT_TRUE(st().tape && st().tape->is_open());
}

TEST(RecallMessageTest, ALongPathLosesItsStartOnRow25) {
  Console console(std::make_unique<TestBackend>());
  // 5 + 60 + 18 = 83 characters, more than a row holds even before the error text is added.
  const std::string path = "/srv/" + std::string(60, 'd') + "/tapes/a122326.TAP";
  recall::ShowProblem(console, Error(kErrFileNotFound, path).what());
  const std::string row = console.screen().RowText(25);
  const std::string tail = "/tapes/a122326.TAP: error 53 (file not found)";
  EXPECT_EQ(row.substr(0, 5), "  ...");
  // The tail has 45 characters, so it starts at index 34 and fills columns 35-79; the blank added
  // to it checks that column 80 stays free.
  EXPECT_EQ(row.substr(79 - tail.size(), tail.size() + 1), tail + " ") << row;
  EXPECT_EQ(console.screen().at(25, 3).attr, MakeAttribute(4, 0));
}

}  // namespace
}  // namespace velp::recall_test
