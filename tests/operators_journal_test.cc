// Operator maintenance in the journal: each change as a record of the current tape's journal,
// never a password; velpoper on a pseudo-terminal as the station runs it and by hand, on a site
// whose tape has no journal, and with the journal's disk full.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "operators/change_journal.h"
#include "shared/base/setup_block.h"
#include "shared/base/text.h"
#include "shared/io/site.h"
#include "shared/records/journal.h"
#include "shared/records/journal_check.h"
#include "tests/operators_site.h"
#include "tests/pos_test_site.h"
#include "tests/test_util.h"

#ifdef VELP_HAVE_VTERM
#include "tests/pty_harness.h"
#endif

namespace velp::operators_test {
namespace {

namespace fs = std::filesystem;
using pos_test::TestSite;
using R = JournalRecord;

constexpr LocalTime kEvening{2026, 12, 23, 19, 45, 3};
const std::string kTape = std::string("C:\\TAPES\\") + TestSite::kTapeName;

// The station test site (stat.dat naming tapes/a122326.TAP, Setup.Var with Tape Path
// C:\TAPES\ and Station Name BAR1), its tape's journal made as a drawer opening makes it.
class OperatorJournalTest : public ::testing::Test {
 protected:
  void MakeJournal() {
    const JournalEntry opened = JournalEntry(JournalKind::kTapeOpened).Operator(3).Amount(10000);
    Journal::Create(kTape, "", "BAR1", kEvening, std::span(&opened, 1));
  }
  std::string JournalPath() const { return site.Path("tapes/a122326.JNL"); }
  JournalContents Contents() const { return ReadJournal(JournalPath()); }

  TestSite site;
  testing::ScopedCwd cwd{site.dir()};
  FixedClock clock{kEvening};
  Site site_ = [this] {
    Site s;
    s.directory = site.dir();
    s.clock = &clock;
    return s;
  }();
  ScopedSite installed{site_};
};

TEST_F(OperatorJournalTest, EachChangeIsARecordWithoutThePassword) {
  MakeJournal();
  const operators::ChangeJournal journal("C:\\TAPES\\", "BAR1", clock);
  const OperatorRecord bob = Operator("pass5678", 3, "BOB");
  const struct {
    const char* name;
    OperatorAction action;
    long number;
    OperatorRecord before, after;
    uint16_t detail;
    int level, new_level;
    const char* text;
  } rows[] = {
      {"add", OperatorAction::kAdd, 1, OperatorRecord::Free(), Operator("s3cr3tpw", 2, "DAN"),
       1 | kChangedName | kChangedPassword | kChangedLevel, 0, 2, "DAN"},
      {"new password", OperatorAction::kChange, 5, bob, Operator("n3wpass1", 3, "BOB"),
       2 | kChangedPassword, 3, 3, "BOB"},
      {"name and level", OperatorAction::kChange, 5, bob, Operator("pass5678", 1, "ROBERT"),
       2 | kChangedName | kChangedLevel, 3, 1, "ROBERT"},
      {"delete", OperatorAction::kDelete, 5, bob, OperatorRecord::Free(),
       3 | kChangedName | kChangedPassword | kChangedLevel, 3, 0, "BOB"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(journal.Record(row.action, row.number, row.before, row.after), "");
    const JournalContents j = Contents();
    ASSERT_FALSE(j.records.empty());
    const R& r = j.records.back();
    EXPECT_EQ(r.Kind(), JournalKind::kOperatorChange);
    EXPECT_EQ(r.Unsigned(R::kSubject), static_cast<uint64_t>(row.number));
    EXPECT_EQ(r.Unsigned(R::kDetail), row.detail);
    EXPECT_EQ(r.Signed(R::kQuantity), row.level);
    EXPECT_EQ(r.Signed(R::kNewQuantity), row.new_level);
    EXPECT_EQ(Trim(r.Text(R::kText)), row.text);
    EXPECT_EQ(Trim(r.Text(R::kStation)), "BAR1");
    EXPECT_EQ(r.Text(R::kTime), "20261223194503");
  }
  const JournalContents j = Contents();
  EXPECT_EQ(j.records.size(), 5u);
  EXPECT_TRUE(CheckJournal(j).ok()) << CheckJournal(j).message;
  const std::string bytes = testing::ReadFileBytes(JournalPath());
  for (const char* password : {"s3cr3tpw", "n3wpass1", "pass5678"}) {
    EXPECT_EQ(bytes.find(password), std::string::npos) << password;
  }
}

TEST_F(OperatorJournalTest, WhatTheJournalHasToSayIsReturnedForRow25) {
  const operators::ChangeJournal journal("C:\\TAPES\\", "BAR1", clock);
  // An older tape without a journal: nothing written, nothing to say.
  EXPECT_EQ(journal.Record(OperatorAction::kAdd, 1, OperatorRecord::Free(), Operator("x", 1, "A")),
            "");
  EXPECT_FALSE(fs::exists(JournalPath()));
  MakeJournal();
  const std::string whole = testing::ReadFileBytes(JournalPath());
  testing::WriteFileBytes(JournalPath(), whole + std::string(10, 'x'));
  EXPECT_EQ(journal.Record(OperatorAction::kAdd, 1, OperatorRecord::Free(), Operator("x", 1, "A")),
            "a122326.JNL: a torn last record (10 bytes) was moved to a122326.JNL.torn");
  EXPECT_TRUE(CheckJournal(Contents()).ok());
  std::string version9 = whole;
  version9[JournalHeader::kVersion.offset] = 9;
  testing::WriteFileBytes(JournalPath(), version9);
  EXPECT_NE(journal.Record(OperatorAction::kAdd, 1, OperatorRecord::Free(), Operator("x", 1, "A"))
                .find("a122326.JNL: journal version 9"),
            std::string::npos);
  EXPECT_EQ(testing::ReadFileBytes(JournalPath()), version9);
}

#ifdef VELP_HAVE_VTERM

const std::string kProgram = std::string(VELP_BIN_DIR) + "/velpoper";

// Types `text` and Enter unless it fills the field (a full field ends by itself, and what is
// typed before the next prompt shows is dropped).
void Field(PtySession& s, const std::string& text, size_t width) {
  s.SendText(text);
  if (text.size() < width) {
    s.SendEnter();
  } else {
    EXPECT_TRUE(s.WaitForQuiet());
  }
}

class OperatorJournalEndToEndTest : public OperatorJournalTest {
 protected:
  // The demo bar's screen library, which holds operator maintenance's windows.
  void SetUp() override {
    testing::WriteFileBytes(
        site.Path("posbar.lib"),
        testing::ReadFileBytes(std::string(VELP_SOURCE_DIR) + "/demo/POSBAR.LIB"));
  }

  // velpoper in the site directory; `handed` gives it the site's setup block as the station
  // does, otherwise it is run by hand and reads Setup.Var.
  std::unique_ptr<PtySession> Start(bool handed, std::vector<std::string> argv = {kProgram}) {
    const std::string block = handed ? EncodeSetupBlock(site.setup()) : "";
    auto s = std::make_unique<PtySession>(
        std::move(argv), PtyOptions{.working_dir = site.dir(),
                                    .env = {std::string(kSetupBlockVariable) + "=" + block,
                                            "VELP_DRIVE_C=" + site.dir()}});
    EXPECT_TRUE(s->started()) << s->error();
    EXPECT_TRUE(s->WaitForText("OPERATOR MAINTENANCE")) << s->ScreenText();
    return s;
  }

  // Adds operator `name` with `password` at level 2; the save question answered Y.
  static void Add(PtySession& s, const std::string& name, const std::string& password) {
    s.SendText("1");
    ASSERT_TRUE(s.WaitForText("ADD AN OPERATOR")) << s.ScreenText();
    Field(s, name, 30);
    ASSERT_TRUE(s.WaitForText("It is not shown")) << s.ScreenText();
    Field(s, password, 8);
    ASSERT_TRUE(s.WaitForText("access level 1, 2 or 3")) << s.ScreenText();
    Field(s, "2", 2);
    ASSERT_TRUE(s.WaitForText("Save this operator?")) << s.ScreenText();
    s.SendText("y");
  }

  static void End(PtySession& s) {
    ASSERT_TRUE(s.WaitForText("Add an operator")) << s.ScreenText();
    s.SendEsc();
    EXPECT_EQ(s.WaitExit(), 0) << s.Stderr();
  }
};

TEST_F(OperatorJournalEndToEndTest, AddChangeAndDeleteAsTheStationRunsIt) {
  MakeJournal();
  auto s = Start(/*handed=*/true);
  Add(*s, "DAN", "s3cr3tpw");
  ASSERT_TRUE(s->WaitForText("Add an operator")) << s->ScreenText();
  // BOB (5) gets a new password.
  s->SendText("2");
  ASSERT_TRUE(s->WaitForText("CHANGE AN OPERATOR")) << s->ScreenText();
  Field(*s, "5", 2);
  ASSERT_TRUE(s->WaitForText("1 name   2 password   3 level")) << s->ScreenText();
  s->SendText("2");
  ASSERT_TRUE(s->WaitForText("It is not shown")) << s->ScreenText();
  Field(*s, "n3wpass1", 8);
  ASSERT_TRUE(s->WaitForText("1 name   2 password   3 level")) << s->ScreenText();
  s->SendText("x");
  ASSERT_TRUE(s->WaitForText("Add an operator")) << s->ScreenText();
  // CAROL (7) goes.
  s->SendText("3");
  ASSERT_TRUE(s->WaitForText("DELETE AN OPERATOR")) << s->ScreenText();
  Field(*s, "7", 2);
  ASSERT_TRUE(s->WaitForText("Delete this operator?")) << s->ScreenText();
  s->SendText("Y");
  End(*s);

  const JournalContents j = Contents();
  ASSERT_EQ(j.records.size(), 4u);
  EXPECT_TRUE(CheckJournal(j).ok()) << CheckJournal(j).message;
  const struct {
    uint64_t subject;
    uint16_t detail;
    const char* name;
  } want[] = {{1, 1 | kChangedName | kChangedPassword | kChangedLevel, "DAN"},
              {5, 2 | kChangedPassword, "BOB"},
              {7, 3 | kChangedName | kChangedPassword | kChangedLevel, "CAROL"}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(want[i].name);
    const R& r = j.records[i + 1];
    EXPECT_EQ(r.Kind(), JournalKind::kOperatorChange);
    EXPECT_EQ(r.Unsigned(R::kSubject), want[i].subject);
    EXPECT_EQ(r.Unsigned(R::kDetail), want[i].detail);
    EXPECT_EQ(Trim(r.Text(R::kText)), want[i].name);
    EXPECT_EQ(Trim(r.Text(R::kStation)), "BAR1");
  }
  // No password, old or new, anywhere in the journal; PASSWORD.DAT holds the new one.
  const std::string bytes = testing::ReadFileBytes(JournalPath());
  for (const char* password : {"s3cr3tpw", "n3wpass1", "pass5678", "zzz"}) {
    EXPECT_EQ(bytes.find(password), std::string::npos) << password;
  }
  EXPECT_NE(site.ReadFile("PASSWORD.DAT").find("n3wpass1"), std::string::npos);
}

TEST_F(OperatorJournalEndToEndTest, ByHandAndOnAnOlderTape) {
  const struct {
    const char* name;
    bool handed;
    bool journal;
  } rows[] = {
      {"by hand: the Tape Path of Setup.Var", false, true},
      {"a tape without a journal", true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(JournalPath());
    if (row.journal) MakeJournal();
    auto s = Start(row.handed);
    Add(*s, "EVE", "evepass1");
    End(*s);
    EXPECT_NE(site.ReadFile("PASSWORD.DAT").find("evepass1"), std::string::npos);
    EXPECT_EQ(fs::exists(JournalPath()), row.journal);
    if (!row.journal) continue;
    const JournalContents j = Contents();
    ASSERT_EQ(j.records.size(), 2u);
    EXPECT_EQ(j.records[1].Kind(), JournalKind::kOperatorChange);
    EXPECT_EQ(Trim(j.records[1].Text(R::kStation)), "BAR1");
    EXPECT_EQ(testing::ReadFileBytes(JournalPath()).find("evepass1"), std::string::npos);
  }
}

TEST_F(OperatorJournalEndToEndTest, AFullDiskSavesNothingAndLeavesTheJournalWhole) {
  if (std::system("unshare -rm true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "user and mount namespaces are not available here";
  }
  // The tapes folder is a small file system of its own, filled to its last block, and the
  // journal ends at the end of its block: the record needs a block there is no room for.
  MakeJournal();
  Journal journal = *Journal::Open(kTape);
  for (int i = 0; i < 14; ++i) {
    journal.Append(JournalStep({JournalEntry(JournalKind::kSignOn).Operator(3)}, "BAR1", kEvening));
  }
  const std::string before = testing::ReadFileBytes(JournalPath());
  ASSERT_EQ(before.size(), 4096u);
  fs::rename(site.Path("tapes"), site.Path("tapes.in"));
  const std::string operators = site.ReadFile("PASSWORD.DAT");
  constexpr char kScript[] =
      "d=$1; mkdir -p \"$d\" && mount -t tmpfs -o size=128k tmpfs \"$d\" || exit 90; "
      "cp -a \"$d.in/.\" \"$d/\" || exit 91; "
      "dd if=/dev/zero of=\"$d/.filler\" bs=4k 2>/dev/null; "
      "\"$0\"; rc=$?; rm -f \"$d/.filler\"; mkdir -p \"$d.out\"; cp -a \"$d/.\" \"$d.out/\"; "
      "exit $rc";
  auto s = Start(true, {"unshare", "-rm", "sh", "-c", kScript, kProgram, site.Path("tapes")});
  Add(*s, "DAN", "s3cr3tpw");
  ASSERT_TRUE(s->WaitForRowText(25, "error 61 (disk full)")) << s->ScreenText();
  EXPECT_NE(s->Row(25).find("a122326.JNL"), std::string::npos) << s->Row(25);
  s->SendText("x");
  EXPECT_NE(s->WaitExit(), 0);
  EXPECT_EQ(site.ReadFile("PASSWORD.DAT"), operators);
  const std::string after = testing::ReadFileBytes(site.Path("tapes.out/a122326.JNL"));
  EXPECT_TRUE(after == before) << "the journal changed: " << after.size() << " bytes";
}

#endif  // VELP_HAVE_VTERM

}  // namespace
}  // namespace velp::operators_test
