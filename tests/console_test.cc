// The console with the scripted back end: the field input routine, key waits and commands.
#include "shared/screen/console.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shared/screen/keys.h"
#include "tests/support/test_backend.h"

namespace velp {
namespace {

const std::string kLeftKey = ExtendedKey(scan::kLeft);
const std::string kUpKey = ExtendedKey(scan::kUp);
const std::string kF1Key = ExtendedKey(scan::F(1));
const std::string kHomeKey = ExtendedKey(scan::kHome);
const std::string kDeleteExtendedKey = ExtendedKey(scan::kDelete);
const std::string kEnterKey(1, kEnter);
const std::string kEscKey(1, kEsc);
const std::string kBackspaceKey(1, kBackspace);
const std::string kDeleteKey(1, kDeleteChar);

constexpr int kRow = 5;
constexpr int kCol = 10;

// A console whose row kRow is filled with dots, so every blank the routine writes shows.
class FieldInputTest : public ::testing::Test {
 protected:
  Console& MakeConsole(const std::vector<std::string>& keys) {
    auto backend = std::make_unique<TestBackend>(keys);
    backend_ = backend.get();
    console_ = std::make_unique<Console>(std::move(backend));
    console_->WriteAt(kRow, 1, std::string(80, '.'));
    console_->Locate(1, 1);
    return *console_;
  }
  // `len` characters of row kRow from column `col`.
  std::string RowText(int col, int len) const {
    return console_->screen().RowText(kRow).substr(static_cast<size_t>(col - 1),
                                                   static_cast<size_t>(len));
  }

  TestBackend* backend_ = nullptr;
  std::unique_ptr<Console> console_;
};

struct FieldCase {
  const char* name;
  int width;
  bool echo;
  std::vector<std::string> keys;
  std::string result;
  std::string screen;  // row kRow from column kCol - 1 (the cell before the field)
  int cursor_col;      // where the cursor is when the routine returns
  size_t keys_left;    // keys the routine did not read
};

TEST_F(FieldInputTest, ReturnsTheFieldAsTyped) {
  const FieldCase cases[] = {
      {"Enter pads with blanks", 2, true, {"5", kEnterKey}, "5 ", ".5 .", kCol + 1, 0},
      {"Enter at once gives blanks", 3, true, {kEnterKey}, "   ", ".   .", kCol, 0},
      {"a full field ends without Enter", 2, true, {"1", "2", "x"}, "12", ".12.", kCol + 2, 1},
      {"erase after 12 in width 3",
       3,
       true,
       {"1", "2", kLeftKey, kEnterKey},
       "1  ",
       ".1  .",
       kCol + 1,
       0},
      {"the key after an erase lands on the erased position",
       3,
       true,
       {"1", "2", kLeftKey, "3", kEnterKey},
       "13 ",
       ".13 .",
       kCol + 2,
       0},
      {"erase on the first position starts again",
       3,
       true,
       {kUpKey, kLeftKey, kLeftKey, "5", kEnterKey},
       "5  ",
       ".5  .",
       kCol + 1,
       0},
      {"Esc on the first position", 3, true, {kEscKey, "1"}, "\x1b", ".   .", kCol, 1},
      {"Esc after typing", 3, true, {"1", "2", kEscKey}, "\x1b", ".12 .", kCol + 2, 0},
      {"Esc after an erase", 3, true, {"1", kLeftKey, kEscKey}, "\x1b", ".   .", kCol, 0},
      {"an extended key is neither shown nor stored",
       4,
       true,
       {"1", kF1Key, kEnterKey},
       "1   ",
       ".1   .",
       kCol + 1,
       0},
      {"function keys, arrows and Home never fill a field",
       2,
       true,
       {"1", kF1Key, kHomeKey, kUpKey, "z", "x"},
       "1z",
       ".1z.",
       kCol + 2,
       1},
      {"without echo an extended key is not stored either",
       3,
       false,
       {kF1Key, "1", kEnterKey},
       "1  ",
       ".....",
       kCol,
       0},
      {"the Delete key erases as Left does",
       3,
       true,
       {"1", "2", kDeleteExtendedKey, "3", kEnterKey},
       "13 ",
       ".13 .",
       kCol + 2,
       0},
      {"an echoing field starts blank over what stood there",
       4,
       true,
       {"5", kEnterKey},
       "5   ",
       ".5   .",
       kCol + 1,
       0},
      {"Backspace erases as Left does",
       3,
       true,
       {"1", "2", kBackspaceKey, "3", kEnterKey},
       "13 ",
       ".13 .",
       kCol + 2,
       0},
      {"Delete erases as Left does",
       3,
       true,
       {"1", "2", kDeleteKey, kDeleteKey, "4", kEnterKey},
       "4  ",
       ".4  .",
       kCol + 1,
       0},
      {"Backspace on the first position starts again",
       2,
       true,
       {kBackspaceKey, "7", kEnterKey},
       "7 ",
       ".7 .",
       kCol + 1,
       0},
      {"without echo nothing is written", 3, false, {"1", "2", kEnterKey}, "12 ", ".....", kCol, 0},
      {"without echo Backspace still erases",
       3,
       false,
       {"1", "x", kBackspaceKey, "2", kEnterKey},
       "12 ",
       " ....",
       kCol - 1,
       0},
      {"without echo the erase key still blanks a cell",
       3,
       false,
       {"1", "2", kLeftKey, kEnterKey},
       "1  ",
       " ....",
       kCol - 1,
       0},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    Console& console = MakeConsole(c.keys);
    EXPECT_EQ(console.FieldInput(kRow, kCol, c.width, c.echo), c.result);
    EXPECT_EQ(RowText(kCol - 1, static_cast<int>(c.screen.size())), c.screen);
    EXPECT_EQ(console.screen().row(), kRow);
    EXPECT_EQ(console.screen().col(), c.cursor_col);
    EXPECT_EQ(backend_->keys_left(), c.keys_left);
  }
}

TEST_F(FieldInputTest, EraseOnTheFirstPositionPutsTheCursorBack) {
  // The first erase goes back over the digit, the second starts the field again.
  Console& console = MakeConsole({"1", kLeftKey, kLeftKey});
  EXPECT_THROW(console.FieldInput(kRow, kCol, 3, true), ScriptEnded);
  EXPECT_EQ(console.screen().row(), kRow);
  EXPECT_EQ(console.screen().col(), kCol);
}

TEST_F(FieldInputTest, PresentsTheScreenBeforeEachKey) {
  Console& console = MakeConsole({"1", "2"});
  EXPECT_EQ(console.FieldInput(kRow, kCol, 2, true), "12");
  EXPECT_EQ(backend_->presents(), 2);
  // The second wait showed the first digit and the cursor after it.
  const Screen& shown = backend_->presented();
  EXPECT_EQ(shown.at(kRow, kCol).ch, '1');
  EXPECT_EQ(shown.at(kRow, kCol + 1).ch, ' ');  // the field was blanked when it started
  EXPECT_EQ(shown.col(), kCol + 1);
}

// Keys typed in one go before a prompt was drawn: a question (AskKey) and the prompt after a
// field that filled by itself never take them; a plain wait does.
TEST_F(FieldInputTest, KeysTypedAheadNeverAnswerTheNextQuestion) {
  enum class First { kWait, kField };
  struct Case {
    const char* name;
    First first;                     // what reads the first key of the burst
    std::vector<std::string> burst;  // typed in one go
    std::vector<std::string> later;  // typed after the next prompt was drawn
    bool ask;                        // the next read is a question
    std::string answer;
    std::vector<std::string> discarded;
  };
  const Case cases[] = {
      {"a question drops what was typed before it",
       First::kWait,
       {"a", "y"},
       {"n"},
       true,
       "n",
       {"y"}},
      {"a plain wait takes what was typed ahead", First::kWait, {"a", "y"}, {"n"}, false, "y", {}},
      {"a key typed after the question is its answer", First::kWait, {"a"}, {"y"}, true, "y", {}},
      {"a full field drops what was typed past it",
       First::kField,
       {"1", "2", "3", "4"},
       {"5"},
       false,
       "5",
       {"3", "4"}},
      {"a field ended by Enter keeps what follows",
       First::kField,
       {"1", kEnterKey, "x"},
       {},
       false,
       "x",
       {}},
      {"keys typed after a full field are kept", First::kField, {"1", "2"}, {"3"}, false, "3", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console& console = MakeConsole({});
    backend_->TypeAhead(c.burst);
    backend_->AddKeys(c.later);
    if (c.first == First::kWait) {
      EXPECT_EQ(console.WaitKey(), c.burst[0]);
    } else {
      EXPECT_EQ(console.FieldInput(kRow, kCol, 2, true).substr(0, 1), "1");
    }
    EXPECT_EQ(c.ask ? console.AskKey() : console.WaitKey(), c.answer);
    EXPECT_EQ(backend_->discarded(), c.discarded);
  }
}

TEST(Console, WriteFieldFillsItsWidthExactly) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;  // columns 9 to 16: the cell before the field, the field, the one after
  } cases[] = {
      {"a shorter value blanks the rest", "  2.00", ".  2.00 ."},
      {"an overflow fills the field", "%123.00", ".%123.00."},
      {"a wider one is cut at the field's end", "%12345.00", ".%12345.."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console console(std::make_unique<TestBackend>());
    console.WriteAt(1, 1, std::string(80, '.'));
    console.WriteField(1, 10, 7, "9999999");
    console.WriteField(1, 10, 7, c.text);
    EXPECT_EQ(console.screen().RowText(1).substr(8, 9), c.shown);
  }
}

TEST(Console, WaitKeySkipsEmptyReads) {
  // A back end may return "" from a blocking read (a resized terminal); the wait goes on.
  auto backend = std::make_unique<TestBackend>(std::vector<std::string>{"", "", "a"});
  TestBackend* b = backend.get();
  Console console(std::move(backend));
  EXPECT_EQ(console.WaitKey(), "a");
  EXPECT_EQ(b->presents(), 3);
  EXPECT_THROW(console.WaitKey(), ScriptEnded);
}

TEST(Console, SendCompletesTheCommand) {
  Console console(std::make_unique<TestBackend>());
  console.WriteAt(3, 3, "saved");
  console.Send("x:b=#1");  // "~" and "/" added
  console.WriteAt(3, 3, "other");
  console.Send("~x:s=#1/");  // sent as it stands
  EXPECT_EQ(console.screen().RowText(3).substr(2, 5), "saved");
  console.WriteAt(3, 3, "third");
  console.Send("X:S=#1");
  EXPECT_EQ(console.screen().RowText(3).substr(2, 5), "saved");
}

TEST(TestBackend, CountsAndKeepsWhatItWasGiven) {
  TestBackend backend({"a"});
  backend.AddKeys({"b"});
  backend.TypeAhead({"c", "d", "e"});
  backend.AddKeys({"f"});
  EXPECT_EQ(backend.ReadKey(true), "a");
  backend.DiscardTypedAhead();  // nothing has arrived unread
  EXPECT_EQ(backend.ReadKey(false), "b");
  EXPECT_EQ(backend.ReadKey(false), "c");
  backend.DiscardTypedAhead();  // "d" and "e" came with "c"; "f" is typed later
  EXPECT_EQ(backend.discarded(), (std::vector<std::string>{"d", "e"}));
  EXPECT_EQ(backend.ReadKey(false), "f");
  EXPECT_EQ(backend.ReadKey(false), "");
  EXPECT_THROW(backend.ReadKey(true), ScriptEnded);
  Screen screen;
  screen.Write("x");
  backend.Present(screen);
  backend.Suspend();
  backend.Resume();
  backend.Resume();
  EXPECT_EQ(backend.presents(), 1);
  EXPECT_EQ(backend.presented().at(1, 1).ch, 'x');
  EXPECT_EQ(backend.suspends(), 1);
  EXPECT_EQ(backend.resumes(), 2);
}

}  // namespace
}  // namespace velp
