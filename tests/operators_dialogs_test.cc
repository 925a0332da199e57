// Operator maintenance's dialogs on a scripted console: the keys a manager types, the screen
// as it stood when each key was read, and PASSWORD.DAT compared byte for byte afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "operators/maintenance.h"
#include "shared/screen/keys.h"
#include "tests/operators_site.h"
#include "tests/support/test_backend.h"
#include "tests/test_util.h"

namespace velp::operators_test {
namespace {

// Keys are strings rather than chars so that plain keys and the results of ExtendedKey can stand
// in one list.
const std::string kEnterKey(1, kEnter);
const std::string kEscKey(1, kEsc);
const std::string kUpKey = ExtendedKey(scan::kUp);
const std::string kDownKey = ExtendedKey(scan::kDown);
const std::string kLeftKey = ExtendedKey(scan::kLeft);

// Keys to type, with marks to look at the screen as it stood when a key was read.
class Script {
 public:
  // Every character becomes a key of its own, so "ab" moves the next mark by two.
  Script& Type(const std::string& text) {
    for (char ch : text) keys_.push_back(std::string(1, ch));
    return *this;
  }
  // The string goes in whole as one key. Extended keys must be added here, because Type would
  // split them into characters.
  Script& Key(const std::string& key) {
    keys_.push_back(key);
    return *this;
  }
  Script& Enter() { return Key(kEnterKey); }
  Script& Esc() { return Key(kEscKey); }
  // Types `text` and Enter (no Enter when the text fills a field of `width`).
  Script& Field(const std::string& text, size_t width) {
    Type(text);
    // Enter is left out for a full field because the field ends by itself, and the extra Enter
    // would reach the next prompt. Field("2", 2) adds two keys, '2' and Enter; Field("02", 2) adds
    // just the two characters.
    if (text.size() < width) Enter();
    return *this;
  }
  // The index of the next key, to read the screen at it afterwards.
  size_t Mark() const { return keys_.size(); }
  const std::vector<std::string>& keys() const { return keys_; }

 private:
  std::vector<std::string> keys_;
};

// Keeps the screen as it was presented when each key was read.
class RecordingBackend : public TestBackend {
 public:
  using TestBackend::TestBackend;
  std::string ReadKey(bool wait) override {
    // The screen is saved before the key is handed over, so entry i shows what stood there when
    // key i was asked for, not its effect. Marks from Script fit these entries as long as each
    // call takes one key.
    seen_.push_back(presented());
    return TestBackend::ReadKey(wait);
  }
  const std::vector<Screen>& seen() const { return seen_; }

 private:
  std::vector<Screen> seen_;
};

// Rows and columns count from 1, so the column is reduced by one for substr: column 71 with length
// 2 reads offsets 70 and 71.
std::string At(const Screen& s, int row, int col, int len) {
  return s.RowText(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(len));
}

// Each test prepares PASSWORD.DAT through `site`, plays a script with Run, then looks at the
// recorded screens and the file. Run replaces `seen_`, so marks belong to the latest run and must
// be checked before the next one.
class OperatorDialogsTest : public ::testing::Test {
 protected:
  // Runs the program's menu on `script` (which must end it with Esc at the menu); its first
  // `typed_ahead` keys are typed in one go.
  void Run(const Script& script, size_t typed_ahead = 0) {
    auto backend = std::make_unique<RecordingBackend>();
    const std::vector<std::string>& keys = script.keys();
    backend->TypeAhead({keys.begin(), keys.begin() + static_cast<long>(typed_ahead)});
    backend->AddKeys({keys.begin() + static_cast<long>(typed_ahead), keys.end()});
    // The console takes ownership of the backend, so a plain pointer is kept to read the screens
    // and the keys left; it is valid while `console` lives, which is to the end of this function.
    RecordingBackend* b = backend.get();
    Console console(std::move(backend));
    // The dialogs must run in the site's directory, since that is where the tests look for
    // PASSWORD.DAT afterwards.
    testing::ScopedCwd cwd(site.dir());
    operators::RunMaintenance(console);
    seen_ = b->seen();
    // Leftover keys mean an Esc was taken at the menu earlier than the script intended, which
    // would make the later marks meaningless.
    EXPECT_EQ(b->keys_left(), 0u) << "the menu ended before the script did";
  }
  // The screen when key `mark` was read.
  const Screen& SeenAt(size_t mark) const { return seen_.at(mark); }
  // Text is searched row by row on every recorded screen, so a text broken across two rows is not
  // found.
  bool AnyScreenShows(const std::string& text) const {
    for (const Screen& s : seen_) {
      for (int r = 1; r <= Screen::kRows; ++r) {
        if (s.RowText(r).find(text) != std::string::npos) return true;
      }
    }
    return false;
  }

  OperatorSite site;
  std::vector<Screen> seen_;
};

// Adds an operator: name, password, level, then the key at the save question.
Script AddScript(const std::string& name, const std::string& password, const std::string& level,
                 size_t* question = nullptr) {
  Script s;
  // '1' opens the add dialog at the menu; 30, 8 and 2 are the widths of name, password and level,
  // which decide whether Enter is typed.
  s.Type("1").Field(name, 30).Field(password, 8).Field(level, 2);
  if (question) *question = s.Mark();
  return s;
}

TEST_F(OperatorDialogsTest, AddProposesTheFirstFreeNumber) {
  std::vector<OperatorRecord> third_free = InUse(5);
  third_free[2] = OperatorRecord::Free();
  struct Row {
    const char* name;
    bool file_exists;
    std::vector<OperatorRecord> records;
    std::string tail;
    std::string shown;  // at row 18, column 71
    long number;
  };
  const Row rows[] = {
      {"missing file", false, {}, "", " 1", 1},
      {"record 3 free", true, third_free, "", " 3", 3},
      {"five in use", true, InUse(5), "", " 6", 6},
      {"99 in use: 100, too wide for its picture", true, InUse(99), "", "%100", 100},
      {"last record cut short", true, InUse(4), "PW", " 5", 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(site.Path("PASSWORD.DAT"));
    if (row.file_exists) site.WriteOperators(row.records, row.tail);
    size_t question = 0;
    Script s = AddScript("NEW ONE", "newpw", "2", &question);
    s.Type("y").Esc();
    Run(s);
    // The length compared comes from the expected text, since number 100 does not fit the
    // two-place picture and shows as "%100", four characters.
    EXPECT_EQ(At(SeenAt(question), 18, 71, static_cast<int>(row.shown.size())), row.shown);
    std::vector<OperatorRecord> after = row.records;
    // The list grows only if the new number lies past its end: with five in use it goes from 5 to
    // 6, with record 3 free it stays at 5. The number is never more than one past the end, so no
    // unset record remains between.
    after.resize(static_cast<size_t>(std::max<long>(row.number, static_cast<long>(after.size()))));
    after[static_cast<size_t>(row.number - 1)] = Operator("newpw", 2, "NEW ONE");
    // No tail is expected here: in the last row the stray "PW" is overwritten by the full record
    // 5.
    EXPECT_EQ(site.Operators(), FileOf(after));
    const bool noted = At(SeenAt(question), 25, 3, 35) == "PASSWORD.DAT record 5 cut short: er";
    // Comparing both ways also proves that the note stays away when the file has no cut record.
    EXPECT_EQ(noted, !row.tail.empty());
  }
}

TEST_F(OperatorDialogsTest, AddAsksForALevelOfOneToThree) {
  struct Row {
    std::vector<std::string> typed;  // each entry of the level field
    int stored;
  };
  const Row rows[] = {
      {{"0", "4", ".5", "2"}, 2}, {{"02"}, 2},  {{"3"}, 3}, {{"1."}, 1},
      {{"x", "-1", "", "1"}, 1},  {{"2.5"}, 2},  // width 2: "2." fills the field, "5" goes to the
                                                 // save question
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed.front());
    std::filesystem::remove(site.Path("PASSWORD.DAT"));
    Script s;
    s.Type("1").Field("AL", 30).Field("pw", 8);
    std::vector<size_t> asks;
    for (const std::string& t : row.typed) {
      // The mark is taken before the entry is typed, so it shows the field as it was asked.
      asks.push_back(s.Mark());
      s.Field(t, 2);
    }
    s.Type("y").Esc();
    Run(s);
    EXPECT_EQ(site.Operators(), FileOf({Operator("pw", row.stored, "AL")}));
    // The first entry is skipped, as there is no refused level before it to blank. Rows with a
    // single entry do not enter this loop.
    for (size_t i = 1; i < asks.size(); ++i) {
      EXPECT_EQ(At(SeenAt(asks[i]), 18, 45, 2), "  ") << "the level is blanked before it is asked";
    }
  }
}

TEST_F(OperatorDialogsTest, AddSavesOnlyOnY) {
  // "N" types the operator again under the same number; keys that mean nothing are ignored.
  site.WriteOperators(InUse(2));
  size_t again = 0;
  Script s = AddScript("FIRST", "one", "1");
  s.Type("n");
  again = s.Mark();
  // 'q' and the Up key at the save question must neither save nor leave, or the capital 'Y' after
  // them would not be the answer.
  s.Field("SECOND", 30).Field("two", 8).Field("3", 2).Type("q").Key(kUpKey).Type("Y").Esc();
  Run(s);
  EXPECT_EQ(At(SeenAt(again), 18, 71, 2), " 3");
  EXPECT_EQ(At(SeenAt(again), 16, 45, 30), std::string(30, ' ')) << "the frame is shown afresh";
  // One record is added, not two: the answer 'n' dropped FIRST, and SECOND took the same number 3.
  EXPECT_EQ(site.Operators(), FileOf({InUse(2)[0], InUse(2)[1], Operator("two", 3, "SECOND")}));

  // Esc leaves without writing; the file made by the dialog stays empty.
  std::filesystem::remove(site.Path("PASSWORD.DAT"));
  Script esc = AddScript("GONE", "pw", "1");
  // The first Esc answers the save question and the second ends the menu.
  esc.Esc().Esc();
  Run(esc);
  EXPECT_EQ(site.Operators(), "");
  EXPECT_TRUE(std::filesystem::exists(site.Path("PASSWORD.DAT")));
}

TEST_F(OperatorDialogsTest, AddKeepsFieldsAsTheFieldInputReturnsThem) {
  // A full name ends its field without Enter; Left arrow erases, and on the first position
  // starts the field again; Esc ends only that field, which then holds the Esc character.
  site.WriteOperators({});
  Script s;
  s.Type("1").Type(std::string(30, 'N'));
  // Two Lefts erase "ab", the third meets the first position and starts the field again. "pass9"
  // then loses its '9' to the last Left, which leaves "pass" for Enter.
  s.Type("ab").Key(kLeftKey).Key(kLeftKey).Key(kLeftKey).Type("pass9").Key(kLeftKey).Enter();
  s.Field("1", 2).Type("y");
  // This second operator gets Esc in the name and again in the password, and the dialog still goes
  // on to the level and the save question.
  s.Type("1").Esc().Esc().Field("2", 2).Type("y").Esc();
  Run(s);
  OperatorRecord esc_fields = Operator(std::string(1, kEsc), 2, std::string(1, kEsc));
  EXPECT_EQ(site.Operators(), FileOf({Operator("pass", 1, std::string(30, 'N')), esc_fields}));
}

TEST_F(OperatorDialogsTest, ChangeReplacesTheFieldsChosenAndSavesOnX) {
  std::vector<OperatorRecord> records = InUse(3);
  // No dialog field shows these bytes, so filling them proves that a change rewrites the rest of
  // the record as it was read.
  records[1].SetText(OperatorRecord::kReserved, "KEPT1234");
  site.WriteOperators(records);
  Script s;
  s.Type("2").Field("2", 2);
  const size_t choice = s.Mark();
  // Level 7 is accepted here, although adding an operator insists on 1 to 3.
  s.Type("3").Field("7", 2);
  s.Type("1").Field("RENAMED", 30);
  s.Type("2").Field("newpass", 8);
  // 'z' is ignored at the choice, and 'x' writes the three changes together.
  s.Type("z").Type("x").Esc();
  Run(s);
  EXPECT_EQ(At(SeenAt(choice), 16, 45, 30), "OP2" + std::string(27, ' '));
  EXPECT_EQ(At(SeenAt(choice), 18, 45, 2), " 3");
  OperatorRecord changed = Operator("newpass", 7, "RENAMED");
  changed.SetText(OperatorRecord::kReserved, "KEPT1234");
  records[1] = changed;
  EXPECT_EQ(site.Operators(), FileOf(records));
}

TEST_F(OperatorDialogsTest, ChangeLeavesWithoutWritingOnEsc) {
  struct Row {
    const char* name;
    Script keys;
  };
  const Row rows[] = {
      {"Esc at the choice", Script().Type("2").Field("1", 2).Type("3").Field("1", 2).Esc()},
      {"Esc in the name", Script().Type("2").Field("1", 2).Type("3").Field("1", 2).Type("1").Esc()},
      {"Esc in the password", Script().Type("2").Field("1", 2).Type("2").Type("ab").Esc()},
      {"Esc in the level", Script().Type("2").Field("1", 2).Type("3").Esc()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    site.WriteOperators(InUse(2));
    // Each row's script ends with Esc at the place its name gives; the copy gets one more Esc to
    // leave the menu. The first two rows have already set a new level by then, and it must be
    // lost.
    Script s = row.keys;
    s.Esc();
    Run(s);
    EXPECT_EQ(site.Operators(), FileOf(InUse(2)));
  }
}

TEST_F(OperatorDialogsTest, ChangeAndDeleteAskAgainForANumberThatNamesNoOperator) {
  for (const char* dialog : {"2", "3"}) {
    SCOPED_TRACE(dialog);
    site.WriteOperators(InUse(2));
    Script s;
    s.Type(dialog);
    std::vector<size_t> asks;
    // "-5" fills the two places and so gets no Enter; the empty text is Enter alone.
    for (const char* typed : {"0", "-5", "x", ".5", "-", ""}) {
      s.Field(typed, 2);
      // The mark follows the entry, so it shows the prompt after the refusal, with the number
      // field blank again.
      asks.push_back(s.Mark());
    }
    s.Field("2", 2);
    const size_t shown = s.Mark();
    s.Esc().Esc();
    Run(s);
    for (size_t at : asks) EXPECT_EQ(At(SeenAt(at), 18, 71, 2), "  ");
    EXPECT_EQ(At(SeenAt(shown), 16, 45, 3), "OP2");
    EXPECT_EQ(site.Operators(), FileOf(InUse(2)));
  }
  // Esc at the number returns to the menu before the file is opened.
  std::filesystem::remove(site.Path("PASSWORD.DAT"));
  // Esc is tried on an empty number field in change and after a typed '5' in delete.
  Run(Script().Type("2").Esc().Type("3").Type("5").Esc().Esc());
  EXPECT_FALSE(std::filesystem::exists(site.Path("PASSWORD.DAT")));
}

TEST_F(OperatorDialogsTest, ANumberBeyondTheFileIsAFreeRecordUntilSaved) {
  const std::vector<OperatorRecord> three = InUse(3);
  site.WriteOperators(three);
  Script look;
  look.Type("2").Field("9", 2);
  const size_t shown = look.Mark();
  // Esc leaves the change dialog, then delete is asked for record 12, which is also past the end,
  // and answered 'n'.
  look.Esc().Type("3").Field("12", 2).Type("n").Esc();
  Run(look);
  EXPECT_EQ(At(SeenAt(shown), 16, 45, 30), "AVAILABLE" + std::string(21, ' '));
  EXPECT_EQ(At(SeenAt(shown), 18, 45, 2), " 0");
  EXPECT_EQ(site.Operators(), FileOf(three)) << "looking writes nothing";

  // Saving record 6 into a file of three must also write records 4 and 5 as free ones, or the new
  // record would not sit at its own place.
  Run(Script()
          .Type("2")
          .Field("6", 2)
          .Type("1")
          .Field("SIX", 30)
          .Type("3")
          .Field("2", 2)
          .Type("2")
          .Field("six", 8)
          .Type("X")
          .Esc());
  // The expected record starts as a free one because the change dialog sets just these three
  // fields on top of what it read.
  OperatorRecord six = OperatorRecord::Free();
  six.SetText(OperatorRecord::kName, "SIX");
  six.SetText(OperatorRecord::kPassword, "six");
  six.SetInt(OperatorRecord::kAccessLevel, 2);
  EXPECT_EQ(site.Operators(), FileOf({three[0], three[1], three[2], OperatorRecord::Free(),
                                      OperatorRecord::Free(), six}));
}

TEST_F(OperatorDialogsTest, DeleteFreesTheRecordOnY) {
  for (const char* keep : {"n", "N"}) {
    site.WriteOperators(InUse(3));
    Run(Script().Type("3").Field("2", 2).Type("q").Type(keep).Esc());
    EXPECT_EQ(site.Operators(), FileOf(InUse(3))) << keep;
  }
  Run(Script().Type("3").Field("2", 2).Esc().Esc());
  EXPECT_EQ(site.Operators(), FileOf(InUse(3)));

  Script s;
  s.Type("3").Field("2", 2);
  const size_t question = s.Mark();
  // After the delete, '4' opens the list at record 1 and Up moves on to record 2, the one just
  // freed.
  s.Type("y").Type("4").Key(kUpKey);
  const size_t listed = s.Mark();
  s.Esc().Esc();
  Run(s);
  EXPECT_EQ(At(SeenAt(question), 16, 45, 3), "OP2");
  // The record is freed in place and the file keeps its length, so operator 3 keeps the same
  // number.
  EXPECT_EQ(site.Operators(), FileOf({InUse(3)[0], OperatorRecord::Free(), InUse(3)[2]}));
  EXPECT_EQ(At(SeenAt(listed), 16, 45, 30), "AVAILABLE" + std::string(21, ' '));
  EXPECT_EQ(At(SeenAt(listed), 18, 45, 2), " 0");
  EXPECT_EQ(At(SeenAt(listed), 18, 71, 2), " 2");
}

TEST_F(OperatorDialogsTest, AYTypedAheadOfTheQuestionWritesNothing) {
  struct Row {
    const char* name;
    Script ahead;  // typed in one go, the answer last
  } rows[] = {
      {"add", AddScript("FIRST", "one", "1").Type("y")},
      {"delete", Script().Type("3").Field("2", 2).Type("y")},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    site.WriteOperators(InUse(3));
    // The count is taken before the two Esc keys are appended, so the 'y' is the last key typed
    // ahead and the Escs arrive afterwards. If the early 'y' were accepted as the answer, the file
    // would change.
    const size_t ahead = row.ahead.keys().size();
    Run(row.ahead.Esc().Esc(), ahead);
    EXPECT_EQ(site.Operators(), FileOf(InUse(3)));
  }
}

TEST_F(OperatorDialogsTest, ListPagesRoundFrom99To1AndFrom1To99) {
  std::vector<OperatorRecord> records = InUse(99);
  // Levels 1 and 7 at the two ends differ from the 3 of the other records, so a wrong page after
  // wrapping shows in the level as well.
  records[0].SetInt(OperatorRecord::kAccessLevel, 1);
  records[98].SetInt(OperatorRecord::kAccessLevel, 7);
  site.WriteOperators(records);
  struct Step {
    std::string key;  // typed before the screen is read
    std::string number, name, level;
  };
  // Up goes to the next higher number and Down to the next lower, so Down on 1 wraps to 99 and Up
  // on 99 wraps to 1. 'q' leaves the page as it is.
  const Step steps[] = {
      {"", " 1", "OP1", " 1"},        {kDownKey, "99", "OP99", " 7"}, {kUpKey, " 1", "OP1", " 1"},
      {kUpKey, " 2", "OP2", " 3"},    {"q", " 2", "OP2", " 3"},       {kDownKey, " 1", "OP1", " 1"},
      {kDownKey, "99", "OP99", " 7"}, {kUpKey, " 1", "OP1", " 1"},
  };
  Script s;
  s.Type("4");
  std::vector<size_t> marks;
  for (const Step& st : steps) {
    if (!st.key.empty()) s.Key(st.key);
    marks.push_back(s.Mark());
  }
  s.Esc().Esc();
  Run(s);
  for (size_t i = 0; i < marks.size(); ++i) {
    SCOPED_TRACE(i);
    const Screen& seen = SeenAt(marks[i]);
    EXPECT_EQ(At(seen, 18, 71, 2), steps[i].number);
    // Padding to the full 30 columns catches remains of a longer name, such as the last 9 of
    // "OP99" under "OP1".
    EXPECT_EQ(At(seen, 16, 45, 30), steps[i].name + std::string(30 - steps[i].name.size(), ' '));
    EXPECT_EQ(At(seen, 18, 45, 2), steps[i].level);
  }
  EXPECT_EQ(site.Operators(), FileOf(records));
}

TEST_F(OperatorDialogsTest, APasswordIsNeverShown) {
  site.WriteOperators(InUse(1));
  Script s = AddScript("MARIA", "hunter42", "1");
  s.Type("y").Type("2").Field("2", 2).Type("2");
  const size_t typing = s.Mark();
  // Left erases the 'r', so the password becomes "s3c3t"; an echo of it would contain the "s3c"
  // searched for below.
  s.Type("s3cr").Key(kLeftKey).Type("3t");
  const size_t typed = s.Mark();
  // Five characters do not fill the field of eight, so Enter ends it before 'x' saves.
  s.Enter().Type("x").Type("4").Key(kUpKey);
  const size_t listed = s.Mark();
  s.Esc().Type("3").Field("2", 2);
  const size_t deleting = s.Mark();
  s.Esc().Esc();
  Run(s);
  EXPECT_FALSE(AnyScreenShows("hunter"));
  EXPECT_FALSE(AnyScreenShows("s3c"));
  EXPECT_EQ(At(SeenAt(typing), 17, 45, 8), std::string(8, ' ')) << "the password field is blanked";
  EXPECT_EQ(At(SeenAt(typed), 17, 45, 8), std::string(8, ' '));
  EXPECT_EQ(At(SeenAt(listed), 17, 45, 8), "(hidden)");
  EXPECT_EQ(At(SeenAt(deleting), 17, 45, 8), "(hidden)");
  EXPECT_EQ(site.Operators(), FileOf({InUse(1)[0], Operator("s3c3t", 1, "MARIA")}));
}

TEST_F(OperatorDialogsTest, ALastRecordCutShortIsShownFreeWithANote) {
  // Twenty bytes of a valid record stand in for a write that stopped partway.
  const std::string cut = testing::RecordBytes(Operator("pw3", 1, "OP3")).substr(0, 20);
  site.WriteOperators(InUse(2), cut);
  Script s;
  s.Type("4").Key(kUpKey).Key(kUpKey);
  const size_t on_cut = s.Mark();
  s.Key(kUpKey);
  const size_t after = s.Mark();
  s.Esc();
  const size_t menu = s.Mark();
  s.Esc();
  Run(s);
  EXPECT_EQ(At(SeenAt(on_cut), 16, 45, 9), "AVAILABLE");
  // The whole 79 columns are compared, so anything left behind the message would show.
  EXPECT_EQ(At(SeenAt(on_cut), 25, 1, 79),
            "  PASSWORD.DAT record 3 cut short: error 62 (input past end of file)" +
                std::string(11, ' '));
  // The note belongs to the page of record 3 and must be gone on the next page and back at the
  // menu.
  EXPECT_EQ(At(SeenAt(after), 25, 1, 79), std::string(79, ' '));
  EXPECT_EQ(At(SeenAt(menu), 25, 1, 79), std::string(79, ' '));
  EXPECT_EQ(site.Operators(), FileOf(InUse(2)) + cut) << "looking writes nothing";

  // Saving over it by change writes the whole record.
  Run(Script().Type("2").Field("3", 2).Type("1").Field("THREE", 30).Type("X").Esc());
  // The cut record was read as free, so its old name and password do not come back: what is saved
  // is a free record with the new name.
  OperatorRecord three = OperatorRecord::Free();
  three.SetText(OperatorRecord::kName, "THREE");
  EXPECT_EQ(site.Operators(), FileOf({InUse(2)[0], InUse(2)[1], three}));
}

TEST_F(OperatorDialogsTest, MenuIgnoresOtherKeysAndEndsOnEsc) {
  Script s;
  // None of these keys is a menu choice, so the menu must still stand afterwards and no
  // PASSWORD.DAT may have been made.
  s.Type("5").Type("a").Type("0").Key(kUpKey).Enter();
  const size_t last = s.Mark();
  s.Esc();
  Run(s);
  EXPECT_EQ(At(SeenAt(last), 11, 43, 22), " OPERATOR MAINTENANCE ");
  EXPECT_FALSE(std::filesystem::exists(site.Path("PASSWORD.DAT")));
}

}  // namespace
}  // namespace velp::operators_test
