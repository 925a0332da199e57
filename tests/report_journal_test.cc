// velpreport --verify and --journal over a run of three days of tapes and journals made as the
// stations make them: a run that holds, each way a journal can be damaged named by its first
// bad record, a journal removed from the run, the tape and its journal disagreeing, the Z-out's
// anchor, and the journal as text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/base/sha256.h"
#include "shared/io/site.h"
#include "shared/records/journal.h"
#include "shared/records/journal_check.h"
#include "tests/report_site.h"
#include "tests/support/site_records.h"
#include "tests/test_util.h"

namespace velp::report_test {
namespace {

namespace fs = std::filesystem;
using K = JournalKind;

// The two stamps tell records apart in the listing. A day's tape_opened record carries kOpened
// (17:00:00), and the steps appended afterwards carry kSale (19:45:03). All three days share these
// dates although their file names differ, so nothing here may rely on a record's time to tell
// which day it belongs to.
constexpr LocalTime kOpened{2026, 12, 23, 17, 0, 0};
constexpr LocalTime kSale{2026, 12, 23, 19, 45, 3};

// googletest builds this fixture anew for each TEST_F, so a test starts with its own site and must
// make the days it needs. Journals are written in-process through the Journal class, while
// velpreport's verdict comes from site.Run, so the expected texts check one against the other.
class ReportJournalTest : public ::testing::Test {
 protected:
  // Day n (0, 1, 2): a122226, a122326, a122426. Each tape holds a cash sale (check 1) and a
  // paid tab (check 2), and its journal their tenders and drawer kicks.
  static std::string TapeName(int day) { return "a12" + std::to_string(22 + day) + "26.TAP"; }
  // The first seven characters are the name without its extension: day 1 gives a122326.TAP and so
  // a122326.JNL.
  static std::string JournalName(int day) { return TapeName(day).substr(0, 7) + ".JNL"; }
  std::string JournalFile(int day) { return site.Path("tapes/" + JournalName(day)); }

  // Makes one day's tape and, unless told otherwise, its journal of six records on disk: the
  // header at place 0, tape_opened as record 1, the cash sale and its kick as 2 and 3, the tab
  // payment and its kick as 4 and 5. Offsets and record numbers throughout the tests count on this
  // layout, so adding a record here shifts them.
  void MakeDay(int day, bool with_journal = true) {
    // The tape's own records count from 1: the opening is 1, check 1 takes 2 and 3, and check 2 is
    // record 4, the number the messages about the tape quote.
    site.WriteTape(TapeName(day),
                   {Opening(" 100"), MakeTapeLine({.check = 1}), MakeTapeLine({.check = 1}),
                    MakeTapeLine({.op = 7, .check = 2, .table = 12}), Unused()});
    if (!with_journal) return;
    const std::string tape = "tapes\\" + TapeName(day);
    // The tape of the day before is named even when it has no journal; the new journal then begins
    // a chain instead of linking. Otherwise the header records where the previous journal ends, so
    // days must be made in ascending order.
    const std::string previous = day > 0 ? "tapes\\" + TapeName(day - 1) : "";
    // Amounts are in cents: 10000 is listed as 100.00, matching the opening cash on the tape. The
    // entry is a named variable because the span below needs an address to point at.
    const JournalEntry opened =
        JournalEntry(K::kTapeOpened).Operator(3).Amount(10000).Text(TapeName(day));
    Journal j =
        std::move(Journal::Create(tape, previous, "BAR1", kOpened, std::span(&opened, 1)).journal);
    // A tender and its drawer kick go in as one step of two records. The check for a step cut
    // short depends on this grouping, since a lone payment record then shows that its second part
    // is gone.
    j.Append(
        JournalStep({JournalEntry(K::kCashSaleTender).Operator(3).Check(1).Amount(742).Text("CASH"),
                     JournalEntry(K::kDrawerKick).Operator(3).Check(1).Reason(DrawerReason::kSale)},
                    "BAR1", kSale));
    // The sums balance: 500 tendered covers 371 due, 50 tip and 79 change.
    j.Append(JournalStep(
        {JournalEntry(K::kTabPayment)
             .Operator(7)
             .Check(2)
             .Table(12)
             .Amount(371)
             .Tendered(500)
             .Tip(50)
             .Change(79)
             .Text("VISA"),
         JournalEntry(K::kDrawerKick).Operator(7).Check(2).Reason(DrawerReason::kPayment)},
        "BAR1", kSale));
  }

  // The three days made anew, nothing else in tapes/.
  void MakeRun() {
    // Emptying the directory also clears journals that a previous loop pass damaged, so each call
    // yields the same starting state.
    for (const auto& e : fs::directory_iterator(site.Path("tapes"))) fs::remove(e.path());
    for (int day = 0; day < 3; ++day) MakeDay(day);
  }

  // What --verify says of a journal that holds.
  std::string Held(int day, const std::string& linked) {
    // The count and chain value are read from the file at the moment of the call, so call this
    // only while that day's journal is whole. The header is not among the records counted: a fresh
    // day gives 5, and ChainAt must find a value for that number because its result is
    // dereferenced.
    const JournalContents j = ReadJournal(JournalFile(day));
    const uint32_t last = static_cast<uint32_t>(j.records.size());
    return JournalName(day) + ": " + std::to_string(last) + " records, the chain holds (last " +
           std::to_string(last) + ":" + HexText(*ChainAt(j, last)).substr(0, 16) + "), " +
           (linked.empty() ? "the first of its chain" : "linked to " + linked) + "\n";
  }

  // Opens the existing journal again by its tape's name and adds the entries as a single step, so
  // entries that belong to separate steps need separate calls. The journal must exist and open, as
  // the result is dereferenced unchecked.
  void Append(int day, std::initializer_list<JournalEntry> entries) {
    Journal(*Journal::Open("tapes\\" + TapeName(day))).Append(JournalStep(entries, "BAR1", kSale));
  }

  // Place 0 is the header, so n equals the record's sequence number in an undamaged journal. With
  // 256-byte records, Rec(bytes, 3) starts at byte 768.
  std::string Rec(const std::string& bytes, int n) {
    return bytes.substr(static_cast<size_t>(n) * kJournalRecordSize, kJournalRecordSize);
  }

  // The order of these members matters. The working directory and site_ both take site.dir(),
  // site_ keeps a pointer to clock, and installed takes site_; destruction runs in reverse, so the
  // installed site goes before what it refers to.
  ReportSite site;
  testing::ScopedCwd cwd{site.dir()};
  FixedClock clock{kSale};
  Site site_ = [this] {
    Site s;
    s.directory = site.dir();
    s.clock = &clock;
    return s;
  }();
  ScopedSite installed{site_};
};

TEST_F(ReportJournalTest, ARunOfDaysHoldsAndAnchors) {
  MakeRun();
  const testing::RunResult r = site.Run({"--verify", "tapes"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Held(0, "") + Held(1, "a122226.JNL") + Held(2, "a122326.JNL"));
  EXPECT_EQ(r.err, "");

  // The Z-out's anchor of day 2 (its last record) holds; one that no journal holds does not.
  const JournalContents j = ReadJournal(JournalFile(1));
  // Record 5 is the last of a fresh day. The first 16 hex digits of its chain value are enough for
  // an anchor.
  const std::string hex = HexText(*ChainAt(j, 5));
  const testing::RunResult anchored =
      site.Run({"--verify", "--anchor", "5:" + hex.substr(0, 16), "tapes/a122326.TAP"});
  EXPECT_EQ(anchored.status, 0) << anchored.err;
  // Changing only the first digit guarantees a different value while keeping 16 digits, so the
  // anchor is refused for not matching and not for its length.
  const std::string wrong = std::string(hex[0] == '0' ? "1" : "0") + hex.substr(1, 15);
  // Covers both spellings of the option and its repetition. Sequence number 5 exists in all three
  // journals, so the message lists what each holds there; 9 lies past the end of them all and gets
  // the other explanation.
  const testing::RunResult refused =
      site.Run({"--verify", "--anchor=5:" + wrong, "--anchor", "9:" + hex.substr(0, 16), "tapes"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "velpreport: anchor 5:" + wrong +
                             ": no journal holds it (record 5 of a122226.JNL holds " +
                             HexText(*ChainAt(ReadJournal(JournalFile(0)), 5)).substr(0, 16) +
                             ", record 5 of a122326.JNL holds " + hex.substr(0, 16) +
                             ", record 5 of a122426.JNL holds " +
                             HexText(*ChainAt(ReadJournal(JournalFile(2)), 5)).substr(0, 16) +
                             ")\nvelpreport: anchor 9:" + hex.substr(0, 16) +
                             ": no journal holds it (no journal has that record)\n");
}

TEST_F(ReportJournalTest, EachDamageIsNamedByItsFirstBadRecord) {
  MakeRun();
  const std::string good = testing::ReadFileBytes(JournalFile(1));
  // The cuts and offsets below assume a header and five records, so stop here if that is not what
  // was written.
  ASSERT_EQ(good.size(), 6 * kJournalRecordSize);
  const std::string torn(200, '\x11');  // a record of its own step, cut by a power cut
  std::string edited = good;
  // Only the amount changes, and the stored chain value stays as it was, so record 3 no longer
  // agrees with its own bytes.
  edited[3 * kJournalRecordSize + JournalRecord::kAmount.offset] = 9;  // the sale's drawer kick
  // The number reported is that of the first record that is wrong, which may differ from the place
  // where it was noticed. With places 2 and 3 swapped, record 2 is named because place 2 holds
  // record 3. Cutting after five records leaves whole records with an intact chain, so only record
  // 4's claim to a two-part step reveals the loss.
  const struct {
    const char* name;
    std::string bytes;
    const char* err;
  } rows[] = {
      {"an amount edited", edited,
       "velpreport: a122326.JNL: record 3: edited: its chain value does not follow from its "
       "bytes and record 2's"},
      {"a drawer kick removed",
       Rec(good, 0) + Rec(good, 1) + Rec(good, 2) + Rec(good, 4) + Rec(good, 5),
       "velpreport: a122326.JNL: record 3: removed: place 3 holds record 4, after record 2"},
      {"two records reordered",
       Rec(good, 0) + Rec(good, 1) + Rec(good, 3) + Rec(good, 2) + Rec(good, 4) + Rec(good, 5),
       "velpreport: a122326.JNL: record 2: reordered: it stands at place 3, and place 2 holds "
       "record 3"},
      {"a torn last record", good + torn,
       "velpreport: a122326.JNL: record 6: cut short: only 200 of its 256 bytes are there"},
      {"a step cut short", good.substr(0, 5 * kJournalRecordSize),
       "velpreport: a122326.JNL: record 4: cut short: it begins a step of 2 records whose part "
       "2 is not in the journal"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row replaces the whole file, so no damage carries over from the row before.
    testing::WriteFileBytes(JournalFile(1), row.bytes);
    const testing::RunResult r = site.Run({"--verify", "tapes"});
    EXPECT_EQ(r.status, 1);
    // rfind with position 0 tests for a prefix. Only the beginning is compared, since further
    // complaints may follow the first bad record.
    EXPECT_EQ(r.err.rfind(row.err, 0), 0u) << r.err;
    EXPECT_EQ(r.out.rfind(Held(0, ""), 0), 0u) << r.out;  // the day before still holds
  }
  // The torn end is moved aside by the next append, and the journal holds again.
  testing::WriteFileBytes(JournalFile(1), good + torn);
  Append(1, {JournalEntry(K::kSignOff).Operator(3)});
  EXPECT_EQ(testing::ReadFileBytes(JournalFile(1) + ".torn"), torn);
  // Only this day is verified. The append made a record 6, while day 2's header still follows
  // record 5, so checking the whole run would report a broken link.
  const testing::RunResult r = site.Run({"--verify", "tapes/a122326.TAP"});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(ReportJournalTest, AJournalRemovedFromARunOfDaysShows) {
  // With the tape still there, two things give the removal away: a tape without a journal after
  // one that has it, and the next header's link. When the tape goes too, the link alone remains.
  const struct {
    const char* name;
    bool tape_too;
    std::string err;
  } rows[] = {
      {"the journal alone", false,
       "velpreport: a122326.TAP: no journal, though the tape before it, a122226.TAP, has one "
       "(a122226.JNL): removed?\n"
       "velpreport: a122426.JNL: header: link broken: the journal before it, a122326.JNL, is "
       "missing (removed?)\n"},
      {"with its tape", true,
       "velpreport: a122426.JNL: header: link broken: the journal before it, a122326.JNL, is "
       "missing (removed?)\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    MakeRun();
    fs::remove(JournalFile(1));
    if (row.tape_too) fs::remove(site.Path("tapes/" + TapeName(1)));
    const testing::RunResult r = site.Run({"--verify", "tapes"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, row.err);
  }
  // The journal before cut at its end, or written to after the next began.
  MakeRun();
  const std::string whole = testing::ReadFileBytes(JournalFile(0));
  // Keeps the header and records 1 to 3, which ends exactly on a step boundary. The shortened
  // journal is consistent in itself, so the loss shows only against the tape, where check 2 lacks
  // its tender, and against the next day's header.
  testing::WriteFileBytes(JournalFile(0), whole.substr(0, 4 * kJournalRecordSize));
  testing::RunResult r = site.Run({"--verify", "tapes/a122226.TAP", "tapes/a122326.TAP"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "velpreport: a122226.TAP: record 4: check 2 has no tender record in a122226.JNL and "
            "is not journaled as left unfinished\n"
            "velpreport: a122326.JNL: header: link broken: it follows record 5 of a122226.JNL, "
            "which ends at record 3: records 4 to 5 were cut from its end\n");
  // The full journal goes back first so that the sign-on becomes record 6. It extends the chain
  // correctly, yet day 1's header was written when record 5 was the last.
  testing::WriteFileBytes(JournalFile(0), whole);
  Append(0, {JournalEntry(K::kSignOn).Operator(3)});
  r = site.Run({"--verify", "tapes/a122326.TAP"});  // the journal before found by its name
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "velpreport: a122326.JNL: header: link broken: it follows record 5 of a122226.JNL, "
            "but a122226.JNL holds record 6 after it\n");
}

TEST_F(ReportJournalTest, TheTapeAndItsJournalAgree) {
  MakeRun();
  // Day 3's tape gains a check 3 that no tender record names.
  site.WriteTape(
      TapeName(2),
      {Opening(" 100"), MakeTapeLine({.check = 1}), MakeTapeLine({.check = 1}),
       MakeTapeLine({.op = 7, .check = 2, .table = 12}), MakeTapeLine({.check = 3}), Unused()});
  testing::RunResult r = site.Run({"--verify", "tapes/a122426.TAP"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "velpreport: a122426.TAP: record 5: check 3 has no tender record in a122426.JNL and "
            "is not journaled as left unfinished\n");
  // Journaled as left unfinished, it holds.
  Append(2, {JournalEntry(K::kUnfinished).Check(3).Amount(371)});
  r = site.Run({"--verify", "tapes/a122426.TAP"});
  EXPECT_EQ(r.status, 0) << r.err;
  // On the current tape, the sale in progress (stat.dat's check number) has no tender yet.
  fs::remove(JournalFile(2));
  MakeDay(2);
  site.WriteTape(
      TapeName(2),
      {Opening(" 100"), MakeTapeLine({.check = 1}), MakeTapeLine({.check = 1}),
       MakeTapeLine({.op = 7, .check = 2, .table = 12}), MakeTapeLine({.check = 3}), Unused()});
  testing::WriteStatus(site.Path("stat.dat"), TapeName(2), 5, 3);
  r = site.Run({"--verify", "tapes/a122426.TAP"});
  EXPECT_EQ(r.status, 0) << r.err;
  // A payment journaled without its lines on the tape.
  site.WriteTape(TapeName(2), {Opening(" 100"), MakeTapeLine({.check = 1}),
                               MakeTapeLine({.check = 1}), Unused()});
  // The opposite direction: the journal still holds the payment of check 2 as record 4, but the
  // tape now ends after check 1.
  r = site.Run({"--verify", "tapes/a122426.TAP"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "velpreport: a122426.JNL: record 4: the payment of check 2 has no lines on "
            "a122426.TAP\n");
}

TEST_F(ReportJournalTest, TapesFromBeforeJournals) {
  MakeDay(0, false);
  MakeDay(1, false);
  MakeDay(2);  // the first journal of the site: after a tape without one
  testing::RunResult r = site.Run({"--verify", "tapes"});
  // Tapes without a journal are accepted as long as no earlier tape in the run has one. After a
  // tape that has one, the same gap is an error.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "a122226.TAP: no journal (a tape from before journals)\n"
            "a122326.TAP: no journal (a tape from before journals)\n" +
                Held(2, ""));
  r = site.Run({"--journal", "tapes/a122326.TAP"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a122326.TAP: no journal\n");
}

TEST_F(ReportJournalTest, TheJournalAsText) {
  // Day 0 is needed only so that day 1's header has a journal to follow, which the listing's first
  // line names.
  MakeDay(0);
  MakeDay(1);
  // These become records 6 to 8. The void's 1113 is the sum of its lines, 742 and 371, and its
  // quantity of 2 counts those lines. Byte 0x88 is ê in the DOS code page, and the listing is
  // expected to print it as UTF-8.
  Append(
      1,
      {JournalEntry(K::kVoid).Operator(3).Check(3).Amount(1113).Quantity(2),
       JournalEntry(K::kVoidLine).Operator(3).Check(3).Quantity(2).Amount(742).Text("Pint Lager"),
       JournalEntry(K::kVoidLine).Operator(3).Check(3).Quantity(1).Amount(371).Text("Cr\x88pes")});
  // Records 9 to 12 cover the sparse columns: a kick without a check leaves that column blank, and
  // an entry with no operator set lists as op 0. In the operator change, Detail combines the
  // action with a flag for what changed, printed as "change password", and the quantities appear
  // as levels.
  Append(1, {JournalEntry(K::kDrawerKick).Operator(5).Reason(DrawerReason::kNoSale),
             JournalEntry(K::kCashOut).Operator(1).Amount(2000).Text("float to the safe"),
             JournalEntry(K::kQuantityChange)
                 .Operator(3)
                 .Check(4)
                 .Table(7)
                 .Quantity(1)
                 .NewQuantity(3)
                 .Amount(371)
                 .NewAmount(1113)
                 .Text("Pint Lager"),
             JournalEntry(K::kOperatorChange)
                 .Subject(9)
                 .Detail(static_cast<uint16_t>(OperatorAction::kChange) | kChangedPassword)
                 .Quantity(2)
                 .NewQuantity(2)
                 .Text("DAN")});
  const testing::RunResult r = site.Run({"--journal", "tapes/a122326.TAP"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "a122326.JNL: the journal of a122326.TAP, begun 12-23-2026 17:00:00 at BAR1, after "
            "a122226.JNL (its record 5)\n"
            "     1 12-23-2026 17:00:00 BAR1     op  3 tape_opened                          cash "
            "100.00 tape a122326.TAP\n"
            "     2 12-23-2026 19:45:03 BAR1     op  3 cash_sale       check     1          due "
            "7.42 tender CASH\n"
            "     3 12-23-2026 19:45:03 BAR1     op  3 drawer          check     1          "
            "reason sale\n"
            "     4 12-23-2026 19:45:03 BAR1     op  7 tab_payment     check     2 table 12 due "
            "3.71 paid 5.00 tip 0.50 change 0.79 tender VISA\n"
            "     5 12-23-2026 19:45:03 BAR1     op  7 drawer          check     2          "
            "reason payment\n"
            "     6 12-23-2026 19:45:03 BAR1     op  3 void            check     3          sum "
            "11.13 lines 2\n"
            "     7 12-23-2026 19:45:03 BAR1     op  3 void_line       check     3          "
            "amount 7.42 qty 2 item Pint Lager\n"
            "     8 12-23-2026 19:45:03 BAR1     op  3 void_line       check     3          "
            "amount 3.71 qty 1 item Crêpes\n"
            "     9 12-23-2026 19:45:03 BAR1     op  5 drawer                               "
            "reason no_sale\n"
            "    10 12-23-2026 19:45:03 BAR1     op  1 cash_out                             "
            "amount 20.00 reason float to the safe\n"
            "    11 12-23-2026 19:45:03 BAR1     op  3 quantity_change check     4 table  7 "
            "amount 3.71 new_amount 11.13 qty 1 new_qty 3 item Pint Lager\n"
            "    12 12-23-2026 19:45:03 BAR1     op  0 operator                             "
            "operator 9 change password level 2 new_level 2 name DAN\n");

  // A journal that does not hold is listed as it is, and says so.
  std::string bytes = testing::ReadFileBytes(JournalFile(1));
  // 742 is 0x02E6, stored low byte first. Overwriting the low byte with 1 gives 0x0201, which is
  // 513.
  bytes[2 * kJournalRecordSize + JournalRecord::kAmount.offset] = 1;  // 742 cents become 513
  testing::WriteFileBytes(JournalFile(1), bytes);
  const testing::RunResult damaged = site.Run({"--journal", "tapes/a122326.TAP"});
  EXPECT_EQ(damaged.status, 1);
  // The altered amount must still be listed, with the warning in the output as well as on stderr
  // and a status of 1.
  EXPECT_NE(damaged.out.find(" due 5.13 tender CASH\n"), std::string::npos) << damaged.out;
  EXPECT_NE(damaged.out.find("NOT AS WRITTEN: a122326.JNL: record 2: edited"), std::string::npos)
      << damaged.out;
  EXPECT_EQ(damaged.err.rfind("velpreport: a122326.JNL: record 2: edited", 0), 0u) << damaged.err;
}

TEST_F(ReportJournalTest, UnusableJournalOptions) {
  // The tapes exist and are whole, so a refusal can only come from the options.
  MakeRun();
  const std::string usage =
      "velpreport: usage: velpreport --verify [--anchor SEQ:HEX]... | --journal [--from MMDDYY] "
      "[--to MMDDYY] TAPE...\n";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  } rows[] = {
      {"both",
       {"--verify", "--journal", "tapes"},
       "velpreport: --verify and --journal: choose one\n"},
      {"with CSV", {"--verify", "--csv", "tapes"}, "velpreport: --verify and --csv: choose one\n"},
      {"with a printer",
       {"--journal", "--print", "LPT1", "tapes"},
       "velpreport: --journal and --print: choose one\n"},
      {"an anchor alone",
       {"--anchor", "5:0123456789abcdef", "tapes"},
       "velpreport: --anchor goes with --verify\n"},
      {"an anchor too short",
       {"--verify", "--anchor", "5:0123", "tapes"},
       "velpreport: --anchor needs SEQ:HEX, the sequence number and at least 16 hex digits of "
       "its chain value as the Z-out prints them (57:0123456789abcdef)\n"},
      {"an anchor without a number",
       {"--verify", "--anchor", ":0123456789abcdef", "tapes"},
       "velpreport: --anchor needs SEQ:HEX, the sequence number and at least 16 hex digits of "
       "its chain value as the Z-out prints them (57:0123456789abcdef)\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const testing::RunResult r = site.Run(row.args);
    // Status 2 marks a command line that cannot be used, as distinct from 1 for a journal that
    // does not hold. Nothing may reach stdout, so the options are refused before any report is
    // printed.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, row.err + usage);
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace velp::report_test
