// The station's faults a new user ran into, end to end: `velparse velppos` on a pseudo-terminal
// in a test site, keys typed as a person types them, the screen and stderr read back. What the
// terminal cannot show after the station has ended (its last row 25) is read on the test back
// end at the end of the file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pos/core/access.h"
#include "pos/core/handlers.h"
#include "pos/mainscreen/startup.h"
#include "shared/base/setup_block.h"
#include "shared/io/recordfile.h"
#include "shared/records/operator_record.h"
#include "tests/operators_site.h"
#include "tests/pos_fixture.h"
#include "tests/pos_station_session.h"
#include "tests/pos_test_site.h"

#ifdef VELP_HAVE_VTERM
#include "tests/pty_harness.h"

namespace velp::pos_test {
namespace {

const std::string kBin = VELP_BIN_DIR;

class PosFaultsTest : public StationSessionTest {};

// Home deselects the table before the main screen is saved under the floor plan, so Esc there
// must not bring the old banner back with the saved screen.
TEST_F(PosFaultsTest, EscAtTheFloorPlanLeavesNoStaleBanner) {
  auto s = StartSignedOn();
  s->SendFunctionKey(10);
  ASSERT_TRUE(s->WaitForRowText(25, "Enter Tab Number"));
  s->SendText("5");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForRowText(2, "Adding to Tab  5")) << s->ScreenText();

  // F10 then Esc keeps the table: the banner stays, as the station still holds table 5.
  s->SendFunctionKey(10);
  ASSERT_TRUE(s->WaitForRowText(25, "Enter Tab Number"));
  s->SendEsc();
  ASSERT_TRUE(
      s->WaitUntil([&] { return s->Row(25).find("Enter Tab Number") == std::string::npos; }));
  EXPECT_EQ(s->Text(2, 7, 33), "   Adding to Tab  5              ");

  s->SendHome();
  ASSERT_TRUE(s->WaitForText("FLOOR PLAN")) << s->ScreenText();
  s->SendEsc();
  ASSERT_TRUE(s->WaitForText("VELP STATION")) << s->ScreenText();
  ASSERT_TRUE(s->WaitForQuiet());
  EXPECT_FALSE(Shows(*s, "Adding to Tab")) << s->ScreenText();
  // The row reads as a main screen without a table does: the bar name.
  EXPECT_EQ(s->Text(2, 7, 33), std::string(14, ' ') + "THE TEST BAR" + std::string(7, ' '));
  // With no table, Enter is a drawer opening: the station agrees with its screen.
  s->SendEnter();
  ASSERT_TRUE(s->WaitUntil([&] { return site.ReadFile(TestSite::kDrawerSpool).size() >= 4; }));
  Leave(*s);
}

// A table whose record is not in the table file, or whose number does not fit the banner's
// "##", is refused like a number out of range.
TEST_F(PosFaultsTest, TablesTheFileDoesNotHoldAreRefused) {
  SetupBlock block = site.setup();
  block.number_of_tables = 150;
  site.WriteSetup(block);
  std::vector<SiteTable> tables;
  for (int n = 1; n <= 120; ++n) tables.push_back({5, 10, ' '});
  site.WriteTables(tables);
  auto s = StartSignedOn();

  struct Typed {
    const char* typed;
    bool enter;
  };
  // 121 and 130 lie past the file's 120 records; 100 and 120 are in it but would overflow "##".
  for (Typed t :
       {Typed{"121", false}, Typed{"130", false}, Typed{"100", false}, Typed{"120", false}}) {
    SCOPED_TRACE(t.typed);
    s->SendFunctionKey(10);
    ASSERT_TRUE(s->WaitForRowText(25, "Enter Tab Number"));
    s->SendText(t.typed);
    if (t.enter) s->SendEnter();
    ASSERT_TRUE(s->WaitForRowText(25, "Bad Choice - Try Again")) << s->ScreenText();
    ASSERT_TRUE(s->WaitForQuiet());
    EXPECT_FALSE(Shows(*s, "Adding to Tab")) << s->ScreenText();
    EXPECT_FALSE(Shows(*s, "%")) << s->ScreenText();
    s->SendEsc();
    ASSERT_TRUE(s->WaitUntil([&] { return s->Row(25).find("Bad Choice") == std::string::npos; }));
  }
  s->SendFunctionKey(10);
  ASSERT_TRUE(s->WaitForRowText(25, "Enter Tab Number"));
  s->SendText("99");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForRowText(2, "Adding to Tab 99")) << s->ScreenText();
  Leave(*s);
}

TEST_F(PosFaultsTest, ShortTableFileRefusesTablesPastItsEnd) {
  site.WriteTables({{5, 10, ' '}, {5, 20, ' '}});  // Number of Tables stays 6
  auto s = StartSignedOn();
  s->SendFunctionKey(10);
  ASSERT_TRUE(s->WaitForRowText(25, "Enter Tab Number"));
  s->SendText("5");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForRowText(25, "Bad Choice - Try Again")) << s->ScreenText();
  s->SendText("2");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForRowText(2, "Adding to Tab  2")) << s->ScreenText();
  Leave(*s);
}

// The register tape is held by a station for its whole run: a second station on the same tape
// can never get it, so it ends at once and says why instead of waiting.
TEST_F(PosFaultsTest, SecondStationOnTheSameTapeEndsAtOnce) {
  auto first = StartSignedOn();
  auto second = Start();
  // At once: no "Tab in use" wait. The row 25 message is checked on the test back end below,
  // as the terminal is given back when the station ends.
  EXPECT_EQ(second->WaitExit(), 1) << second->ScreenText();
  const std::string err = second->Stderr();
  EXPECT_NE(err.find("velppos: "), std::string::npos) << err;
  EXPECT_NE(err.find("C:\\TAPES\\a122326.TAP"), std::string::npos) << err;
  EXPECT_NE(err.find("another station"), std::string::npos) << err;
  EXPECT_NE(err.find("Tape Path"), std::string::npos) << err;
  // The first station goes on unharmed.
  first->SendEnter();
  ASSERT_TRUE(first->WaitUntil([&] { return site.ReadFile(TestSite::kDrawerSpool).size() >= 4; }));
  Leave(*first);
}

// A field that echoes starts with blanks in its cells, so the digits seen are the digits typed.
TEST_F(PosFaultsTest, OperatorFieldShowsOnlyWhatIsTyped) {
  auto s = Start();
  ASSERT_TRUE(s->WaitForRowText(25, "Please enter Operator Number"));
  s->SendText("99");  // a number beyond the operator file: asked again
  ASSERT_TRUE(s->WaitForQuiet());
  s->SendText("5");
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(2, 71, 1) == "5"; })) << s->ScreenText();
  EXPECT_EQ(s->Text(2, 71, 2), "5 ");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("BOB")) << s->ScreenText();
  EXPECT_EQ(s->Text(2, 71, 2), "  ") << "the number stands beside Oper only once signed on";
  s->SendEsc();  // a refusal
  ASSERT_TRUE(s->WaitForText("PASSWORD REFUSED")) << s->ScreenText();
  s->SendText("k");
  ASSERT_TRUE(s->WaitForRowText(25, "Please enter Operator Number")) << s->ScreenText();
  ASSERT_TRUE(s->WaitForQuiet());
  s->SendText("3");
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(2, 71, 1) == "3"; })) << s->ScreenText();
  EXPECT_EQ(s->Text(2, 71, 2), "3 ");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("ALICE")) << s->ScreenText();
  s->SendText("abc");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("PASSWORD ACCEPTED")) << s->ScreenText();
  s->SendText("k");
  ASSERT_TRUE(WaitForMainScreen(*s));
  EXPECT_EQ(s->Text(2, 71, 2), " 3");
  Leave(*s);
}

// Backspace erases as the Left arrow does, on a field that echoes and on a blind one.
TEST_F(PosFaultsTest, BackspaceErasesInEveryField) {
  auto s = Start();
  ASSERT_TRUE(s->WaitForRowText(25, "Please enter Operator Number"));
  s->SendText("3");
  s->SendBackspace();
  ASSERT_TRUE(s->WaitForQuiet());
  EXPECT_EQ(s->Text(2, 71, 2), "  ") << s->ScreenText();
  s->SendText("7");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("CAROL")) << s->ScreenText();
  // The password is typed blind: "zzx", Backspace, "z" is "zzz".
  s->SendText("zzx");
  s->SendBackspace();
  s->SendText("z");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("PASSWORD ACCEPTED")) << s->ScreenText();
  s->SendText("k");
  ASSERT_TRUE(WaitForMainScreen(*s));
  EXPECT_EQ(s->Text(2, 71, 2), " 7");
  // The table number, blind too: "7", Backspace, "2" chooses table 2.
  s->SendFunctionKey(10);
  ASSERT_TRUE(s->WaitForRowText(25, "Enter Tab Number"));
  s->SendText("7");
  s->SendBackspace();
  s->SendText("2");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForRowText(2, "Adding to Tab  2")) << s->ScreenText();
  Leave(*s);
}

// Operator maintenance types names and passwords through the same field routine: Backspace
// takes a character back, and never ends up in the record.
TEST(OperatorsFaultsTest, BackspaceNeverReachesTheOperatorFile) {
  operators_test::OperatorSite site;
  SetupBlock block;
  block.bar_name = "THE TEST BAR";
  PtySession s({kBin + "/velpoper"}, PtyOptions{.working_dir = site.dir(),
                                                .env = {std::string(kSetupBlockVariable) + "=" +
                                                        EncodeSetupBlock(block)}});
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("OPERATOR MAINTENANCE")) << s.ScreenText();
  s.SendText("1");
  ASSERT_TRUE(s.WaitForText("ADD AN OPERATOR")) << s.ScreenText();
  s.SendText("Marix");
  s.SendBackspace();
  s.SendText("a Manager");
  s.SendEnter();
  ASSERT_TRUE(s.WaitForText("It is not shown")) << s.ScreenText();
  s.SendText("bossx");
  s.SendBackspace();
  s.SendText("1");
  s.SendEnter();
  ASSERT_TRUE(s.WaitForText("access level 1, 2 or 3")) << s.ScreenText();
  s.SendText("1");
  s.SendEnter();
  ASSERT_TRUE(s.WaitForText("Save this operator?")) << s.ScreenText();
  EXPECT_EQ(s.Text(16, 45, 14), "Maria Manager ");
  s.SendText("y");
  ASSERT_TRUE(s.WaitForText("Add an operator")) << s.ScreenText();
  EXPECT_EQ(site.Operators(),
            operators_test::FileOf({operators_test::Operator("boss1", 1, "Maria Manager")}));
  s.SendEsc();
  EXPECT_EQ(s.WaitExit(), 0) << s.ScreenText();
}

// The display lines stand in the posbar panel from the first main screen on, and after a
// redraw the first End shows the altkey panel.
TEST_F(PosFaultsTest, DisplayLinesAndPanelAfterEveryRedraw) {
  auto s = StartSignedOn();
  ASSERT_TRUE(s->WaitForText("POSBAR KEYS")) << s->ScreenText();
  EXPECT_EQ(s->Text(12, 14, 11), "DISPLAY ONE");
  EXPECT_EQ(s->Text(15, 14, 12), "DISPLAY FOUR");
  s->SendEnd();
  ASSERT_TRUE(s->WaitForText("ALTKEY KEYS")) << s->ScreenText();
  // F5 redraws the main screen; operator 3 comes back by number alone.
  s->SendFunctionKey(5);
  ASSERT_TRUE(s->WaitForRowText(25, "Please enter Operator Number"));
  s->SendText("3");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("POSBAR KEYS")) << s->ScreenText();
  EXPECT_FALSE(Shows(*s, "ALTKEY KEYS"));
  EXPECT_EQ(s->Text(12, 14, 11), "DISPLAY ONE");
  s->SendEnd();
  ASSERT_TRUE(s->WaitForText("ALTKEY KEYS")) << s->ScreenText();
  s->SendEnd();
  ASSERT_TRUE(s->WaitForText("POSBAR KEYS")) << s->ScreenText();
  EXPECT_EQ(s->Text(14, 14, 13), "DISPLAY THREE");
  Leave(*s);
}

TEST_F(PosFaultsTest, StationStartedByHandSaysHowToStartIt) {
  PtySession s({kBin + "/velppos"}, PtyOptions{.working_dir = site.dir(), .env = {}});
  ASSERT_TRUE(s.started()) << s.error();
  EXPECT_EQ(s.WaitExit(), 2);
  const std::string err = s.Stderr();
  EXPECT_NE(err.find("velppos: "), std::string::npos) << err;
  EXPECT_NE(err.find("started by velparse"), std::string::npos) << err;
  EXPECT_NE(err.find("velparse velppos"), std::string::npos) << err;
}

TEST_F(PosFaultsTest, EveryProgramHasHelp) {
  for (const char* program : {"velppos", "velparse", "velpoper", "velptbcr", "velprcal", "velptsrt",
                              "velpconv", "velpsite"}) {
    SCOPED_TRACE(program);
    PtySession s({kBin + "/" + program, "--help"},
                 PtyOptions{.working_dir = site.dir(), .env = {}, .rows = 100});
    ASSERT_TRUE(s.started()) << s.error();
    EXPECT_EQ(s.WaitExit(), 0) << s.ScreenText() << s.Stderr();
    s.Pump();
    EXPECT_NE(s.ScreenText().find(std::string("usage: ") + program), std::string::npos)
        << s.ScreenText();
    EXPECT_EQ(s.Stderr(), "");
  }
}

// A file missing at start-up ends the station with the general error message on row 25; the
// stderr line names the file too, so the site knows which one to put back.
TEST_F(PosFaultsTest, MissingStartUpFileIsNamedOnStderr) {
  struct Case {
    const char* remove;
    const char* named;
  };
  for (Case c : {Case{"posbar.scr", "posbar.scr"}, Case{"Index.dat", "Index.dat"},
                 Case{"stat.dat", "stat.dat"}, Case{"tapes/a122326.TAP", "a122326.TAP"}}) {
    SCOPED_TRACE(c.remove);
    TestSite fresh;
    fresh.RemoveFile(c.remove);
    PtySession s({kBin + "/velparse", "velppos"},
                 PtyOptions{.working_dir = fresh.dir(), .env = {"VELP_SUPPORT_PHONE=555-0100"}});
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.WaitForText("VELP TITLE SCREEN")) << s.ScreenText();
    s.SendText("x");
    EXPECT_EQ(s.WaitExit(), 1) << s.ScreenText();
    const std::string err = s.Stderr();
    const size_t line = err.find("velppos: General Error #  53");
    ASSERT_NE(line, std::string::npos) << err;
    const std::string last = err.substr(line, err.find('\n', line) - line);
    EXPECT_NE(last.find(c.named), std::string::npos) << last;
    EXPECT_NE(last.find("file not found"), std::string::npos) << last;
  }
}

TEST_F(PosFaultsTest, MissingScreenLibraryEndsTheStationAndIsNamedOnStderr) {
  // Like a missing screen image: the general error message on row 25, the library named on
  // stderr, instead of a station running without its windows.
  site.RemoveFile("posbar.lib");
  auto s = Start();
  EXPECT_EQ(s->WaitExit(), 1) << s->ScreenText();
  const std::string err = s->Stderr();
  const size_t line = err.find("velppos: General Error #  53 -  Contact Tech Support: 555-0100.");
  ASSERT_NE(line, std::string::npos) << err;
  const std::string last = err.substr(line, err.find('\n', line) - line);
  EXPECT_NE(last.find("posbar.lib"), std::string::npos) << last;
  EXPECT_NE(last.find("file not found"), std::string::npos) << last;
}

}  // namespace
}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM

namespace velp::pos_test {
namespace {

using pos::ProgramEnd;

class PosFaultsUnitTest : public PosFixture {
 protected:
  PosFaultsUnitTest() {
    station_site.support_phone = "555-0100";
    MakeStation(site.setup());
  }
};

TEST_F(PosFaultsUnitTest, TapeHeldByAnotherStationEndsWithoutWaiting) {
  RecordFile held = RecordFile::Open(site.Path("tapes/a122326.TAP"), 108, {.write = true});
  try {
    pos::Startup(st());
    FAIL() << "the station did not end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.message(), "Tape a122326.TAP is in use by another station");
    EXPECT_NE(end.StderrText().find("C:\\TAPES\\a122326.TAP"), std::string::npos)
        << end.StderrText();
    EXPECT_NE(end.StderrText().find("its own Tape Path"), std::string::npos);
  }
  EXPECT_EQ(pauses, 0);
  const std::string row = "   70  Tape a122326.TAP is in use by another station";
  EXPECT_EQ(Text(25, 3, row.size()), row);
}

TEST_F(PosFaultsUnitTest, EndingErrorNamesTheFileOnlyOnStderr) {
  site.RemoveFile("posbar.scr");
  try {
    pos::MainScreenRedraw(st());
    FAIL() << "the station did not end";
  } catch (const ProgramEnd& end) {
    const std::string message = "General Error #  53 -  Contact Tech Support: 555-0100.";
    EXPECT_EQ(end.message(), message);
    EXPECT_EQ(end.StderrText().rfind(message + " (", 0), 0u) << end.StderrText();
    EXPECT_NE(end.StderrText().find("posbar.scr: error 53 (file not found))"), std::string::npos)
        << end.StderrText();
  }
  const std::string row = "   53  General Error #  53 -  Contact Tech Support: 555-0100.";
  EXPECT_EQ(Text(25, 3, row.size()), row);
}

// A live record whose level was set to 0 or below grants nothing; 1-3 keep their rights.
TEST_F(PosFaultsUnitTest, AccessLevelBelowOneIsRefused) {
  struct Row {
    int level;
    int required;
    bool allowed;
  };
  const Row rows[] = {{0, 1, false},  {0, 3, false}, {-3, 1, false},
                      {-3, 3, false}, {1, 1, true},  {3, 3, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.level) + " for " + std::to_string(row.required));
    {
      RecordFile f =
          RecordFile::Open(site.Path("PASSWORD.DAT"), OperatorRecord::kSize, {.write = true});
      OperatorRecord rec;
      f.Read(3, rec.span());
      rec.SetInt(OperatorRecord::kAccessLevel, row.level);
      f.Write(3, rec.span());
    }
    st().signed_on.current = 3;
    EXPECT_EQ(pos::AccessAllowed(st(), row.required), row.allowed);
  }
}

}  // namespace
}  // namespace velp::pos_test
