// What a station finds when it starts again after it stopped with money under way, and the
// files it must refuse or leave alone: a damaged stat.dat, an operator file nobody can sign
// on with, a check number at its end, a sale left unfinished, a sale
// whose drawer would not open, a tape a stopped drawer opening left behind, and a tab screen
// with no table to show. Each runs `velparse velppos` on a pseudo-terminal under faketime.
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "shared/base/setup_block.h"
#include "shared/records/checkline_record.h"
#include "shared/records/operator_record.h"
#include "shared/records/status_record.h"
#include "shared/records/tape.h"
#include "tests/pos_entry_site.h"
#include "tests/pos_station_session.h"
#include "tests/pos_test_site.h"
#include "tests/pty_harness.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

namespace fs = std::filesystem;
using R = CheckLineRecord;

std::string Stat(const std::string& name, int count, int check) {
  StatusRecord s;
  s.SetText(StatusRecord::kTapeName, name);
  s.SetInt(StatusRecord::kRecordCount, count);
  s.SetInt(StatusRecord::kCheckNumber, check);
  return std::string(s.bytes.begin(), s.bytes.end());
}

class KillRestartTest : public ::testing::Test {
 protected:
  KillRestartTest() { WriteEntryProducts(site); }

  const StationStart kStart = {.env = {"TZ=UTC", "VELP_DEVICE_TIMEOUT=2"},
                               .faketime = "@2026-12-23 19:45:00"};
  std::unique_ptr<PtySession> Start() { return StartStation(site, kStart); }
  std::unique_ptr<PtySession> StartSignedOn() {
    return StartSignedOnStation(site, kStart, "HOME PAGE");
  }
  // Rings the item of `key` and ends the sale with 50 handed over.
  void CashSale(PtySession& s, const std::string& key, const std::string& description) {
    s.SendText(key);
    ASSERT_TRUE(s.WaitUntil([&] {
      return s.Text(8, 10, static_cast<int>(description.size())) == description;
    })) << s.ScreenText();
    s.SendEnter();
    s.SendText("50");
    s.SendEnter();
    ASSERT_TRUE(s.WaitUntil([&] { return s.Text(15, 64, 1) == "."; })) << s.ScreenText();
    s.SendEsc();
    ASSERT_TRUE(s.WaitForText("HOME PAGE")) << s.ScreenText();
  }
  void Exit(PtySession& s) {
    s.SendFunctionKey(2, true);
    EXPECT_EQ(s.WaitExit(), 0);
  }
  R TapeRecord(long n, const std::string& tape = TestSite::kTapeName) {
    R r;
    const std::string bytes = RecordAt(site.ReadFile("tapes/" + tape), n);
    std::copy(bytes.begin(), bytes.end(), r.bytes.begin());
    return r;
  }
  StatusRecord Status() {
    StatusRecord s;
    const std::string bytes = site.ReadFile("stat.dat");
    std::copy_n(bytes.begin(), StatusRecord::kSize, s.bytes.begin());
    return s;
  }

  TestSite site;
};

TEST_F(KillRestartTest, ADamagedStatDatIsRefusedNamedAndLeftAsItWas) {
  struct Row {
    const char* name;
    int count;
    int check;
    const char* error;
  } rows[] = {
      {"a count of 0", 0, 1, "General Error #  63"},
      {"a count past the tape", 1000, 1, "General Error #  63"},
      {"check number -1", 1, -1, "General Error #  6"},
      {"check number -32768", 1, -32768, "General Error #  6"},
      {"check number 0", 1, 0, "General Error #  6"},
      {"check number 32767", 1, 32767, "General Error #  6"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::WriteFileBytes(site.Path("stat.dat"), Stat(TestSite::kTapeName, row.count, row.check));
    const std::string tape = site.ReadFile(std::string("tapes/") + TestSite::kTapeName);
    auto s = Start();
    EXPECT_NE(s->WaitExit(), 0);
    EXPECT_NE(s->Stderr().find(std::string("velppos: ") + row.error), std::string::npos)
        << s->Stderr();
    EXPECT_NE(s->Stderr().find("stat.dat"), std::string::npos) << s->Stderr();
    EXPECT_EQ(site.ReadFile("stat.dat"), Stat(TestSite::kTapeName, row.count, row.check));
    EXPECT_EQ(site.ReadFile(std::string("tapes/") + TestSite::kTapeName), tape);
  }
}

TEST_F(KillRestartTest, AnOperatorFileNobodyCanSignOnWithIsRefusedNamedAndLeftAsItWas) {
  // Any of these used to leave the station asking for an operator number for ever.
  const auto record = [](const char* password) {
    OperatorRecord r = OperatorRecord::Free();
    r.SetText(OperatorRecord::kPassword, password);
    r.SetInt(OperatorRecord::kAccessLevel, 1);
    r.SetText(OperatorRecord::kName, "ANNE");
    return testing::RecordBytes(r);
  };
  const std::string free = testing::RecordBytes(OperatorRecord::Free());
  std::string free_99;
  for (int n = 1; n <= 99; ++n) free_99 += free;
  testing::TempDir elsewhere{"velp-text"};
  const std::string text = elsewhere.path() + "/notes.txt";
  testing::WriteFileBytes(text, "Remember to order more limes.\nAnd the ice machine.\n");
  struct Row {
    const char* name;
    std::string bytes;  // PASSWORD.DAT, or the text file it links to when empty
    std::string error;  // "" when the station starts
  } rows[] = {
      {"an empty file", "",
       "General Error #  75; PASSWORD.DAT (0 records, no operator who can sign on): error 75"},
      {"a link to a text file", "",
       "General Error #  62; PASSWORD.DAT (51 bytes, not a whole number of 48-byte records): "
       "error 62"},
      {"a record cut short", free + record("abc").substr(0, 20),
       "General Error #  62; PASSWORD.DAT (68 bytes, not a whole number of 48-byte records): "
       "error 62"},
      {"every record free", free + free + free,
       "General Error #  75; PASSWORD.DAT (3 records, no operator who can sign on): error 75"},
      {"the one operator numbered 100", free_99 + record("abc"),
       "General Error #  75; PASSWORD.DAT (100 records, no operator who can sign on): error 75"},
      {"passwords no key types", std::string(48, '\0') + record("ab\x1b"),
       "General Error #  75; PASSWORD.DAT (2 records, no operator who can sign on): error 75"},
      {"the one operator numbered 99", free_99.substr(48) + record("abc"), ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(site.Path("PASSWORD.DAT"));
    if (std::string(row.name) == "a link to a text file") {
      fs::create_symlink(text, site.Path("PASSWORD.DAT"));
    } else {
      testing::WriteFileBytes(site.Path("PASSWORD.DAT"), row.bytes);
    }
    const std::string operators = site.ReadFile("PASSWORD.DAT");
    const std::string stat = site.ReadFile("stat.dat");
    const std::string tape = site.ReadFile(std::string("tapes/") + TestSite::kTapeName);
    auto s = Start();
    if (row.error.empty()) {
      EXPECT_TRUE(s->WaitForRowText(25, "Please enter Operator Number")) << s->ScreenText();
      s->SendText("99");
      EXPECT_TRUE(s->WaitForText("ANNE")) << s->ScreenText();
      continue;
    }
    EXPECT_NE(s->WaitExit(), 0);
    const std::string message = row.error.substr(0, row.error.find(';'));
    const std::string detail = row.error.substr(row.error.find(';') + 2);
    EXPECT_NE(s->Stderr().find("velppos: " + message), std::string::npos) << s->Stderr();
    EXPECT_NE(s->Stderr().find(detail), std::string::npos) << s->Stderr();
    EXPECT_EQ(site.ReadFile("PASSWORD.DAT"), operators);
    EXPECT_EQ(site.ReadFile("stat.dat"), stat);
    EXPECT_EQ(site.ReadFile(std::string("tapes/") + TestSite::kTapeName), tape);
  }
}

TEST_F(KillRestartTest, TheCheckNumberAfter32766Is1) {
  testing::WriteFileBytes(site.Path("stat.dat"), Stat(TestSite::kTapeName, 1, 32766));
  auto s = StartSignedOn();
  CashSale(*s, "a", "Pint");
  EXPECT_EQ(TapeRecord(2).Int(R::kCheckNumber), 32766);
  EXPECT_EQ(Status().Int(StatusRecord::kCheckNumber), 1);
  EXPECT_EQ(s->Text(2, 58, 4), "   1");
  Exit(*s);
}

// A cash sale whose drawer does not open ends the station before the check number moves on;
// the station started again moves it on, so the next sale never shares it.
TEST_F(KillRestartTest, ASaleWhoseDrawerFailedKeepsItsCheckNumberToItself) {
  struct Row {
    const char* name;
    std::string device;
    float code;
  } rows[] = {
      {"a drawer device that cannot be written", "C:\\NOWHERE\\DRAWER", 7},
      {"Drawer Open Code -1", TestSite::kDrawerSpool, -1},
  };
  const SetupBlock good = site.setup();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    InitialiseTape(site.Path(std::string("tapes/") + TestSite::kTapeName));
    testing::WriteFileBytes(site.Path("stat.dat"), Stat(TestSite::kTapeName, 1, 1));
    SetupBlock block = good;
    block.drawer_device = row.device;
    block.drawer_open_code = row.code;
    site.WriteSetup(block);
    {
      auto s = StartSignedOn();
      s->SendText("a");
      ASSERT_TRUE(s->WaitUntil([&] { return s->Text(8, 10, 4) == "Pint"; })) << s->ScreenText();
      s->SendEnter();
      EXPECT_NE(s->WaitExit(), 0);
      EXPECT_NE(s->Stderr().find("Please Check Cash Drawer"), std::string::npos) << s->Stderr();
    }
    site.WriteSetup(good);
    auto s = StartSignedOn();
    EXPECT_EQ(s->Text(2, 58, 4), "   2") << s->ScreenText();
    CashSale(*s, "g", "Water");
    EXPECT_EQ(TapeRecord(2).Int(R::kCheckNumber), 1);
    EXPECT_EQ(TapeRecord(3).Text(R::kDescription).substr(0, 5), "Water");
    EXPECT_EQ(TapeRecord(3).Int(R::kCheckNumber), 2);
    Exit(*s);
  }
}

// A station stopped in a sale says, once started again and signed on, which check holds lines
// nobody paid and their sum (the cancelled line left out), until the main screen is drawn
// again; a station that ended between sales says nothing.
TEST_F(KillRestartTest, AStationStoppedInASaleSaysTheCheckLeftUnfinished) {
  {
    auto s = StartSignedOn();
    s->SendText("3a");
    ASSERT_TRUE(s->WaitUntil([&] { return s->Text(8, 10, 4) == "Pint"; })) << s->ScreenText();
    s->SendText("c");
    ASSERT_TRUE(s->WaitUntil([&] { return s->Text(8, 10, 5) == "Chips"; })) << s->ScreenText();
    s->SendText("b");
    ASSERT_TRUE(s->WaitUntil([&] { return s->Text(8, 10, 4) == "Beer"; })) << s->ScreenText();
    s->SendFunctionKey(8);
    ASSERT_TRUE(s->WaitForText("CANCELLED ITEM")) << s->ScreenText();
  }  // the station is killed with the sale open
  auto s = StartSignedOn();
  const std::string note = "Check 1 left unfinished - 7.05 on the tape";
  ASSERT_TRUE(s->WaitForRowText(25, note)) << s->ScreenText();
  EXPECT_EQ(s->Row(25), "  " + note + std::string(78 - note.size(), ' '));
  EXPECT_EQ(s->Cell(25, 3).fg, 1) << "in red";
  EXPECT_EQ(s->Text(2, 58, 4), "   2");
  CashSale(*s, "g", "Water");
  EXPECT_TRUE(s->WaitUntil([&] { return s->Row(25) == std::string(80, ' '); }))
      << "the main screen drawn after the sale: " << s->Row(25);
  Exit(*s);
  auto again = StartSignedOn();
  ASSERT_TRUE(again->WaitForQuiet());
  EXPECT_EQ(again->Row(25), std::string(80, ' ')) << again->ScreenText();
  Exit(*again);
}

// A tape that holds only its opening record and initial records is what an opening that
// stopped before stat.dat named it leaves, and an empty one what an opening stopped before its
// first write leaves: the next opening of the day takes its name again. A tape with any other
// line is never touched.
TEST_F(KillRestartTest, ATapeLeftBehindEmptyIsReusedAndOneWithALineIsNot) {
  struct Row {
    const char* name;
    bool empty_file;
    bool with_a_line;
    const char* new_tape;
  } rows[] = {
      {"left behind empty", false, false, "b122326.TAP"},
      {"left behind with nothing in it", true, false, "b122326.TAP"},
      {"holding a line", false, true, "c122326.TAP"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::WriteFileBytes(site.Path("stat.dat"), Stat(TestSite::kTapeName, 1, 5));
    const std::string left = site.Path("tapes/b122326.TAP");
    InitialiseTape(left);
    if (row.empty_file) {
      testing::WriteFileBytes(left, "");
    } else {
      RecordFile tape = RecordFile::Open(left, R::kSize, {.write = true});
      R opening = R::Initial();
      opening.SetText(R::kLineClass, "P");
      opening.SetText(R::kLineCode, "98");
      tape.Write(1, opening.span());
      R line = R::Initial();
      line.SetText(R::kDescription, "Pint");
      if (row.with_a_line) tape.Write(2, line.span());
    }
    std::filesystem::remove(site.Path("tapes/c122326.TAP"));
    const std::string left_bytes = site.ReadFile("tapes/b122326.TAP");
    auto s = StartSignedOn();
    s->SendFunctionKey(9);
    s->SendText("1");
    ASSERT_TRUE(s->WaitUntil([&] { return s->Text(15, 63, 11) == row.new_tape; }))
        << s->ScreenText();
    s->SendText("y");
    ASSERT_TRUE(s->WaitUntil([&] { return site.ReadFile("stat.dat") == Stat(row.new_tape, 1, 1); }))
        << s->ScreenText();
    EXPECT_EQ(TapeRecord(1, row.new_tape).Text(R::kLineCode), "98");
    if (row.with_a_line) {
      EXPECT_EQ(site.ReadFile("tapes/b122326.TAP"), left_bytes);
    }
    Exit(*s);
  }
}

// F6 with no table in the table file shows no tab and makes no tab file.
TEST_F(KillRestartTest, TheTabScreenMakesNoTabForATableTheFileDoesNotHold) {
  struct Row {
    const char* name;
    float number_of_tables;
    bool empty_table_file;
  } rows[] = {
      {"Number of Tables 0", 0, false},
      {"an empty Tables.dat", 6, true},
  };
  const SetupBlock good = site.setup();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetupBlock block = good;
    block.number_of_tables = row.number_of_tables;
    site.WriteSetup(block);
    if (row.empty_table_file) testing::WriteFileBytes(site.Path("Tables.dat"), "");
    auto s = StartSignedOn();
    s->SendFunctionKey(6);
    ASSERT_TRUE(s->WaitForQuiet()) << s->ScreenText();
    EXPECT_FALSE(std::filesystem::exists(site.Path("PROD/tab0.chk")));
    Exit(*s);
  }
}

}  // namespace
}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM
