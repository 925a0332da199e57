// The register tape's owner on a tape of its own: the open that takes the count from the tape
// and makes what lies past its lines unused, the append over the record buffer, the drop
// stopped at every one of its steps, the check number taken up after a restart, and a new tape.
#include "shared/records/register_tape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/io/recordfile.h"
#include "shared/records/journal.h"
#include "shared/records/journal_check.h"
#include "shared/records/status_file.h"
#include "shared/records/tape.h"
#include "tests/temp_site_fixture.h"
#include "tests/test_util.h"

namespace velp {
namespace {

using R = CheckLineRecord;
using namespace velp::testing;

constexpr char kTapePath[] = "C:\\";
constexpr char kTapeName[] = "a122326.TAP";

R Line(const std::string& description, int check = 1) {
  R line = R::Initial();
  line.SetText(R::kLineClass, "B");
  line.SetText(R::kDescription, description);
  line.SetInt(R::kCheckNumber, check);
  return line;
}

// Thrown by a step that stops the owner before one of its operations, as a kill would.
struct Stopped {};

class RegisterTapeTest : public TempSiteFixture {
 protected:
  // The tape holds `lines` after its opening record; stat.dat counts `count` and names check
  // `check`.
  void MakeSite(const std::vector<R>& lines, long count, int check = 1) {
    InitialiseTape(kTapeName);
    RecordFile tape = OpenTape(kTapeName);
    for (size_t i = 0; i < lines.size(); ++i) tape.Write(static_cast<long>(i) + 2, lines[i].span());
    tape.Close();
    WriteSiteStatus(kTapeName, count, check);
  }
  long StatCount() { return ReadStatus().Int(StatusRecord::kRecordCount); }
  int StatCheck() { return ReadStatus().Int(StatusRecord::kCheckNumber); }
  R TapeRecord(long r) { return RecordAt<R>(ReadFileBytes(dir_ + "/" + kTapeName), r); }
  // The first record after `end` that is not the unused record, or 0 when there is none.
  long LineAfter(long end) {
    const std::string bytes = ReadFileBytes(dir_ + "/" + kTapeName);
    for (long r = end + 1; r <= static_cast<long>(bytes.size() / R::kSize); ++r) {
      if (!(RecordAt<R>(bytes, r) == R::Initial())) return r;
    }
    return 0;
  }

  const std::string tape_path_ = kTapePath;
};

// The open takes the count from where the tape's lines end; a count naming no record of the
// tape is left for start-up to refuse.
TEST_F(RegisterTapeTest, OpenTakesTheCountFromTheTape) {
  struct Row {
    const char* name;
    long lines, count, after;
  } rows[] = {
      {"count and lines agree", 2, 3, 3},  {"a count a power cut kept from disk", 3, 2, 4},
      {"a count past the lines", 1, 4, 2}, {"a count past the tape", 1, 600, 600},
      {"a count of 0", 1, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakeSite(std::vector<R>(static_cast<size_t>(row.lines), Line("Beer")), row.count);
    RegisterTape tape(tape_path_, {});
    tape.LoadStatus();
    ASSERT_TRUE(tape.Open());
    EXPECT_TRUE(tape.is_open());
    EXPECT_EQ(StatCount(), row.after);
  }
}

TEST_F(RegisterTapeTest, ATapeAnotherStationHoldsIsNotOpened) {
  MakeSite({}, 1);
  RecordFile other = OpenTape(kTapeName);
  RegisterTape tape(tape_path_, {});
  tape.LoadStatus();
  EXPECT_FALSE(tape.Open());
  EXPECT_FALSE(tape.is_open());
  other.Close();
  EXPECT_TRUE(tape.Open());
}

TEST_F(RegisterTapeTest, StatusThatDoesNotFitItsTapeIsNamed) {
  struct Row {
    long count;
    int check;
    int error;  // 0: fits
  } rows[] = {{1, 1, 0},
              {500, kLastCheckNumber, 0},
              {0, 1, kErrBadRecordNumber},
              {501, 1, kErrBadRecordNumber},
              {1, 0, kErrOverflow},
              {1, 32767, kErrOverflow}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.count) + "/" + std::to_string(row.check));
    MakeSite({}, row.count, row.check);
    RegisterTape tape(tape_path_, {});
    const std::optional<Error> e = tape.LoadStatus();
    EXPECT_EQ(e ? static_cast<int>(e->number()) : 0, row.error);
    if (e) {
      EXPECT_NE(std::string(e->what()).find("stat.dat"), std::string::npos);
    }
    EXPECT_EQ(tape.name(), kTapeName);
    EXPECT_EQ(tape.check_number(), row.check);
  }
}

// A line is filled over the record last written or read, takes the check number, and is on the
// tape before the count names it.
TEST_F(RegisterTapeTest, AppendFillsTheRecordBufferAndMovesTheCount) {
  MakeSite({Line("Beer")}, 2, 5);
  RegisterTape tape(tape_path_, {});
  tape.LoadStatus();
  ASSERT_TRUE(tape.Open());
  tape.Read(2);
  EXPECT_EQ(tape.Append([](R& line) { line.SetText(R::kDescription, "Wine"); }), 3);
  R wine = Line("Wine", 5);
  EXPECT_EQ(RecordBytes(TapeRecord(3)), RecordBytes(wine)) << "the class is the beer's";
  EXPECT_EQ(RecordBytes(tape.record()), RecordBytes(wine));
  EXPECT_EQ(tape.Count(), 3);
  R cash = Line("Cash Out Drawer");
  EXPECT_EQ(tape.Append(cash), 4);
  cash.SetInt(R::kCheckNumber, 5);
  EXPECT_EQ(RecordBytes(TapeRecord(4)), RecordBytes(cash));
  MarkCancelled(tape.record());
  tape.Rewrite(4);
  EXPECT_TRUE(IsCancelled(TapeRecord(4)));
  std::vector<std::string> scanned;
  tape.Scan(2, 3, [&](const R& line) { scanned.push_back(line.Text(R::kDescription)); });
  EXPECT_EQ(scanned, (std::vector<std::string>{Line("Beer").Text(R::kDescription),
                                               wine.Text(R::kDescription)}));
  EXPECT_TRUE(IsCancelled(tape.record())) << "a scan leaves the record buffer alone";
}

// A drop stopped before any one of its file steps, the tape opened again and the next sale
// appended, then opened once more as the next start does: the drop is done whole or not at
// all, once stat.dat's count moved back it stays back, every record up to the count is a line,
// no dropped line comes back behind the next sale, and past the count there are only unused
// records.
TEST_F(RegisterTapeTest, ADropStoppedAtAnyStepIsWholeOrNotDone) {
  const std::vector<R> lines = {Line("Beer"), Line("Wine"), Line("Nachos"), Line("Water")};
  const std::vector<std::string> dropped = {Line("Wine").Text(R::kDescription),
                                            Line("Nachos").Text(R::kDescription),
                                            Line("Water").Text(R::kDescription)};
  for (int stop = 1;; ++stop) {
    SCOPED_TRACE(stop);
    MakeSite(lines, 5);
    int steps = 0;
    RegisterTape tape(tape_path_, [&](const std::function<void()>& op) {
      if (++steps == stop) throw Stopped{};
      op();
    });
    bool stopped = false;
    try {
      tape.LoadStatus();
      ASSERT_TRUE(tape.Open());
      EXPECT_EQ(tape.DropLast(3), 2);
    } catch (const Stopped&) {
      stopped = true;
    }
    tape.Close();
    const long counted = StatCount();
    long count = 0;
    {
      RegisterTape again(tape_path_, {});
      again.LoadStatus();
      ASSERT_TRUE(again.Open());
      count = again.Count();
      EXPECT_TRUE(count == 5 || count == 2) << "count " << count;
      if (counted == 2) {
        EXPECT_EQ(count, 2) << "a count moved back stays back";
      }
      EXPECT_EQ(again.Append(Line("Soda")), count + 1) << "the next sale";
    }
    RegisterTape next_start(tape_path_, {});
    next_start.LoadStatus();
    ASSERT_TRUE(next_start.Open());
    EXPECT_EQ(next_start.Count(), count + 1) << "the tape's lines end at the next sale";
    const bool done = count == 2;
    for (long r = 2; r <= count + 1; ++r) {
      const R line = TapeRecord(r);
      EXPECT_FALSE(line == R::Initial()) << r;
      const bool was_dropped =
          std::find(dropped.begin(), dropped.end(), line.Text(R::kDescription)) != dropped.end();
      EXPECT_FALSE(done && was_dropped) << "record " << r << " is a dropped line";
    }
    EXPECT_EQ(LineAfter(count + 1), 0) << "a record past the count is not unused";
    if (!stopped) {
      EXPECT_EQ(count, 2);
      break;
    }
  }
}

// The open makes every record past the tape's line end unused before anything is appended, in
// one write, and writes nothing to a tape that holds none.
TEST_F(RegisterTapeTest, OpenMakesRecordsPastTheLineEndUnused) {
  const R unused = R::Initial();
  struct Row {
    const char* name;
    std::vector<R> lines;  // records 2 on
    bool last;             // a line in the tape's last record too
    long count;
    long end;  // stat.dat's count after the open
  } rows[] = {
      {"nothing past the lines", {Line("Beer"), Line("Wine")}, false, 3, 3},
      {"a line past the first unused record", {Line("Beer"), unused, Line("Wine")}, false, 2, 2},
      {"lines apart past the end, the last record one",
       {Line("Beer"), unused, Line("Wine"), unused, Line("Soda")},
       true,
       2,
       2},
      {"no lines, lines past the end", {unused, Line("Wine")}, true, 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakeSite(row.lines, row.count);
    const std::string file = dir_ + "/" + kTapeName;
    if (row.last) {
      RecordFile f = OpenTape(kTapeName);
      f.Write(kTapeRecords, Line("Tail").span());
    }
    const bool past_end = row.last || row.end < static_cast<long>(row.lines.size()) + 1;
    const auto long_ago = std::filesystem::last_write_time(file) - std::chrono::hours(48);
    std::filesystem::last_write_time(file, long_ago);
    const std::string before = ReadFileBytes(file);
    RegisterTape tape(tape_path_, {});
    tape.LoadStatus();
    ASSERT_TRUE(tape.Open());
    EXPECT_EQ(StatCount(), row.end);
    for (long r = 2; r <= row.end; ++r) EXPECT_FALSE(TapeRecord(r) == unused) << r;
    EXPECT_EQ(LineAfter(row.end), 0) << "a record past the count is not unused";
    if (!past_end) {
      EXPECT_EQ(ReadFileBytes(file), before);
      EXPECT_EQ(std::filesystem::last_write_time(file), long_ago) << "the tape was written";
    }
    EXPECT_EQ(tape.Append(Line("Water")), row.end + 1);
  }
}

TEST_F(RegisterTapeTest, DropNeverPassesTheOpeningRecord) {
  MakeSite({Line("Beer")}, 2);
  RegisterTape tape(tape_path_, {});
  tape.LoadStatus();
  ASSERT_TRUE(tape.Open());
  EXPECT_EQ(tape.DropLast(5), 1);
  EXPECT_EQ(StatCount(), 1);
  EXPECT_TRUE(TapeRecord(2) == R::Initial());
  EXPECT_EQ(tape.DropLast(1), 1);
}

// After a restart the check number moves on when the tape's last lines carrying it are a sale,
// and that sale is handed back: its number, its records and the sum of the lines not cancelled.
TEST_F(RegisterTapeTest, TakeUpCheckNumberMovesOnFromASaleLeftUnfinished) {
  const auto is_sale = [](const R& line) { return line.Text(R::kLineClass) != "C"; };
  const auto priced = [](const std::string& description, int check, float amount) {
    R line = Line(description, check);
    line.SetDecimal(R::kAmount, amount);
    return line;
  };
  R cash = priced("Cash Out Drawer", 4, -20);
  cash.SetText(R::kLineClass, "C");
  R cancelled = priced("Nuts", 4, 9);
  MarkCancelled(cancelled);
  struct Row {
    const char* name;
    std::vector<R> lines;
    int check;
    std::optional<UnfinishedCheck> found;
  } rows[] = {
      {"no lines", {}, 4, std::nullopt},
      {"the last sale was closed", {priced("Beer", 3, 3.18)}, 4, std::nullopt},
      {"a sale left unfinished",
       {priced("Beer", 3, 3.18), priced("Wine", 4, 4.452), cancelled, priced("Chips", 4, 2.279)},
       5,
       UnfinishedCheck{
           .check_number = 4, .first_record = 3, .last_record = 5, .lines = 3, .amount = 6.731}},
      {"a cash out alone", {priced("Beer", 3, 3.18), cash}, 4, std::nullopt},
      {"a sale before a cash out",
       {priced("Beer", 4, 1.59), cash},
       5,
       UnfinishedCheck{
           .check_number = 4, .first_record = 2, .last_record = 2, .lines = 1, .amount = 1.59}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakeSite(row.lines, static_cast<long>(row.lines.size()) + 1, 4);
    RegisterTape tape(tape_path_, {});
    tape.LoadStatus();
    ASSERT_TRUE(tape.Open());
    const std::optional<UnfinishedCheck> found = tape.TakeUpCheckNumber(is_sale);
    EXPECT_EQ(tape.check_number(), row.check);
    EXPECT_EQ(StatCheck(), row.check);
    ASSERT_EQ(found.has_value(), row.found.has_value());
    if (!found) continue;
    EXPECT_EQ(found->check_number, row.found->check_number);
    EXPECT_EQ(found->first_record, row.found->first_record);
    EXPECT_EQ(found->last_record, row.found->last_record);
    EXPECT_EQ(found->lines, row.found->lines);
    EXPECT_NEAR(found->amount, row.found->amount, 1e-9);
  }
}

// A new tape is on disk before stat.dat names it; the tape in use is let go.
TEST_F(RegisterTapeTest, StartNewMakesTheTapeThenNamesIt) {
  MakeSite({Line("Beer")}, 2, 9);
  RegisterTape tape(tape_path_, {});
  tape.LoadStatus();
  ASSERT_TRUE(tape.Open());
  R opening = R::Initial();
  opening.SetText(R::kLineClass, "P");
  opening.SetText(R::kLineCode, "98");
  bool made = false;
  tape.StartNew("b122326.TAP", opening, [&] {
    made = true;
    EXPECT_FALSE(HoldsOpen(dir_ + "/" + kTapeName)) << "the old tape was let go first";
    EXPECT_EQ(ReadFileBytes(dir_ + "/b122326.TAP").size(), kTapeRecords * R::kSize);
    EXPECT_EQ(ReadStatus().Text(StatusRecord::kTapeName), kTapeName) << "not named yet";
  });
  EXPECT_TRUE(made);
  EXPECT_EQ(RecordBytes(ReadStatus()), RecordBytes(NewTapeStatus("b122326.TAP")));
  EXPECT_EQ(tape.name(), "b122326.TAP");
  EXPECT_EQ(tape.path(), "C:\\b122326.TAP");
  EXPECT_EQ(tape.check_number(), 1);
  EXPECT_TRUE(HoldsOpen(dir_ + "/b122326.TAP"));
  EXPECT_TRUE(IsTapeOpening(RecordAt<R>(ReadFileBytes(dir_ + "/b122326.TAP"), 1)));
  EXPECT_EQ(tape.Append(Line("Water")), 2);
}

// The journal decides what a restart does with a check found at the tape's end: one whose
// tender the journal holds was closed (the stop came before its number moved on) and only moves
// on; one journaled as unfinished before is not journaled again; any other is journaled as left
// unfinished, with the sum of its lines, before its number moves on.
TEST_F(RegisterTapeTest, TakeUpCheckNumberJournalsACheckLeftUnfinishedOnce) {
  R wine = Line("Wine", 4);
  wine.SetDecimal(R::kAmount, 4.45f);
  R chips = Line("Chips", 4);
  chips.SetDecimal(R::kAmount, 2.28f);
  struct Row {
    const char* name;
    std::vector<JournalEntry> journaled;
    bool unfinished;
  } rows[] = {
      {"nothing journaled of it", {}, true},
      {"its tender journaled", {JournalEntry(JournalKind::kCashSaleTender).Check(4)}, false},
      {"a check of the same number on a tab paid",
       {JournalEntry(JournalKind::kTabPayment).Check(4)},
       false},
      {"journaled unfinished before",
       {JournalEntry(JournalKind::kUnfinished).Check(4).Amount(673)},
       false},
      {"another check's tender", {JournalEntry(JournalKind::kCashSaleTender).Check(3)}, true},
  };
  const LocalTime now{.year = 2026, .month = 12, .day = 23, .hour = 20};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakeSite({wine, chips}, 3, 4);
    std::filesystem::remove(dir_ + "/a122326.JNL");
    std::optional<Journal> journal = std::move(Journal::Create(kTapeName, "", "BAR1", now).journal);
    if (!row.journaled.empty()) journal->Append(JournalStep(row.journaled, "BAR1", now));
    const size_t before = ReadJournal(dir_ + "/a122326.JNL").records.size();
    const std::string station = "BAR2";
    const FixedClock clock(now);
    RegisterTape tape(tape_path_, {}, station, clock);
    tape.LoadStatus();
    ASSERT_TRUE(tape.Open());
    const std::optional<UnfinishedCheck> found =
        tape.TakeUpCheckNumber([](const R&) { return true; });
    EXPECT_EQ(StatCheck(), 5) << "moved on either way";
    EXPECT_EQ(found.has_value(), row.unfinished);
    const JournalContents after = ReadJournal(dir_ + "/a122326.JNL");
    ASSERT_EQ(after.records.size(), before + (row.unfinished ? 1 : 0));
    if (!row.unfinished) continue;
    const JournalRecord& r = after.records.back();
    EXPECT_EQ(r.Kind(), JournalKind::kUnfinished);
    EXPECT_EQ(r.Signed(JournalRecord::kCheck), 4);
    EXPECT_EQ(r.Signed(JournalRecord::kAmount), 673);
    EXPECT_EQ(r.Text(JournalRecord::kStation).substr(0, 5), "BAR2 ");
    EXPECT_EQ(r.Text(JournalRecord::kTime), "20261223200000");
  }
}

// A new tape gets its journal, linked to the journal of the tape in use and opened with the
// records it is given; the journal before stays held until stat.dat names the new tape.
TEST_F(RegisterTapeTest, StartNewMakesTheJournalOfTheNewTapeLinkedToTheOneBefore) {
  MakeSite({Line("Beer")}, 2, 9);
  const LocalTime now{.year = 2026, .month = 12, .day = 23, .hour = 21};
  Journal::Create(kTapeName, "", "BAR1", now)
      .journal.Append(JournalStep({JournalEntry(JournalKind::kSignOn).Operator(3)}, "BAR1", now));
  const std::string station = "BAR1";
  const FixedClock clock(now);
  RegisterTape tape(tape_path_, {}, station, clock);
  tape.LoadStatus();
  ASSERT_TRUE(tape.Open());
  EXPECT_TRUE(tape.has_journal());
  const JournalEntry opened =
      JournalEntry(JournalKind::kTapeOpened).Amount(5000).Text("b122326.TAP");
  tape.StartNew(
      "b122326.TAP", R::Initial(),
      [&] { EXPECT_TRUE(HoldsOpen(dir_ + "/a122326.JNL")) << "the journal before is held"; },
      std::span<const JournalEntry>(&opened, 1));
  EXPECT_FALSE(HoldsOpen(dir_ + "/a122326.JNL")) << "let go once stat.dat names the new tape";
  EXPECT_TRUE(tape.has_journal());
  const JournalContents before = ReadJournal(dir_ + "/a122326.JNL");
  const JournalContents made = ReadJournal(dir_ + "/b122326.JNL");
  EXPECT_EQ(PreviousJournalName(made), "a122326.JNL");
  EXPECT_TRUE(CheckLink(made, &before).ok()) << CheckLink(made, &before).message;
  ASSERT_EQ(made.records.size(), 1u);
  EXPECT_EQ(made.records[0].Kind(), JournalKind::kTapeOpened);
  EXPECT_EQ(made.records[0].Signed(JournalRecord::kAmount), 5000);
  tape.AppendJournal({JournalEntry(JournalKind::kDrawerKick).Reason(DrawerReason::kNoSale)});
  EXPECT_EQ(ReadJournal(dir_ + "/b122326.JNL").records.size(), 2u) << "appends go to the new one";
  EXPECT_EQ(ReadJournal(dir_ + "/a122326.JNL").records.size(), 1u);
}

}  // namespace
}  // namespace velp
