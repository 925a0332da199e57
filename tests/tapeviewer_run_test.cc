// The tape viewer run on a scripted console in a site directory of its own: the prompt and its
// line input, the messages for a tape that cannot be opened, paging, and the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/base/errors.h"
#include "shared/screen/keys.h"
#include "tapeviewer/prompt.h"
#include "tapeviewer/viewer.h"
#include "tests/support/screen_image.h"
#include "tests/support/test_backend.h"
#include "tests/tapeviewer_tapes.h"
#include "tests/test_util.h"

namespace velp::tapeviewer {
namespace {

namespace fs = std::filesystem;
using tapeviewer_test::WriteTape;

// Each string in a script is one key press. Ordinary keys are one character, and the keys below
// made by ExtendedKey also count as a single entry.
const std::string kEnterKey(1, kEnter);
const std::string kEscKey(1, kEsc);
const std::string kBackspaceKey(1, '\b');
const std::string kPgDn = ExtendedKey(scan::kPageDown);
const std::string kPgUp = ExtendedKey(scan::kPageUp);
const std::string kLeftKey = ExtendedKey(scan::kLeft);

std::string Blanks(size_t n) { return std::string(n, ' '); }
// The text must not be longer than 80 characters: the subtraction is unsigned and would wrap round
// to a huge count of blanks.
std::string Padded(const std::string& text) { return text + Blanks(80 - text.size()); }

// The keys that type `text`.
std::vector<std::string> Typed(const std::string& text) {
  std::vector<std::string> keys;
  // The two arguments build a string of one character, so "day" becomes three key presses and not
  // one.
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> keys;
  // The parts are added in order, so typed text, Enter and later paging keys can be put together
  // as one script.
  for (auto& p : parts) keys.insert(keys.end(), p.begin(), p.end());
  return keys;
}

class TapeViewerRunTest : public ::testing::Test {
 protected:
  // By now the members below are built and the current directory is the test's own, which is why
  // these relative paths, and those the viewer opens, lead there.
  void SetUp() override {
    Screen image;
    image.Locate(3, 2);
    image.Write("Rec#  Time  Op Remark");
    // The viewer cannot start without this image file; a test further down removes it to show
    // that.
    testing::WriteFileBytes("VELPTPRT.SCR", EncodeScreenImage(image));
    fs::create_directory("tapes");
    WriteTape("tapes/day.TAP", 500);
  }

  // Runs the viewer on `keys`. Returns true when it ended by itself, false when it was still
  // waiting for a key once the script ran out.
  bool Run(const std::vector<std::string>& keys) {
    auto backend = std::make_unique<TestBackend>(keys);
    // The plain pointer has to be taken before the move, which hands the back end to the console.
    // It stays good until the next Run replaces console_.
    backend_ = backend.get();
    console_ = std::make_unique<Console>(std::move(backend));
    try {
      // The console is a member and not a local, so the last screen can still be looked at after
      // the viewer has returned or the script has run out.
      RunViewer(*console_);
      return true;
    } catch (const ScriptEnded&) {
      // Other exceptions pass through to the test, which is how the missing screen image is seen
      // as an error.
      return false;
    }
  }
  // This may be called once Run has set the back end; before that the pointer is null.
  const Screen& shown() const { return backend_->presented(); }

  // The order of these members matters: the directory is made before it becomes the current one,
  // and since members go in reverse order, cwd_ is gone before the directory's owner.
  testing::TempDir tmp_{"velp-tapeviewer-run"};
  testing::ScopedCwd cwd_{tmp_.path()};
  std::unique_ptr<Console> console_;
  TestBackend* backend_ = nullptr;
};

TEST_F(TapeViewerRunTest, ThePromptStandsInBlackOnGreyOverTheScreenImage) {
  // With no keys the viewer draws its prompt and then waits, so the run ends at the first read and
  // leaves the prompt on the screen.
  EXPECT_FALSE(Run({}));
  EXPECT_EQ(shown().RowText(3).substr(0, 22), " Rec#  Time  Op Remark");
  EXPECT_EQ(shown().RowText(25), Padded(kPrompt));
  // The colours must reach column 80, not just the end of the prompt's text.
  for (int col = 1; col <= 80; ++col) {
    EXPECT_EQ(shown().at(25, col).attr, MakeAttribute(0, 7)) << col;
  }
  // The prompt takes 22 columns, so typing starts at column 23 and 58 characters fill the row. The
  // longest typed line below relies on the same numbers.
  EXPECT_EQ(shown().col(), 23);
}

TEST_F(TapeViewerRunTest, TheTypedLine) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::optional<std::string> line;
    std::string echoed;  // row 25 from column 23 on, as left on screen
  };
  // Line and echo are checked apart because they can differ: blanks around a name are dropped from
  // the line but stay on the screen. Backspace and Left arrow each take one character, so "daxz"
  // becomes "da", and erasing an empty line does nothing. Esc gives no line at all and leaves the
  // typed text in place.
  const Case cases[] = {
      {"typed and Enter", Join({Typed("day"), {kEnterKey}}), "day", "day"},
      {"Backspace and Left arrow erase",
       Join({Typed("daxz"), {kBackspaceKey, kLeftKey}, Typed("y"), {kEnterKey}}), "day", "day"},
      {"erasing more than was typed",
       Join({Typed("a"), {kLeftKey, kLeftKey}, Typed("b"), {kEnterKey}}), "b", "b"},
      {"blanks around the name are dropped", Join({Typed("  tapes/day  "), {kEnterKey}}),
       "tapes/day", "  tapes/day  "},
      {"extended and control keys are ignored",
       Join({Typed("d"),
             {ExtendedKey(scan::F(1)), kPgDn, std::string(1, '\t')},
             Typed("ay"),
             {kEnterKey}}),
       "day", "day"},
      {"Esc", Join({Typed("day"), {kEscKey}}), std::nullopt, "day"},
      {"no more than fills the row", Join({Typed(std::string(70, 'q')), {kEnterKey}}),
       std::string(58, 'q'), std::string(58, 'q')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto backend = std::make_unique<TestBackend>(c.keys);
    TestBackend* b = backend.get();
    Console console(std::move(backend));
    console.WriteAt(25, 1, kPrompt);
    EXPECT_EQ(ReadTypedLine(console, kMaxNameLength), c.line);
    // All keys must have been read, including those past the limit: the surplus letters are taken
    // and dropped while Enter is still awaited.
    EXPECT_EQ(b->keys_left(), 0u);
    // Comparing the full row shows that erased characters are blank on the screen too, not just
    // missing from the returned line.
    EXPECT_EQ(console.screen().RowText(25), Padded(kPrompt + c.echoed));
  }
}

TEST_F(TapeViewerRunTest, ATapeThatCannotBeOpenedIsReportedAndAskedAgain) {
  // A directory with the tape's name exists but cannot be read as a file, which gives a message
  // other than the one for a missing tape.
  fs::create_directory("dir.TAP");
  struct Case {
    const char* name;
    std::string typed;
    std::string message;
  };
  // ".TAP" is added to whatever was typed. The long name would be 50 characters; cut to "...", 27
  // letters and ".TAP" it has 34, and with the 16 characters before it and the 30 after it the
  // message fills the 80 columns exactly.
  const Case cases[] = {
      {".TAP typed is appended a second time", "tapes/day.TAP",
       "Register Tape - tapes/day.TAP.TAP Does Not Exist... Hit Any Key"},
      {"a folder that does not exist", "nofolder/day",
       "Register Tape - nofolder/day.TAP Does Not Exist... Hit Any Key"},
      {"a folder where the tape should be", "dir",
       "Register Tape - dir.TAP error 75 (path/file access error)... Hit Any Key"},
      {"a long name loses its beginning", "tapes/" + std::string(40, 'x'),
       "Register Tape - ..." + std::string(27, 'x') + ".TAP Does Not Exist... Hit Any Key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // False means the viewer is still running: it shows the message and waits for a key that the
    // script does not have.
    EXPECT_FALSE(Run(Join({Typed(c.typed), {kEnterKey}})));
    EXPECT_EQ(shown().RowText(25), Padded(c.message));
    EXPECT_EQ(shown().at(25, 1).attr, MakeAttribute(0, 7));
    // Any key brings the prompt back, the row cleared.
    EXPECT_FALSE(Run(Join({Typed(c.typed), {kEnterKey, kEscKey}})));
    // The Esc was used up by the message, so it did not end the viewer, and the shorter prompt has
    // nothing of the message behind it.
    EXPECT_EQ(shown().RowText(25), Padded(kPrompt));
  }
  // After a failure the right name still opens the tape.
  EXPECT_FALSE(
      Run(Join({Typed("tapes/day.TAP"), {kEnterKey, "x"}, Typed("tapes/day"), {kEnterKey}})));
  EXPECT_EQ(shown().RowText(5).substr(0, 5), "    1");
}

TEST_F(TapeViewerRunTest, NoNameOrEscEndsWithTheScreenCleared) {
  for (const auto& keys : {std::vector<std::string>{kEnterKey}, Join({Typed("   "), {kEnterKey}}),
                           std::vector<std::string>{kEscKey}}) {
    // A line of blanks counts as no name, like Enter alone. The extra key must be left in the
    // script, which shows that the viewer ended without asking for another.
    EXPECT_TRUE(Run(Join({keys, {"never read"}})));
    EXPECT_EQ(backend_->keys_left(), 1u);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(shown().RowText(row), Blanks(80)) << row;
    // The black on grey of the prompt row has to be gone too, not just its text.
    EXPECT_EQ(shown().at(25, 1).attr, MakeAttribute(7, 0));
  }
}

TEST_F(TapeViewerRunTest, PgDnStopsAt496OnA500RecordTape) {
  std::vector<std::string> keys = Join({Typed("tapes/day"), {kEnterKey}});
  // 55 presses lead from 1 to 496; the last five find 496 + 9 = 505 not less than 500 and must
  // change nothing.
  for (int i = 0; i < 60; ++i) keys.push_back(kPgDn);
  EXPECT_FALSE(Run(keys));
  // The operator is the record number's last two digits, 96, and the quantity 1 ends at column 40.
  EXPECT_EQ(shown().RowText(5).substr(0, 40), "  496  1405p  96" + Blanks(21) + "  1");
  EXPECT_EQ(shown().RowText(6).substr(16, 8), "ITEM 496");
  // Record 500 is the fifth on the page, at row 5 + 2 * 4 = 13, and its operator 500 % 100 is 0.
  EXPECT_EQ(shown().RowText(13).substr(0, 16), "  500  1405p  0 ");
  // 501-504 are past the end of the file: their slots are all zero.
  EXPECT_EQ(shown().RowText(15).substr(0, 16), "  501  " + std::string(5, '\0') + "  0 ");
  EXPECT_EQ(shown().RowText(21).substr(0, 5), "  504");
  EXPECT_EQ(shown().RowText(21).substr(45, 7), "   0.00");
  EXPECT_EQ(shown().RowText(22).substr(16, 20), std::string(20, '\0'));
  // Once the tape is open the prompt line is as the screen image has it.
  EXPECT_EQ(shown().RowText(25), Blanks(80));
  EXPECT_EQ(shown().at(25, 1).attr, MakeAttribute(7, 0));
  EXPECT_EQ(shown().at(25, 80).attr, MakeAttribute(7, 0));
  EXPECT_EQ(shown().at(5, 2).attr, MakeAttribute(7, 0));

  // Each Run starts a new viewer, so the whole script is played again with this key added at its
  // end.
  keys.push_back(kPgUp);
  EXPECT_FALSE(Run(keys));
  EXPECT_EQ(shown().RowText(5).substr(0, 5), "  487");
}

TEST_F(TapeViewerRunTest, PgUpOnTheFirstPageAndOtherKeysLeaveThePage) {
  const std::vector<std::string> start = Join({Typed("tapes/day"), {kEnterKey}});
  EXPECT_FALSE(Run(start));
  // This has to be a copy, because the next Run destroys the back end that holds these cells.
  const auto first = shown().cells();
  EXPECT_FALSE(Run(Join({start,
                         {kPgUp, "x", kEnterKey, ExtendedKey(scan::F(1)), ExtendedKey(scan::kDown),
                          kBackspaceKey}})));
  EXPECT_EQ(shown().cells(), first);
  EXPECT_EQ(shown().RowText(21).substr(0, 5), "    9");
  // Esc ends: the screen cleared.
  EXPECT_TRUE(Run(Join({start, {kPgDn, kEscKey}})));
  EXPECT_EQ(shown().RowText(5), Blanks(80));
}

TEST_F(TapeViewerRunTest, AShortTapeNeverPagesDown) {
  WriteTape("tapes/short.TAP", 4);
  // 1 + 9 is not less than 4, so both presses leave the first page.
  EXPECT_FALSE(Run(Join({Typed("tapes/short"), {kEnterKey, kPgDn, kPgDn}})));
  EXPECT_EQ(shown().RowText(5).substr(0, 5), "    1");
  EXPECT_EQ(shown().RowText(12).substr(16, 6), "ITEM 4");
  // Records past the end still get their number, with five zero characters for the time and its
  // letter and a zero operator, down to the ninth.
  EXPECT_EQ(shown().RowText(13).substr(0, 16), "    5  " + std::string(5, '\0') + "  0 ");
  EXPECT_EQ(shown().RowText(21).substr(0, 5), "    9");
}

TEST_F(TapeViewerRunTest, AMissingScreenImageIsFileNotFound) {
  fs::remove("VELPTPRT.SCR");
  // Enter alone would end the viewer normally, so the error can come just from loading the image.
  EXPECT_EQ(testing::ErrorOf([&] { Run({kEnterKey}); }), kErrFileNotFound);
}

TEST_F(TapeViewerRunTest, TheGeneralErrorMessage) {
  Console console(std::make_unique<TestBackend>());
  console.WriteAt(5, 1, "a page");
  ShowGeneralError(console, Error(kErrFileNotFound, "tapes/day.TAP"));
  // The message clears the page that was on the screen before it is written to row 25.
  EXPECT_EQ(console.screen().RowText(5), Blanks(80));
  EXPECT_EQ(console.screen().RowText(25),
            Padded("General Error #  53 tapes/day.TAP: file not found"));
  ShowGeneralError(console, Error(kErrPastEnd, std::string(100, 'p')));
  // The fixed part and the number take 20 columns, so 60 of the 100 letters fit, and the error's
  // own text is cut off with the rest.
  EXPECT_EQ(console.screen().RowText(25), "General Error #  62 " + std::string(60, 'p'));
}

}  // namespace
}  // namespace velp::tapeviewer
