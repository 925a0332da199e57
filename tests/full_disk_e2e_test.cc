// A disk that fills up under the station, end to end: one folder of the site is a small file
// system of the test's own (a tmpfs mounted in a private mount namespace), filled to its last
// block or nearly, and the station on a pseudo-terminal rings, takes payment, opens the drawer
// or sends a kitchen ticket into it. Each ends with the general error saying the disk is full,
// and every file on that file system keeps whole records (whole lines for a spool): a write
// that fails leaves its file at its length before the write, and a new tape that did not fit
// leaves no file.
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shared/base/setup_block.h"
#include "shared/records/checkline_record.h"
#include "shared/records/journal.h"
#include "shared/records/tape.h"
#include "tests/journal_invariant.h"
#include "tests/pos_entry_site.h"
#include "tests/pos_station_session.h"
#include "tests/pos_tabs_fixture.h"
#include "tests/pos_test_site.h"
#include "tests/pty_harness.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

namespace fs = std::filesystem;
using R = CheckLineRecord;

// In a private mount namespace: a 100 KiB tmpfs over the site folder $1 holding what the test
// put in $1.in, filled to its last block when $2 is "fill"; then the station; then what the
// file system holds is copied to $1.out, since it goes with the namespace.
constexpr char kScript[] =
    "d=$1; mkdir -p \"$d\" && mount -t tmpfs -o size=100k tmpfs \"$d\" || exit 90; "
    "cp -a \"$d.in/.\" \"$d/\" || exit 91; "
    "if [ \"$2\" = fill ]; then dd if=/dev/zero of=\"$d/.filler\" bs=4k 2>/dev/null; fi; "
    "\"$0\" velppos; rc=$?; rm -f \"$d/.filler\"; mkdir -p \"$d.out\"; "
    "cp -a \"$d/.\" \"$d.out/\"; exit $rc";

std::string Desc(const std::string& name) { return name + std::string(20 - name.size(), ' '); }

// Compares two files' bytes without printing them whole.
void ExpectSameBytes(const std::string& got, const std::string& want) {
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want) << "the bytes differ";
}

class FullDiskEndToEndTest : public ::testing::Test {
 protected:
  FullDiskEndToEndTest() {
    WriteEntryProducts(site);
    site.WriteTables(
        {{5, 10, 'a'}, {5, 20, ' '}, {8, 10, ' '}, {8, 20, 'X'}, {11, 10, ' '}, {11, 20, ' '}});
    testing::WriteFileBytes(site.Path("posbar.lib"), site.ReadFile("posbar.lib") + kTabWindows);
  }

  void SetUp() override {
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "user and mount namespaces are not available here";
    }
  }

  // Where the test puts what the small file system `dir` holds at the start.
  std::string In(const std::string& dir) {
    fs::create_directories(site.Path(dir + ".in"));
    return site.Path(dir + ".in/");
  }
  // A file of the small file system `dir` as the station left it.
  std::string Out(const std::string& dir, const std::string& name) {
    return site.ReadFile(dir + ".out/" + name);
  }

  // Starts the station with `dir` on the small file system and signs 3 on.
  std::unique_ptr<PtySession> Start(const std::string& dir, bool fill) {
    auto s = std::make_unique<PtySession>(
        std::vector<std::string>{"unshare", "-rm", "sh", "-c", kScript,
                                 std::string(VELP_BIN_DIR) + "/velparse", dir,
                                 fill ? "fill" : "room"},
        PtyOptions{.working_dir = site.dir(), .env = {"VELP_SUPPORT_PHONE=555-0100"}});
    EXPECT_TRUE(s->started()) << s->error();
    EXPECT_TRUE(s->WaitForText("Press any key")) << s->ScreenText() << s->Stderr();
    s->SendText("x");
    EXPECT_TRUE(s->WaitForRowText(25, "Please enter Operator Number")) << s->ScreenText();
    SignOn(*s, "3", "abc");
    EXPECT_TRUE(s->WaitForText("HOME PAGE")) << s->ScreenText();
    return s;
  }

  // The station ended with the general error for a full disk, naming the file on stderr.
  void ExpectDiskFullEnd(PtySession& s, const std::string& file) {
    EXPECT_NE(s.WaitExit(), 0);
    EXPECT_NE(
        s.Stderr().find("velppos: General Error #  61 -  Contact Tech Support: 555-0100. (" + file),
        std::string::npos)
        << s.Stderr();
    EXPECT_NE(s.Stderr().find("error 61 (disk full))"), std::string::npos) << s.Stderr();
  }

  // Table 1's tab: its header and `lines` lines of a Pint.
  static std::vector<R> Tab(int lines) {
    R header = R::EmptyTabHeader();
    header.SetInt(R::kOperator, 3);
    header.SetInt(R::kProductPage, lines + 2);
    std::vector<R> tab{header};
    for (int i = 0; i < lines; ++i) {
      tab.push_back(MakeTabLine({.description = "Pint", .price = 3, .amount = 3}));
    }
    return tab;
  }

  void ChooseTable1(PtySession& s) {
    s.SendFunctionKey(10);
    ASSERT_TRUE(s.WaitForRowText(25, "Enter Tab Number")) << s.ScreenText();
    s.SendText("1");
    s.SendEnter();
    ASSERT_TRUE(s.WaitForText("Adding to Tab")) << s.ScreenText();
  }

  TestSite site;
};

TEST_F(FullDiskEndToEndTest, ARingOntoATabEndsWithTheGeneralErrorAndTheTabWhole) {
  // 37 records: the next one crosses into a block the full file system does not have.
  testing::WriteRecords(In("PROD") + "tab1.chk", Tab(36));
  const std::string tab = site.ReadFile("PROD.in/tab1.chk");
  auto s = Start("PROD", /*fill=*/true);
  ChooseTable1(*s);
  s->SendText("a");
  ExpectDiskFullEnd(*s, "PROD/tab1.chk");
  ExpectSameBytes(Out("PROD", "tab1.chk"), tab);
}

TEST_F(FullDiskEndToEndTest, APaymentEndsWithTheGeneralErrorAndTheTapeWhole) {
  // A tape of 530 records ends 104 bytes before the end of its last block; all its records
  // after the opening one are lines, as its count says.
  SetupBlock setup = site.setup();
  setup.tape_path = "C:\\FULL\\";
  site.WriteSetup(setup);
  std::vector<R> lines = Tab(529);
  lines[0] = R::Initial();
  testing::WriteRecords(In("FULL") + TestSite::kTapeName, lines);
  const std::string tape = site.ReadFile(std::string("FULL.in/") + TestSite::kTapeName);
  std::string stat = site.ReadFile("stat.dat");
  stat[11] = static_cast<char>(530 & 0xff);
  stat[12] = static_cast<char>(530 >> 8);
  testing::WriteFileBytes(site.Path("stat.dat"), stat);
  testing::WriteRecords(site.Path("PROD/tab1.chk"), Tab(2));

  auto s = Start("FULL", /*fill=*/true);
  s->SendFunctionKey(6);
  ASSERT_TRUE(s->WaitForText("OPEN TAB")) << s->ScreenText();
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("CASH")) << s->ScreenText();
  s->SendFunctionKey(3);
  s->SendEnter();
  ExpectDiskFullEnd(*s, std::string("FULL/") + TestSite::kTapeName);
  const std::string after = Out("FULL", TestSite::kTapeName);
  EXPECT_EQ(after.size() % R::kSize, 0u) << after.size();
  ExpectSameBytes(after.substr(0, tape.size()), tape);
  EXPECT_EQ(site.ReadFile("stat.dat"), stat);
}

TEST_F(FullDiskEndToEndTest, ADrawerOpeningEndsWithTheGeneralErrorAndNoTapeCutShort) {
  // Room for the current tape and 44 KiB more: not for a new tape of 500 records.
  SetupBlock setup = site.setup();
  setup.tape_path = "C:\\FULL\\";
  site.WriteSetup(setup);
  fs::copy_file(site.Path(std::string("tapes/") + TestSite::kTapeName),
                In("FULL") + TestSite::kTapeName);
  const std::string tape = site.ReadFile(std::string("FULL.in/") + TestSite::kTapeName);
  const std::string stat = site.ReadFile("stat.dat");

  auto s = Start("FULL", /*fill=*/false);
  s->SendFunctionKey(9);
  s->SendText("1");
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(14, 63, 11) == TestSite::kTapeName; }))
      << s->ScreenText();
  s->SendText("y");
  ExpectDiskFullEnd(*s, "FULL/");
  ExpectSameBytes(Out("FULL", TestSite::kTapeName), tape);
  for (const auto& e : fs::directory_iterator(site.Path("FULL.out"))) {
    SCOPED_TRACE(e.path().filename().string());
    EXPECT_EQ(fs::file_size(e.path()) % R::kSize, 0u) << fs::file_size(e.path());
    EXPECT_EQ(e.path().filename(), TestSite::kTapeName) << "a tape beside the tape in use";
  }
  EXPECT_EQ(site.ReadFile("stat.dat"), stat);
}

TEST_F(FullDiskEndToEndTest, AKitchenTicketEndsWithTheGeneralErrorAndTheSpoolInWholeLines) {
  SetupBlock setup = site.setup();
  setup.kitchen_printer = "FULL\\KITCHEN.SPL";
  site.WriteSetup(setup);
  // Earlier tickets end six bytes before the end of the spool's block.
  std::string earlier;
  while (earlier.size() < 4090) earlier += " 1 " + Desc("Chips") + "\r\n";
  earlier.resize(4090 - 2);
  earlier += "\r\n";
  testing::WriteFileBytes(In("FULL") + "KITCHEN.SPL", earlier);
  testing::WriteRecords(site.Path("PROD/tab1.chk"), Tab(0));

  auto s = Start("FULL", /*fill=*/true);
  ChooseTable1(*s);
  s->SendText("c");  // Chips, a food line
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(8, 10, 5) == "Chips"; })) << s->ScreenText();
  s->SendEnter();
  ExpectDiskFullEnd(*s, "FULL\\KITCHEN.SPL");
  const std::string spool = Out("FULL", "KITCHEN.SPL");
  ExpectSameBytes(spool.substr(0, earlier.size()), earlier);
  EXPECT_EQ(spool.substr(spool.size() - 2), "\r\n") << "a line cut short: " << spool.size();
  EXPECT_EQ(site.ReadFile("PROD/tab1.chk").size() % R::kSize, 0u);
}

// The journal grows with every event: on a full disk its append fails, the station ends with
// the general error naming it, and the journal keeps its bytes (no record half written for
// the next append to trust).
TEST_F(FullDiskEndToEndTest, AJournalAppendEndsWithTheGeneralErrorAndTheJournalWhole) {
  SetupBlock setup = site.setup();
  setup.tape_path = "C:\\FULL\\";
  site.WriteSetup(setup);
  MakeTapeJournal(site, TestSite::kTapeName);
  // Records up to the end of its block (16 of 256 bytes in 4 KiB), so the next one needs room.
  const std::vector<JournalEntry> earlier(14, JournalEntry(JournalKind::kDrawerKick));
  Journal::Open(site.Path(std::string("tapes/") + TestSite::kTapeName))
      ->Append(JournalStep(earlier, "BAR1", {.year = 2026, .month = 12, .day = 23}));
  ASSERT_EQ(site.ReadFile("tapes/a122326.JNL").size(), 4096u);
  for (const std::string name : {"a122326.TAP", "a122326.JNL"}) {
    fs::copy_file(site.Path("tapes/" + name), In("FULL") + name);
  }
  const std::string journal = site.ReadFile("FULL.in/a122326.JNL");

  auto s = std::make_unique<PtySession>(
      std::vector<std::string>{"unshare", "-rm", "sh", "-c", kScript,
                               std::string(VELP_BIN_DIR) + "/velparse", "FULL", "fill"},
      PtyOptions{.working_dir = site.dir(), .env = {"VELP_SUPPORT_PHONE=555-0100"}});
  ASSERT_TRUE(s->WaitForText("Press any key")) << s->ScreenText() << s->Stderr();
  s->SendText("x");
  ASSERT_TRUE(s->WaitForRowText(25, "Please enter Operator Number")) << s->ScreenText();
  s->SendText("3");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("Enter your password:")) << s->ScreenText();
  s->SendText("abc");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("PASSWORD ")) << s->ScreenText();
  s->SendText("k");  // the sign-on is journaled
  ExpectDiskFullEnd(*s, "FULL/a122326.JNL");
  ExpectSameBytes(Out("FULL", "a122326.JNL"), journal);
}

}  // namespace
}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM
