// velpsync run as a site runs it, against both engines: a SQLite file and a PostgreSQL server
// the tests start themselves. One table of cases runs on each: what a push loads, a second
// push, the lines of an open sale, a final record that changed, the database stopped and
// started again, two sites at once, a second directory claiming a station, status and
// migrate; then the database layer itself, and a push killed at every write of it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <map>

#include "shared/base/sha256.h"
#include "shared/db/schema.h"
#include "shared/db/url.h"
#include "tests/sync_site.h"

namespace velp::sync_test {
namespace {

namespace fs = std::filesystem;

// The buffer is zeroed and one byte longer than the length passed on, so the name ends in a zero
// byte even if gethostname cuts it without writing one.
std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

// The form in which velpsync's messages name the database. std::get throws if the URL does not
// parse, which fails the test at once.
std::string ShownOf(const std::string& url) {
  return std::get<db::Url>(db::ParseUrl(url, "/")).shown;
}

// The lines of `text` that contain `part`.
int LinesWith(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = 0; at < text.size();) {
    // At the last line find gives npos, and the minimum turns that into the end of the text, so a
    // line without a newline counts as well. A line holding the part twice counts once.
    const size_t end = std::min(text.find('\n', at), text.size());
    if (text.substr(at, end - at).find(part) != std::string::npos) ++n;
    at = end + 1;
  }
  return n;
}

// Takes the first column of the first row, so it serves for reading a single id or amount as well
// as for counts.
int64_t CountOf(db::Database& db, const std::string& sql, const std::vector<db::Value>& p = {}) {
  return db.Run(sql, p).at(0).Int(0);
}

// A station pushed once into a fresh database of `e`.
struct Pushed {
  // The station directory is declared before the URL and so exists first. The check is an EXPECT
  // because gtest's ASSERT macros cannot be used in a constructor; after a failed push the case
  // therefore goes on and reports its own failures too.
  explicit Pushed(Engine& e) : url(e.NewDatabase()) {
    WriteDay(station);
    first = RunSync(e, station.dir(), {"push", "--db", url});
    EXPECT_EQ(first.status, 0) << first.err;
  }
  StationDir station{"TEST BAR", "TILL 1"};
  std::string url;
  testing::RunResult first;
};

// The dump of a fresh database of `e` after one push of each of `stations`, one after another.
std::string ReferenceDump(Engine& e, const std::vector<const StationDir*>& stations) {
  // The yardstick for the cases below: a database reached through several pushes, a restart or a
  // kill must dump the same text as one loaded in a single go. This works only as long as Dump
  // gives the same text for equal contents loaded at different moments.
  const std::string url = e.NewDatabase();
  for (const StationDir* s : stations) {
    const testing::RunResult r = RunSync(e, s->dir(), {"push", "--db", url});
    EXPECT_EQ(r.status, 0) << r.err;
  }
  return Dump(*e.Connect(url));
}

// Reads everything a first push loaded back through SQL and holds it against the files: raw bytes
// against the bytes of the file, decoded columns against the values the day was written with.
// Other cases rely on the counts established here.
void LoadsEveryFinalRecordAndTheOpenTabs(Engine& e) {
  Pushed p(e);
  // The 11 tape records are 7 of the closed tape and 4 of the current one, and the 8 journal
  // records are 4 of each journal. The two waiting lines belong to check 6, still being rung.
  EXPECT_EQ(p.first.out,
            "TEST BAR, station TILL 1: 11 records of 2 tapes and 8 records of 2 journals sent to " +
                ShownOf(p.url) + "; 2 open tabs; 2 lines of the sale being rung wait\n");
  EXPECT_EQ(p.first.err, "");
  std::unique_ptr<db::Database> db = e.Connect(p.url);
  const db::Rows tapes =
      db->Run("SELECT name, business_date, records, complete FROM tapes ORDER BY name");
  // ASSERT, not EXPECT, because the rows are indexed below and a short result would be read past
  // its end.
  ASSERT_EQ(tapes.size(), 2u);
  EXPECT_EQ(tapes[0].Text(0), "a122226.TAP");
  EXPECT_EQ(tapes[0].Text(1), "2026-12-22");
  EXPECT_EQ(tapes[0].Int(2), 7);  // the opening and six lines
  EXPECT_EQ(tapes[0].Int(3), 1);
  EXPECT_EQ(tapes[1].Int(2), 4);  // the opening, checks 4 and 5; check 6 is being rung
  EXPECT_EQ(tapes[1].Int(3), 0);

  const std::string file = testing::ReadFileBytes(p.station.Path("tapes/a122226.TAP"));
  const db::Rows records = db->Run(
      "SELECT r.record, r.time_stamp, r.operator_number, r.line_class, r.quantity, "
      "r.price_cents, r.tax_cents, r.amount_cents, r.description, r.check_number, "
      "r.table_number, r.line_code, r.raw FROM tape_records r JOIN tapes t ON t.id = r.tape_id "
      "WHERE t.name = $1 ORDER BY r.record",
      {std::string("a122226.TAP")});
  ASSERT_EQ(records.size(), 7u);
  // Records are numbered from 1 and a tape has no header, so record n starts at (n - 1) times the
  // record size: with 108 bytes, record 3 starts at byte 216.
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].Int(0), static_cast<int64_t>(i + 1));
    EXPECT_EQ(records[i].Raw(12), file.substr(i * CheckLineRecord::kSize, CheckLineRecord::kSize))
        << "record " << i + 1;
  }
  const db::Row& opening = records[0];
  EXPECT_EQ(opening.Text(3), "P");
  EXPECT_EQ(opening.Int(7), 15000);
  EXPECT_TRUE(opening.IsNull(9)) << "a blank check number";
  EXPECT_EQ(opening.Text(11), "98");
  // Record 3, the one AChangedFinalRecordIsRefusedAndReported alters later. Money is kept as whole
  // cents, so the tape's 2.12 is 212 here, and the time is given a colon.
  const db::Row& cola = records[2];
  EXPECT_EQ(cola.Text(1), "19:30");
  EXPECT_EQ(cola.Int(2), 3);
  EXPECT_EQ(cola.Text(3), "B");
  EXPECT_EQ(cola.Int(4), 1);
  EXPECT_EQ(cola.Int(5), 350);
  EXPECT_EQ(cola.Int(6), 21);
  EXPECT_EQ(cola.Int(7), 212);
  EXPECT_EQ(cola.Text(8), "Cola");
  EXPECT_EQ(cola.Int(9), 1);
  EXPECT_TRUE(cola.IsNull(10)) << "a direct sale has no table";
  EXPECT_EQ(cola.Text(11), "00");

  const db::Rows tabs = db->Run(
      "SELECT directory, table_number, lines, quantity, amount_cents, operator_number "
      "FROM open_tabs ORDER BY table_number");
  // The query orders by table number, which fixes the places: table 3 with 12.72 first, then table
  // 7 with 4.24.
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(tabs[0].Text(0), "c:\\PROD\\");
  EXPECT_EQ(tabs[0].Int(1), 3);
  EXPECT_EQ(tabs[0].Int(2), 2);
  EXPECT_EQ(tabs[0].Int(4), 1272);
  EXPECT_EQ(tabs[0].Int(5), 2);
  EXPECT_EQ(tabs[1].Int(1), 7);
  EXPECT_EQ(tabs[1].Int(4), 424);

  // Each journal with what its header says, every record beside its decoded fields.
  const db::Rows journals = db->Run(
      "SELECT name, tape_name, created, previous_journal, previous_sequence, previous_chain, "
      "header, records, complete, fault FROM journals ORDER BY name");
  ASSERT_EQ(journals.size(), 2u);
  const std::string first = testing::ReadFileBytes(p.station.JournalFile("a122226.TAP"));
  const std::string current = testing::ReadFileBytes(p.station.JournalFile("a122326.TAP"));
  EXPECT_EQ(journals[0].Text(0), "a122226.JNL");
  EXPECT_EQ(journals[0].Text(1), "a122226.TAP");
  EXPECT_EQ(journals[0].Text(2), "2026-12-23T17:00:00");
  EXPECT_TRUE(journals[0].IsNull(3)) << "the first of its chain";
  EXPECT_EQ(journals[0].Int(7), 4);
  EXPECT_EQ(journals[0].Int(8), 1) << "no longer the current tape's";
  EXPECT_EQ(journals[1].Text(3), "a122226.JNL");
  EXPECT_EQ(journals[1].Int(4), 4);
  // The header fills the first 256 bytes, so record 4 starts at 4 * 256 = 1024. Its chain value is
  // its last 32 bytes, from offset 224, thus from byte 1248 of the file.
  EXPECT_EQ(journals[1].Text(5),
            HexText(std::span(reinterpret_cast<const uint8_t*>(first.data()) + 4 * 256 + 224, 32)))
      << "the last chain value of the journal before";
  EXPECT_EQ(journals[1].Raw(6), current.substr(0, kJournalRecordSize));
  EXPECT_EQ(journals[1].Int(7), 4);
  EXPECT_EQ(journals[1].Int(8), 0) << "the current tape's";
  for (const db::Row& j : journals) EXPECT_TRUE(j.IsNull(9)) << "its chain holds";

  const db::Rows entries = db->Run(
      "SELECT r.sequence, r.kind, r.kind_name, r.detail, r.recorded_at, r.station, "
      "r.operator_number, r.check_number, r.table_number, r.step_id, r.part, r.parts, "
      "r.amount_cents, r.text, r.chain, r.raw FROM journal_records r "
      "JOIN journals j ON j.id = r.journal_id WHERE j.name = $1 ORDER BY r.sequence",
      {std::string("a122326.JNL")});
  ASSERT_EQ(entries.size(), 4u);
  // The header has slot 0 of the file, so a record's sequence is also its slot: entries[0] is
  // sequence 1 and its bytes start at one record size.
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string raw = current.substr((i + 1) * kJournalRecordSize, kJournalRecordSize);
    EXPECT_EQ(entries[i].Int(0), static_cast<int64_t>(i + 1));
    EXPECT_EQ(entries[i].Raw(15), raw) << "record " << i + 1;
    EXPECT_EQ(entries[i].Text(14),
              HexText(std::span(reinterpret_cast<const uint8_t*>(raw.data()) + 224, 32)));
  }
  // Sequence 3. Its 371 is an amount in cents, 3.71.
  const db::Row& tender = entries[2];
  EXPECT_EQ(tender.Int(1), 1);
  EXPECT_EQ(tender.Text(2), "cash_sale");
  EXPECT_EQ(tender.Text(4), "2026-12-23T19:30:00");
  EXPECT_EQ(tender.Text(5), "TILL 1");
  EXPECT_EQ(tender.Int(6), 3);
  EXPECT_EQ(tender.Int(7), 5);
  EXPECT_EQ(tender.Int(8), 0);
  EXPECT_EQ(tender.Int(9), 0x5eed0003);
  EXPECT_EQ(tender.Int(10), 1);
  EXPECT_EQ(tender.Int(11), 1);
  EXPECT_EQ(tender.Int(12), 371);
  EXPECT_EQ(tender.Text(13), "CASH");
  EXPECT_EQ(entries[3].Text(2), "drawer");
  EXPECT_EQ(entries[3].Int(3), 5) << "the drawer opened for no sale";
}

void ASecondPushAddsNothing(Engine& e) {
  Pushed p(e);
  // The whole dump is compared, not just the counts the push prints, so a row rewritten with other
  // contents would show as well.
  const std::string before = Dump(*e.Connect(p.url));
  const testing::RunResult again = RunSync(e, p.station.dir(), {"push", "--db", p.url});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find(": 0 records of 0 tapes and 0 records of 0 journals sent"),
            std::string::npos)
      << again.out;
  EXPECT_EQ(Dump(*e.Connect(p.url)), before);
}

void TheLinesOfAnOpenSaleAreNeverSent(Engine& e) {
  Pushed p(e);
  // The check number is a parameter, so one query serves for check 6 before and after it is closed
  // and for the check that follows it.
  const std::string checks = "SELECT count(*) FROM tape_records WHERE check_number = $1";
  EXPECT_EQ(CountOf(*e.Connect(p.url), checks, {int64_t{6}}), 0);
  // Makes the two lines of check 6 final and leaves one line of a new sale on the tape. The next
  // push must therefore send exactly two tape records and report one line waiting.
  CloseCheckSix(p.station);
  const testing::RunResult r = RunSync(e, p.station.dir(), {"push", "--db", p.url});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(": 2 records of 1 tape and 1 record of 1 journal sent"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("; 1 line of the sale being rung wait"), std::string::npos) << r.out;
  std::unique_ptr<db::Database> db = e.Connect(p.url);
  EXPECT_EQ(CountOf(*db, checks, {int64_t{6}}), 2);
  EXPECT_EQ(CountOf(*db, checks, {int64_t{7}}), 0);
  // The journal's new record, and only it, joined those loaded before.
  EXPECT_EQ(Dump(*db), ReferenceDump(e, {&p.station}));
}

// A record of the closed tape and one of its journal changed after they were loaded: both are
// refused at every push, and the current tape and its journal go on.
void AChangedFinalRecordIsRefusedAndReported(Engine& e) {
  Pushed p(e);
  // The opening is record 1 and is not in this list, so the second line here is record 3. It is
  // the one line that differs from the loaded tape: 9.99 in place of 2.12.
  std::vector<CheckLineRecord> lines = {SaleLine(1), SaleLine(1, "Cola", " 9.99"),
                                        SaleLine(2), SaleLine(2, "Crisps", " 1.06"),
                                        SaleLine(3), SaleLine(3)};
  p.station.WriteTape("a122226.TAP", lines);
  const std::string journal = p.station.JournalFile("a122226.TAP");
  std::string edited = testing::ReadFileBytes(journal);
  // 999 is 3 * 256 + 231, so the low byte becomes 231 and the next one 3. Two bytes are enough
  // because the old amount, 583, also fits in two and leaves the higher ones zero. The chain value
  // is not made anew, which is what the push reports as edited.
  edited[2 * kJournalRecordSize + JournalRecord::kAmount.offset] = static_cast<char>(999 % 256);
  edited[2 * kJournalRecordSize + JournalRecord::kAmount.offset + 1] = static_cast<char>(999 / 256);
  testing::WriteFileBytes(journal, edited);
  CloseCheckSix(p.station);
  const std::string at = "velpsync: site TEST BAR, station TILL 1, ";
  // The first round still sends what check 6 added to the current tape and journal; the second
  // finds nothing new. Both must give the same complaints, so a refusal is not forgotten once it
  // has been reported.
  for (int push = 1; push <= 2; ++push) {
    SCOPED_TRACE("push " + std::to_string(push) + " after the change");
    const testing::RunResult r = RunSync(e, p.station.dir(), {"push", "--db", p.url});
    EXPECT_EQ(r.status, 1);
    // Compared whole, so the order of the messages counts too. Just one journal record is left
    // without a chain: record 3 follows from the chain value stored in record 2, and the edit did
    // not touch that value.
    EXPECT_EQ(r.err,
              at +
                  "tape a122226.TAP, record 3 differs from the database's: amount \" 9.99   \" "
                  "here, \" 2.12   \" in the database\n" +
                  at +
                  "tape a122226.TAP: not loaded; 1 final record of the file differs from the "
                  "database's\n" +
                  at +
                  "journal a122226.JNL: record 2: edited: its chain value does not follow from "
                  "its bytes and record 1's (this record was changed, or the one before it and "
                  "its chain value); 1 record of its 4 is left without a chain and not loaded\n" +
                  at +
                  "journal a122226.JNL, record 2 differs from the database's: amount 9.99 here, "
                  "5.83 in the database\n" +
                  at +
                  "journal a122226.JNL: not loaded; 1 record of the database differs from the "
                  "file's final ones\n");
    // The other tape and journal are loaded all the same.
    EXPECT_NE(r.out.find(push == 1 ? ": 2 records of 1 tape and 1 record of 1 journal sent"
                                   : ": 0 records of 0 tapes and 0 records of 0 journals"),
              std::string::npos)
        << r.out;
  }
  // The database must keep the values loaded first, 212 and 583 cents, and not take over the 999
  // now in the files.
  std::unique_ptr<db::Database> db = e.Connect(p.url);
  EXPECT_EQ(CountOf(*db,
                    "SELECT r.amount_cents FROM tape_records r JOIN tapes t ON t.id = r.tape_id "
                    "WHERE t.name = $1 AND r.record = 3",
                    {std::string("a122226.TAP")}),
            212);
  // Takes the journal's name as its parameter, since it is used for the closed journal here and
  // for the rewritten current one at the end.
  const std::string amount =
      "SELECT r.amount_cents FROM journal_records r JOIN journals j ON j.id = r.journal_id "
      "WHERE j.name = $1 AND r.sequence = 2";
  EXPECT_EQ(CountOf(*db, amount, {std::string("a122226.JNL")}), 583);

  // The current journal written again from its second record, every chain value made anew to
  // fit (as one would who knows how they are made): its chain holds, yet each record after the
  // change differs from the one loaded, and none is overwritten.
  p.station.WriteJournal(
      "a122326.TAP", "a122226.TAP",
      {JournalEntry(JournalKind::kTapeOpened).Operator(1).Amount(15000).Text("a122326.TAP"),
       CashTender(4, 99), CashTender(5, 371),
       JournalEntry(JournalKind::kDrawerKick).Operator(3).Reason(DrawerReason::kNoSale),
       CashTender(6, 901)});
  // Record 1 is as loaded and record 2 holds 0.99 for 5.83. Each chain value builds on the one
  // before, so records 2 to 5 all differ even where their other fields are the same, which gives
  // the 4 records of the message.
  const testing::RunResult rewritten = RunSync(e, p.station.dir(), {"push", "--db", p.url});
  EXPECT_EQ(rewritten.status, 1);
  EXPECT_NE(rewritten.err.find(at + "journal a122326.JNL, record 2 differs from the database's: "
                                    "amount 0.99 here, 5.83 in the database; chain value "),
            std::string::npos)
      << rewritten.err;
  EXPECT_NE(rewritten.err.find(at + "journal a122326.JNL: not loaded; 4 records of the database "
                                    "differ from the file's final ones\n"),
            std::string::npos)
      << rewritten.err;
  EXPECT_EQ(CountOf(*db, amount, {std::string("a122326.JNL")}), 583);
}

// The journal's last record torn by a power cut waits; once the station has written it whole,
// the next push sends it.
void ATornJournalRecordWaits(Engine& e) {
  Pushed p(e);
  CloseCheckSix(p.station);
  const std::string path = p.station.JournalFile("a122326.TAP");
  // Taken after check 6 is closed, so this length covers the header and five whole records. What
  // AppendJournal adds next is the sixth.
  const std::string before = testing::ReadFileBytes(path);
  p.station.AppendJournal(
      "a122326.TAP",
      {JournalEntry(JournalKind::kDrawerKick).Operator(3).Reason(DrawerReason::kNoSale)});
  const std::string whole = testing::ReadFileBytes(path);
  // Leaves 100 of the sixth record's bytes, as a write cut off halfway would.
  testing::WriteFileBytes(path, whole.substr(0, before.size() + 100));
  const testing::RunResult torn = RunSync(e, p.station.dir(), {"push", "--db", p.url});
  // A torn last record is no error: the push exits 0, sends what is whole and mentions the rest in
  // its summary.
  EXPECT_EQ(torn.status, 0) << torn.err;
  EXPECT_NE(torn.out.find(": 2 records of 1 tape and 1 record of 1 journal sent"),
            std::string::npos)
      << torn.out;
  EXPECT_NE(torn.out.find("; the torn last record of 1 journal waits\n"), std::string::npos)
      << torn.out;
  const std::string last =
      "SELECT max(r.sequence) FROM journal_records r JOIN journals j ON j.id = r.journal_id "
      "WHERE j.name = $1";
  // Sequence 5 is the last whole record, so nothing of the torn sixth one may be in the database
  // yet.
  EXPECT_EQ(CountOf(*e.Connect(p.url), last, {std::string("a122326.JNL")}), 5);
  testing::WriteFileBytes(path, whole);
  const testing::RunResult after = RunSync(e, p.station.dir(), {"push", "--db", p.url});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_NE(after.out.find(": 0 records of 0 tapes and 1 record of 1 journal sent"),
            std::string::npos)
      << after.out;
  EXPECT_EQ(after.out.find("torn"), std::string::npos) << after.out;
  // Equal to a push that never met the torn record, so waiting for it left no trace in the
  // database.
  EXPECT_EQ(Dump(*e.Connect(p.url)), ReferenceDump(e, {&p.station}));
}

// A record removed from a journal before it was loaded: the push loads the records that stand
// on their own, names the first bad one at every push, and status shows the gap; once the
// record is back (the journal restored), the gap is filled and the chain holds again.
void AJournalWithARemovedRecordLeavesAGap(Engine& e) {
  // Built by hand and not through Pushed, because the journal has to be damaged before the first
  // push reads it.
  StationDir station("TEST BAR", "TILL 1");
  WriteDay(station);
  const std::string path = station.JournalFile("a122326.TAP");
  const std::string whole = testing::ReadFileBytes(path);
  // Keeps the header and record 1, which are the first two slots, and leaves out the third slot,
  // record 2. The file then holds the records 1, 3 and 4.
  testing::WriteFileBytes(
      path, whole.substr(0, 2 * kJournalRecordSize) + whole.substr(3 * kJournalRecordSize));
  const std::string url = e.NewDatabase();
  const std::string fault =
      "a122326.JNL: record 2: removed: place 2 holds record 3, after record 1";
  // The second round shows that the fault is named again although there is nothing left to send.
  for (int push = 1; push <= 2; ++push) {
    SCOPED_TRACE("push " + std::to_string(push));
    const testing::RunResult r = RunSync(e, station.dir(), {"push", "--db", url});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "velpsync: site TEST BAR, station TILL 1, journal " + fault +
                         "; 1 record of its 3 is left without a chain and not loaded\n");
    // The 6 journal records are the 4 of the closed journal and the 2 of this one that can still
    // be checked.
    EXPECT_NE(r.out.find(push == 1 ? ": 11 records of 2 tapes and 6 records of 2 journals sent"
                                   : ": 0 records of 0 tapes and 0 records of 0 journals sent"),
              std::string::npos)
        << r.out;
  }
  std::unique_ptr<db::Database> db = e.Connect(url);
  std::vector<int64_t> loaded;
  for (const db::Row& row :
       db->Run("SELECT r.sequence FROM journal_records r JOIN journals j ON j.id = r.journal_id "
               "WHERE j.name = $1 ORDER BY r.sequence",
               {std::string("a122326.JNL")})) {
    loaded.push_back(row.Int(0));
  }
  // Record 4 is loaded because it follows from the chain value stored in record 3, which is still
  // in the file. Record 3 itself has lost the record it builds on.
  EXPECT_EQ(loaded, (std::vector<int64_t>{1, 4})) << "record 3 follows record 2, which is gone";
  const testing::RunResult status = RunSync(e, station.dir(), {"status", "--db", url});
  EXPECT_EQ(status.status, 0) << status.err;
  // The gap spans two records although one was removed, since record 3 was held back as well.
  EXPECT_EQ(LinesWith(status.out, "    journals: 2; a122326.JNL lacks records 2 to 3"), 1)
      << status.out;
  EXPECT_EQ(LinesWith(status.out, "    chain broken: " + fault), 1) << status.out;

  testing::WriteFileBytes(path, whole);
  const testing::RunResult restored = RunSync(e, station.dir(), {"push", "--db", url});
  EXPECT_EQ(restored.status, 0) << restored.err;
  // Just the missing records 2 and 3 are sent; 1 and 4 are not sent a second time.
  EXPECT_NE(restored.out.find(": 0 records of 0 tapes and 2 records of 1 journal sent"),
            std::string::npos)
      << restored.out;
  EXPECT_EQ(Dump(*db), ReferenceDump(e, {&station}));
}

void TheDatabaseStoppedExitsTwoAndTheNextPushCatchesUp(Engine& e) {
  Pushed p(e);
  CloseCheckSix(p.station);
  const std::string files = p.station.Contents();
  ASSERT_TRUE(e.Stop());
  const testing::RunResult stopped = RunSync(e, p.station.dir(), {"push", "--db", p.url});
  // Started again before the result is looked at, because the cases after this one run on the same
  // engine and need it up.
  ASSERT_TRUE(e.Start());
  EXPECT_EQ(stopped.status, 2);
  // rfind with position 0 can match at the start alone, so this checks that the message begins
  // with the program's and the database's name.
  EXPECT_EQ(stopped.err.rfind("velpsync: " + ShownOf(p.url) + ": ", 0), 0u) << stopped.err;
  EXPECT_NE(stopped.err.find("; nothing more was sent, the next push catches up\n"),
            std::string::npos)
      << stopped.err;
  EXPECT_EQ(stopped.out, "");
  // Contents was read before the stop, so a push that wrote anything among the files it covers
  // while the database was down would show here.
  EXPECT_EQ(p.station.Contents(), files) << "the site's files are left as they were";
  const testing::RunResult after = RunSync(e, p.station.dir(), {"push", "--db", p.url});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_NE(after.out.find(": 2 records of 1 tape and 1 record of 1 journal sent"),
            std::string::npos)
      << after.out;
  EXPECT_EQ(Dump(*e.Connect(p.url)), ReferenceDump(e, {&p.station}));
}

void TwoSitesPushingAtOnce(Engine& e) {
  // Both stations are called TILL 1 on purpose: a station is told apart by its site as well as by
  // its own name, so neither push may be taken for the other's.
  StationDir a("TEST BAR", "TILL 1"), b("OTHER BAR", "TILL 1");
  for (const StationDir* s : {&a, &b}) {
    WriteDay(*s);
    // Adds 20 tapes of 101 records each to the day's 2 tapes and 11 records, which makes the 22
    // tapes and 2031 records expected below. The size also keeps both pushes at work long enough
    // to overlap.
    WriteEarlierTapes(*s, 20, 100);
  }
  const std::string url = e.NewDatabase();
  auto push = [&](const StationDir& s) { return RunSync(e, s.dir(), {"push", "--db", url}); };
  // launch::async gives each push a thread of its own; the default policy could put one off until
  // get() and run them in turn. The database is fresh, so the two also meet while its tables are
  // being made.
  std::future<testing::RunResult> first = std::async(std::launch::async, push, std::cref(a));
  std::future<testing::RunResult> second = std::async(std::launch::async, push, std::cref(b));
  for (std::future<testing::RunResult>* f : {&first, &second}) {
    const testing::RunResult r = f->get();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(": 2031 records of 22 tapes and 8 records of 2 journals sent"),
              std::string::npos)
        << r.out;
  }
  // The reference is pushed one site after the other, so the dump must come out the same whichever
  // of the two got ahead.
  EXPECT_EQ(Dump(*e.Connect(url)), ReferenceDump(e, {&a, &b}));
}

void ASecondDirectoryClaimingTheStationIsRefused(Engine& e) {
  Pushed p(e);
  const std::string before = Dump(*e.Connect(p.url));
  // The same site and station name in another directory, as when a till's files are copied without
  // changing its Setup.Var.
  StationDir copy("TEST BAR", "TILL 1");
  WriteDay(copy);
  const testing::RunResult r = RunSync(e, copy.dir(), {"push", "--db", p.url});
  EXPECT_EQ(r.status, 1);
  const std::string host = HostName();
  // The message gives resolved paths, so the expected ones go through canonical() too; a temporary
  // directory reached by a symbolic link would otherwise not match.
  EXPECT_EQ(r.err, "velpsync: site TEST BAR has a station TILL 1 already, pushed from " + host +
                       ":" + fs::canonical(p.station.dir()).string() + "; this directory (" + host +
                       ":" + fs::canonical(copy.dir()).string() +
                       ") claims the same Station Name: nothing is sent until it has a Station "
                       "Name of its own in Setup.Var\n");
  // The refusal has to come before anything is written: the copy's records must not be in the
  // database, nor its directory in place of the first.
  EXPECT_EQ(Dump(*e.Connect(p.url)), before);
}

void StatusListsEachSiteWithItsLastPushAndLastRecord(Engine& e) {
  Pushed p(e);
  const testing::RunResult r = RunSync(e, p.station.dir(), {"status", "--db", p.url});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string dir = fs::canonical(p.station.dir()).string();
  EXPECT_EQ(LinesWith(r.out, "site TEST BAR: last push "), 1) << r.out;
  EXPECT_EQ(LinesWith(r.out, "  station TILL 1 (" + HostName() + ":" + dir + "): last push "), 1)
      << r.out;
  // The lines with a time are the site's last push, the station's last push and the open tabs last
  // seen, all of them from the push made a moment ago.
  EXPECT_EQ(LinesWith(r.out, "(just now)"), 3) << r.out;
  EXPECT_EQ(LinesWith(r.out,
                      "    last record: a122326.TAP record 4, business date 2026-12-23, "
                      "rung at 19:30"),
            1)
      << r.out;
  EXPECT_EQ(LinesWith(r.out, "    open tabs: 2, seen "), 1) << r.out;
  EXPECT_EQ(LinesWith(r.out, "    journals: 2, no gap in their sequences"), 1) << r.out;

  // Journals whose sequences jump, as the database would hold them had their records been
  // removed from the files.
  std::unique_ptr<db::Database> db = e.Connect(p.url);
  // The database holds one station, so the query needs no condition.
  const int64_t station = CountOf(*db, "SELECT id FROM stations");
  // The first journal is whole. The second lacks 3 and 4 between 2 and 5, and 7 between 6 and 8.
  // The third starts at 2 and so lacks its first record.
  for (const auto& [name, sequences] : std::vector<std::pair<std::string, std::vector<int64_t>>>{
           {"b122226.JNL", {1, 2, 3}}, {"b122326.JNL", {1, 2, 5, 6, 8}}, {"c122326.JNL", {2}}}) {
    // Inserted by SQL, since a push would check the chains. The record count is the last sequence,
    // so the second journal claims 8 while holding 5. Eight characters of the name keep the dot:
    // "b122226." and "TAP" make the tape's name.
    db->Run(
        "INSERT INTO journals (station_id, name, tape_name, previous_sequence, "
        "previous_chain, header, records, digest, complete, file_size, file_time, loaded_at) "
        "VALUES ($1, $2, $3, 0, '', $4, $5, '', 1, 0, 0, '')",
        {station, name, name.substr(0, 8) + "TAP", db::Bytes{std::string(256, '\0')},
         sequences.back()});
    const int64_t journal =
        CountOf(*db, "SELECT id FROM journals WHERE name = $1", {std::string(name)});
    for (int64_t sequence : sequences) {
      // Everything but the journal and the sequence is filler, there to satisfy the table; the
      // gaps are found from the sequences.
      db->Run(
          "INSERT INTO journal_records (journal_id, sequence, kind, detail, station, "
          "operator_number, check_number, table_number, subject, step_id, part, parts, "
          "quantity, new_quantity, amount_cents, tendered_cents, tip_cents, change_cents, "
          "text, chain, raw) VALUES ($1, $2, 16, 0, 'TILL 1', 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, "
          "0, 0, 0, '', '', $3)",
          {journal, sequence, db::Bytes{std::string(256, '\0')}});
    }
  }
  const testing::RunResult gaps = RunSync(e, p.station.dir(), {"status", "--db", p.url});
  // Two pushed journals and three inserted ones make 5. A whole journal is not named, a gap of one
  // gives a single number and a longer one its first and last.
  EXPECT_EQ(LinesWith(gaps.out,
                      "    journals: 5; b122326.JNL lacks records 3 to 4; b122326.JNL "
                      "lacks record 7; c122326.JNL lacks record 1"),
            1)
      << gaps.out;

  // Unlike a push, status does not make the tables: on an empty database it exits 2 and says which
  // commands do.
  const std::string empty = e.NewDatabase();
  const testing::RunResult none = RunSync(e, p.station.dir(), {"status", "--db", empty});
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("it holds no velp tables yet (velpsync migrate or a push makes them)"),
            std::string::npos)
      << none.err;
}

void MigrateMakesTheTablesOnceAndANewerVersionIsRefused(Engine& e) {
  const std::string url = e.NewDatabase();
  // Not a station's directory: migrate works on the database alone and needs no site around it.
  const std::string here = fs::current_path();
  const testing::RunResult made = RunSync(e, here, {"migrate", "--db", url});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out, ShownOf(url) + ": tables of version 2 made\n");
  const testing::RunResult again = RunSync(e, here, {"migrate", "--db", url});
  EXPECT_EQ(again.out, ShownOf(url) + ": the tables are of version 2 already\n");
  // A row with a higher number is enough to pass for a database of a later program, since this
  // table is where the version is looked up.
  e.Connect(url)->Run("INSERT INTO velp_schema (version, applied_at) VALUES (3, 'later')");
  StationDir station("TEST BAR", "TILL 1");
  WriteDay(station);
  for (const char* command : {"push", "status", "migrate"}) {
    SCOPED_TRACE(command);
    const testing::RunResult r = RunSync(e, station.dir(), {command, "--db", url});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(ShownOf(url) + ": its tables are of version 3, newer than this "
                                        "program's"),
              std::string::npos)
        << r.err;
  }
  // The refused push must not have got as far as registering its site.
  EXPECT_EQ(CountOf(*e.Connect(url), "SELECT count(*) FROM sites"), 0);

  // A database of version 1, pushed to before its journals were sent: brought up to date, it
  // takes the journals and gives the same database as a push into a new one.
  const std::string old = e.NewDatabase();
  EXPECT_EQ(RunSync(e, here, {"migrate", "--db", old}).status, 0);
  {
    std::unique_ptr<db::Database> db = e.Connect(old);
    // Undoes what version 2 brought, the fault column and its row in the version table, so the
    // database looks like one made at version 1. A further version would need its own changes
    // undone here as well.
    db->Run("ALTER TABLE journals DROP COLUMN fault");
    db->Run("DELETE FROM velp_schema WHERE version = 2");
  }
  // status does not upgrade by itself. It exits 2 and points to migrate, which the next step runs.
  const testing::RunResult status = RunSync(e, station.dir(), {"status", "--db", old});
  EXPECT_EQ(status.status, 2);
  EXPECT_NE(status.err.find(ShownOf(old) + ": its tables are of version 1, older than this "
                                           "program's; velpsync migrate brings them up to date"),
            std::string::npos)
      << status.err;
  const testing::RunResult upgraded = RunSync(e, here, {"migrate", "--db", old});
  EXPECT_EQ(upgraded.out, ShownOf(old) + ": tables brought from version 1 to 2\n");
  const testing::RunResult pushed = RunSync(e, station.dir(), {"push", "--db", old});
  EXPECT_EQ(pushed.status, 0) << pushed.err;
  EXPECT_EQ(Dump(*e.Connect(old)), ReferenceDump(e, {&station}));
}

// A plain function pointer is enough, since each case takes all it needs from the engine it is
// given. The name appears in failure messages.
struct Case {
  const char* name;
  void (*run)(Engine&);
};

// Each case makes databases of its own, so the order does not matter. The one that stops the
// engine has to start it again for the cases after it.
const Case kCases[] = {
    {"a push loads every final record and the open tabs", LoadsEveryFinalRecordAndTheOpenTabs},
    {"a second push adds nothing", ASecondPushAddsNothing},
    {"the lines of an open sale are never sent", TheLinesOfAnOpenSaleAreNeverSent},
    {"a changed final record is refused and reported", AChangedFinalRecordIsRefusedAndReported},
    {"a torn journal record waits", ATornJournalRecordWaits},
    {"a journal with a removed record leaves a gap", AJournalWithARemovedRecordLeavesAGap},
    {"the database stopped: exit 2, and the next push catches up",
     TheDatabaseStoppedExitsTwoAndTheNextPushCatchesUp},
    {"two sites pushing at once", TwoSitesPushingAtOnce},
    {"a second directory claiming the station's name is refused",
     ASecondDirectoryClaimingTheStationIsRefused},
    {"status lists each site with its last push and last record",
     StatusListsEachSiteWithItsLastPushAndLastRecord},
    {"migrate makes the tables once; a newer version is refused",
     MigrateMakesTheTablesOnceAndANewerVersionIsRefused},
};

class SyncEngineTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    engine_ = MakeEngine(GetParam());
    // A fatal failure in SetUp keeps gtest from running the test body, so an engine that did not
    // come up is reported once and not by every case.
    ASSERT_TRUE(engine_->ok());
  }
  std::unique_ptr<Engine> engine_;
};

TEST_P(SyncEngineTest, EveryCaseOfAPush) {
  for (const Case& c : kCases) {
    // All cases run inside one test, so the trace is what tells which of them failed. A failed
    // ASSERT leaves just the case it is in, and the loop goes on with the next.
    SCOPED_TRACE(GetParam() + ": " + c.name);
    c.run(*engine_);
  }
}

// Values of every kind through Run and Copy and back, a parameter used before a lower one,
// and a transaction left without Commit.
TEST_P(SyncEngineTest, TheDatabaseLayerKeepsEveryValueAsGiven) {
  std::unique_ptr<db::Database> db = engine_->Connect(engine_->NewDatabase());
  const bool sqlite = db->engine() == db::Engine::kSqlite;
  // The two engines name the type for raw bytes differently; the other two columns are declared
  // alike.
  db->Run(std::string("CREATE TABLE kinds (n BIGINT, t TEXT, b ") + (sqlite ? "BLOB" : "BYTEA") +
          ")");
  EXPECT_TRUE(db->HasTable("kinds"));
  // A name that is merely the beginning of an existing table's must not be found.
  EXPECT_FALSE(db->HasTable("kind"));
  std::string every_byte;
  // The counter is an int because an unsigned char would wrap at 255 and the loop would not end.
  // The string includes the zero byte, which would cut off a value handled as a C string.
  for (int c = 0; c < 256; ++c) every_byte += static_cast<char>(c);
  // Chosen to break careless quoting or conversion: the smallest and largest 64-bit integers,
  // quotes, a backslash, a tab and a newline, text beyond ASCII, and an empty byte string that has
  // to stay distinct from the NULLs of the last row.
  const std::vector<std::vector<db::Value>> rows = {
      {int64_t{INT64_MIN}, std::string("it's \"quoted\"\\ \t tab\nline ; DROP TABLE kinds"),
       db::Bytes{every_byte}},
      {int64_t{INT64_MAX}, std::string("\xc3\xa9t\xc3\xa9 \xe2\x95\x90"), db::Bytes{""}},
      {std::monostate{}, std::monostate{}, std::monostate{}},
  };
  db->Run("INSERT INTO kinds (b, t, n) VALUES ($3, $2, $1)", rows[0]);
  db->Copy("kinds", {"n", "t", "b"}, {rows[1], rows[2]});
  {
    // The block ends without Commit, so the destructor has to roll back the row with 7.
    db::Transaction t(*db);
    db->Run("INSERT INTO kinds (n) VALUES ($1)", {int64_t{7}});
  }
  const db::Rows back = db->Run("SELECT n, t, b FROM kinds ORDER BY n");
  ASSERT_EQ(back.size(), 3u) << "the row of the transaction left open is not kept";
  // NULL sorts first in SQLite and last in PostgreSQL.
  const size_t null_row = sqlite ? 0 : 2;
  for (size_t c = 0; c < 3; ++c) EXPECT_TRUE(back[null_row].IsNull(c)) << "column " << c;
  // The NULL row takes the first place in SQLite, which moves the others down by one: the smallest
  // number is at index 1 there and at 0 in PostgreSQL.
  const size_t first = sqlite ? 1 : 0;
  EXPECT_EQ(back[first].values, rows[0]);
  EXPECT_EQ(back[first + 1].values, rows[1]);
  // The text with quotes and a DROP TABLE in it finds its own row, so it was compared as a value
  // and not read as SQL.
  EXPECT_EQ(db->Run("SELECT count(*) FROM kinds WHERE t = $1", {std::get<std::string>(rows[0][1])})
                .at(0)
                .Int(0),
            1);
}

// A transaction that only reads sees the database as at its first statement: rows another
// connection commits meanwhile are not in it, and are there once it ends. The report reads so.
TEST_P(SyncEngineTest, AReadTransactionSeesOneMoment) {
  const std::string url = engine_->NewDatabase();
  std::unique_ptr<db::Database> reader = engine_->Connect(url);
  std::unique_ptr<db::Database> writer = engine_->Connect(url);
  writer->Run("CREATE TABLE rows_seen (n BIGINT)");
  writer->Run("INSERT INTO rows_seen (n) VALUES ($1)", {int64_t{1}});
  const std::string count = "SELECT count(*) FROM rows_seen";
  {
    db::Transaction read(*reader, db::Access::kRead);
    // More than a check: this first statement fixes the moment the transaction sees. Without it
    // the snapshot would be taken by the count after the write, and that count would give 2.
    EXPECT_EQ(reader->Run(count).at(0).Int(0), 1);
    {
      // A block of its own, so the write is committed and over while the read transaction is still
      // open.
      db::Transaction write(*writer);
      writer->Run("INSERT INTO rows_seen (n) VALUES ($1)", {int64_t{2}});
      write.Commit();
    }
    EXPECT_EQ(reader->Run(count).at(0).Int(0), 1) << "a row committed meanwhile is not seen";
  }
  EXPECT_EQ(reader->Run(count).at(0).Int(0), 2);
}

// The parameter itself becomes the end of the test's name, so it may hold just letters, digits and
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Engines, SyncEngineTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return p.param; });

}  // namespace
}  // namespace velp::sync_test

namespace velp::sync_test {
namespace {

// Every file of the station's tapes/ given the time `seconds` (since 1970), so two states of
// a station written at different moments read back with the same file times.
void SetTapeTimes(const StationDir& station, int64_t seconds) {
  for (const auto& entry : fs::directory_iterator(station.Path("tapes"))) {
    // The file clock need not count from 1970, so the seconds are read as system time and then
    // converted.
    fs::last_write_time(entry.path(), fs::file_time_type::clock::from_sys(
                                          std::chrono::sys_seconds(std::chrono::seconds(seconds))));
  }
}

void WriteFirstState(const StationDir& station) {
  WriteDay(station);
  SetTapeTimes(station, 1798000000);
}

void WriteSecondState(const StationDir& station) {
  CloseCheckSix(station);
  // 3600 seconds after the first state, so the files' times also say that they changed between the
  // two pushes.
  SetTapeTimes(station, 1798003600);
}

struct KillRun {
  bool killed = false;
  int calls = 0;  // of the syscall, in a run that was not killed
};

int CallsIn(const std::string& log, const std::string& syscall) {
  int calls = 0;
  // With -f strace may split a call into "sendto(... <unfinished ...>" and "<... sendto resumed>".
  // The parenthesis in the search makes the two halves count once.
  for (size_t at = 0; (at = log.find(syscall + "(", at)) != std::string::npos; ++at) ++calls;
  return calls;
}

// velpsync push under strace, killed at the `kill_at`-th call of `syscall` (never for 0).
KillRun PushTraced(const Engine& e, const StationDir& station, const std::string& url,
                   const std::string& syscall, int kill_at) {
  const std::string log = station.Path("strace.log");
  // -f follows child processes and threads, and the trace is limited to the one system call, so
  // the log holds little beyond the calls to be counted.
  std::vector<std::string> args = {"-f", "-o", log, "-e", "trace=" + syscall};
  // For the third pwrite64 the added argument is "inject=pwrite64:signal=KILL:when=3", and strace
  // delivers the signal at that call. With 0 nothing is injected, and the run serves to count the
  // calls.
  if (kill_at > 0) {
    args.insert(args.end(),
                {"-e", "inject=" + syscall + ":signal=KILL:when=" + std::to_string(kill_at)});
  }
  args.insert(args.end(), {std::string(VELP_BIN_DIR) + "/velpsync", "push", "--db", url});
  testing::RunOptions options;
  options.cwd = station.dir();
  options.env = e.Env();
  // The leak check cannot run under ptrace; the runs without strace make it.
  const char* given = std::getenv("ASAN_OPTIONS");
  // Options already given come first, so the two settings added here win over them. Without any,
  // no stray colon is put in front.
  options.env.push_back(std::string("ASAN_OPTIONS=") + (given ? std::string(given) + ":" : "") +
                        "verify_asan_link_order=0:detect_leaks=0");
  options.unset_env = e.Unset();
  const testing::RunResult r = testing::RunProgram("strace", args, options);
  const std::string text = testing::ReadFileBytes(log);
  // The log was written into the station's own directory, so it is removed before anything else
  // reads that directory.
  fs::remove(log);
  KillRun run;
  // The log tells whether the push was killed. An exit status is expected to be 0 only for a run
  // that went through, since a killed one has none to give.
  run.killed = text.find("+++ killed by SIGKILL") != std::string::npos;
  if (!run.killed) {
    EXPECT_EQ(r.status, 0) << r.err;
    run.calls = CallsIn(text, syscall);
  }
  return run;
}

// The writes of one engine a push is killed at.
std::vector<std::string> WritesOf(const std::string& engine) {
  // SQLite changes its files with pwrite64 and forces them to disk with fdatasync. With PostgreSQL
  // the process killed is the client, whose writes are the messages it sends to the server.
  if (engine == "sqlite") return {"pwrite64", "fdatasync"};
  return {"sendto"};
}

struct KillCase {
  std::string engine;
  bool after_a_push;  // the killed push is the station's second, not its first
};

// gtest finds this function by its name and the type of its argument and uses it to print the
// parameter; without it a failure would show the struct as raw bytes.
void PrintTo(const KillCase& c, std::ostream* os) {
  *os << c.engine << (c.after_a_push ? ", a push after a push" : ", a first push");
}

class SyncKillTest : public ::testing::TestWithParam<KillCase> {};

// A push killed at each of its writes, then pushed again to its end, leaves the database one
// push that was never stopped leaves: the first push of a station (the tables made, the site
// and station registered, two tapes, the open tabs) and a push after a push (one tape goes
// on). VELP_KILL_POINTS=N tries at most N points of each; the sanitized build, where each run
// is slower, tries a sample of about kSanitizedPoints spread over them.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSanitizedPoints = 12;
#else
// 0 stands for no sampling: the step below is then 1 and each point up to the limit is tried.
constexpr int kSanitizedPoints = 0;
#endif

TEST_P(SyncKillTest, APushKilledAtEveryWriteThenPushedAgainLoadsAsOnePush) {
  const KillCase& c = GetParam();
  std::unique_ptr<Engine> e = MakeEngine(c.engine);
  ASSERT_TRUE(e->ok());
  StationDir station("TEST BAR", "TILL 1");
  int cap = 0;
  // A value that is no number gives 0 from atoi and is ignored like a missing one, which leaves
  // the cap at 0, meaning no limit.
  if (const char* given = std::getenv("VELP_KILL_POINTS"); given && std::atoi(given) > 0) {
    cap = std::atoi(given);
  }
  // The database as one push of the state the killed push reads leaves it.
  WriteFirstState(station);
  // For a push after a push the reference loads the second state in a single push, without ever
  // having seen the first. The database under test gets there in two steps and must still end up
  // the same.
  if (c.after_a_push) WriteSecondState(station);
  const std::string expected = ReferenceDump(*e, {&station});
  const std::string url = e->NewDatabase();
  // The database as the killed push finds it.
  auto prepare = [&] {
    // Each attempt starts from an emptied database and from files set back to the first state,
    // because the attempt before left both further on. The unbroken first push comes before the
    // second state is written, so that the traced push has something new to send.
    e->Reset(url);
    WriteFirstState(station);
    if (c.after_a_push) {
      const testing::RunResult r = RunSync(*e, station.dir(), {"push", "--db", url});
      EXPECT_EQ(r.status, 0) << r.err;
      WriteSecondState(station);
    }
  };
  for (const std::string& syscall : WritesOf(c.engine)) {
    prepare();
    // A run that is not killed counts the calls and so sets how many points there are. It starts
    // from the same prepared state as the killed ones, or the count would not fit them.
    const int calls = PushTraced(*e, station, url, syscall, 0).calls;
    const int points = cap > 0 ? std::min(cap, calls) : calls;
    // With 100 points and a sample of 12 the step is 100 / 12 = 8, so the points are 1, 9, 17 and
    // so on up to 97, 13 in all. With fewer points than the sample the division gives 0, and the
    // maximum keeps the loop moving.
    const int step = kSanitizedPoints > 0 ? std::max(1, points / kSanitizedPoints) : 1;
    int killed = 0;
    int tried = 0;
    for (int n = 1; n <= points; n += step) {
      ++tried;
      SCOPED_TRACE("killed at " + syscall + " " + std::to_string(n) + " of " +
                   std::to_string(calls));
      prepare();
      const KillRun run = PushTraced(*e, station, url, syscall, n);
      // A push may make a few writes fewer than the run that counted them (seen with SQLite on
      // a busy machine), so a run may end before the point; it must then have made fewer.
      if (run.killed) {
        ++killed;
      } else {
        EXPECT_LT(run.calls, n) << "the push passed the point and was not killed";
      }
      // Runs without strace and to its end: it has to cope with whatever the killed push left
      // behind, be it half-made tables or a tape without its journal.
      const testing::RunResult again = RunSync(*e, station.dir(), {"push", "--db", url});
      EXPECT_EQ(again.status, 0) << again.err;
      EXPECT_EQ(e->DumpOf(url), expected);
    }
    std::cout << "[ kill ] " << c.engine
              << (c.after_a_push ? ", a push after a push, " : ", a first push, ") << syscall
              << ": " << killed << " of " << tried << " points killed (of " << calls << " calls)\n";
    // Keeps the test from passing without having killed anything. The division is by whole
    // numbers: of 13 points tried, 39 / 4 = 9 must have been killed.
    EXPECT_GE(killed, tried * 3 / 4) << "most points tried are ones the push reaches";
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, SyncKillTest,
                         ::testing::Values(KillCase{"sqlite", false}, KillCase{"sqlite", true},
                                           KillCase{"postgresql", false},
                                           KillCase{"postgresql", true}),
                         [](const auto& p) {
                           // Gives names such as sqlite_first and postgresql_after_a_push, put
                           // together from characters gtest accepts in a test's name.
                           return p.param.engine +
                                  (p.param.after_a_push ? "_after_a_push" : "_first");
                         });

}  // namespace
}  // namespace velp::sync_test

namespace velp::sync_test {
namespace {

// The password reaches libpq from its own files only: the test server's password file works,
// a wrong or missing one is a login refused (exit 2) whose message names the database but no
// password, and a password on the command line or in PGPASSWORD is refused before anything is
// read (exit 64), pointing at ~/.pgpass.
TEST(SyncPostgresTest, APasswordComesOnlyFromLibpqsOwnFiles) {
  // A server of its own and not an Engine, because the rows below have to decide themselves where
  // the password comes from.
  testing::PostgresServer server;
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(server.CreateDatabase("chain"));
  const std::string conn = server.ConnectionString("chain");
  // Wrong as a password, yet it contains the right one, so the search for the server's password at
  // the end also finds this one if it is printed.
  const std::string secret = "typed-" + server.password();
  const std::string wrong_file = server.dir() + "/wrong.pgpass";
  // The fields of a password file are host, port, database, user and password; the stars match any
  // of the first three.
  testing::WriteFileBytes(wrong_file, "*:*:*:velp:" + secret + "\n");
  // libpq ignores a password file that group or others may read. Without this the row would test a
  // missing password instead of a wrong one.
  chmod(wrong_file.c_str(), 0600);
  StationDir station("TEST BAR", "TILL 1");
  WriteDay(station);

  struct Row {
    const char* name;
    std::string db;
    std::vector<std::string> env;
    int status;
    std::string said;  // a part of stderr
  };
  const std::string pgpass = "PGPASSFILE=" + server.password_file();
  // The rows share one station and one database, so after the first row there is nothing new to
  // load. What they compare is the exit status and the words on stderr.
  const Row rows[] = {
      {"the password file", conn, {pgpass}, 0, ""},
      {"the URI form with the password file", server.Uri("chain"), {pgpass}, 0, ""},
      {"a wrong password in the password file",
       conn,
       {"PGPASSFILE=" + wrong_file},
       2,
       "password authentication failed for user \"velp\""},
      {"no password file",
       conn,
       {"PGPASSFILE=" + server.dir() + "/none"},
       2,
       "no password supplied"},
      {"the password in the URI",
       "postgresql://velp:" + secret + "@/chain?host=" + server.dir(),
       {pgpass},
       64,
       "holds a password: put it in ~/.pgpass"},
      {"the password as a URI parameter",
       server.Uri("chain") + "&password=" + secret,
       {pgpass},
       64,
       "holds a password: put it in ~/.pgpass"},
      {"the password as a keyword",
       conn + " password=" + secret,
       {pgpass},
       64,
       "holds a password: put it in ~/.pgpass"},
      {"PGPASSWORD",
       conn,
       {pgpass, "PGPASSWORD=" + secret},
       64,
       "PGPASSWORD is set: velpsync takes a password only from libpq's files (~/.pgpass"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::RunOptions options;
    options.cwd = station.dir();
    options.env = row.env;
    // libpq fills in what a connection string leaves out from these variables, so settings of the
    // machine running the tests must not reach the program.
    options.unset_env = {"PGHOST", "PGPORT", "PGUSER", "PGDATABASE", "PGSERVICE"};
    // Removed for all rows but the one that sets it. A PGPASSWORD in the tester's environment
    // would otherwise turn each of them into a refusal with 64.
    if (std::string(row.name) != "PGPASSWORD") options.unset_env.push_back("PGPASSWORD");
    const testing::RunResult r = testing::RunProgram(std::string(VELP_BIN_DIR) + "/velpsync",
                                                     {"push", "--db", row.db}, options);
    EXPECT_EQ(r.status, row.status) << r.err;
    // An empty string is found at position 0, so the rows that expect no message pass this check
    // whatever stderr holds.
    EXPECT_NE(r.err.find(row.said), std::string::npos) << r.err;
    if (row.status == 2) {
      EXPECT_EQ(r.err.rfind("velpsync: postgresql host=" + server.dir() +
                                " port=5432 dbname=chain user=velp: ",
                            0),
                0u)
          << r.err;
    }
    for (const std::string& shown : {r.out, r.err}) {
      // Checked for each row and for both streams, refusals included, since those are given the
      // password on the command line or in the environment.
      EXPECT_EQ(shown.find(server.password()), std::string::npos) << shown;
    }
  }
}

}  // namespace
}  // namespace velp::sync_test

namespace velp::sync_test {
namespace {

// What each exit status says, on a station pushed into its default database (velp.db in its
// directory): 64 for a command line that cannot be used, 1 for a site file refused (the rest
// is loaded), 0 when all is loaded.
TEST(SyncCommandTest, TheExitStatusSaysWhatNeedsDoing) {
  struct Row {
    const char* name;
    // Applied to a station that already holds the whole day, so each row differs from "all loaded"
    // in one thing. It is null where the command line alone makes the case.
    std::function<void(StationDir&)> change;
    std::vector<std::string> args;  // after "push" unless they name the command
    int status;
    std::string said;  // a part of stderr
    std::string out;   // a part of stdout
  };
  const Row rows[] = {
      {"no command",
       nullptr,
       {},
       64,
       "velpsync: no command (push, migrate or status)\n"
       "velpsync: usage: velpsync push [--db URL]",
       ""},
      {"an unknown option", nullptr, {"push", "--dry-run"}, 64, "unknown option --dry-run", ""},
      {"a database of no known kind",
       nullptr,
       {"push", "--db", "velp.db"},
       64,
       "velpsync: --db: the database is sqlite:PATH or a PostgreSQL connection string",
       ""},
      {"a site directory that is not there",
       nullptr,
       {"push", "no-such-site"},
       1,
       "velpsync: no-such-site: error 76 (path not found)",
       ""},
      {"a Setup.Var the setup parser stops on",
       [](StationDir& s) { testing::WriteFileBytes(s.Path("Setup.Var"), "01 Tax Rate\n"); },
       {"push"},
       1,
       "velpsync: Setup.Var:1: ",
       ""},
      {"a Setup.Var without a Station Name",
       [](StationDir& s) {
         // A second station made with an empty name supplies a Setup.Var that is complete but for
         // that value, so the push fails on the name and not on the parsing.
         StationDir other("TEST BAR", "");
         testing::WriteFileBytes(s.Path("Setup.Var"),
                                 testing::ReadFileBytes(other.Path("Setup.Var")));
       },
       {"push"},
       1,
       "velpsync: Setup.Var: no Station Name (value 11)",
       ""},
      {"a tape that is not whole records",
       [](StationDir& s) {
         // The file has 11 records of 108 bytes, 1188 in all, and "cut" makes it 1191. The whole
         // tape is refused, so just the 4 records of the current one are sent; its journal still
         // goes.
         testing::WriteFileBytes(s.Path("tapes/a122226.TAP"),
                                 testing::ReadFileBytes(s.Path("tapes/a122226.TAP")) + "cut");
       },
       {"push"},
       1,
       "velpsync: C:\\TAPES\\a122226.TAP: 1191 bytes, not a whole number of 108-byte "
       "records\n",
       ": 4 records of 1 tape and 8 records of 2 journals sent"},
      {"a journal that is no journal",
       [](StationDir& s) {
         // Long enough for a header and more, so the push has to refuse it for its first bytes and
         // not for its length. The 4 records sent are the other journal's.
         testing::WriteFileBytes(s.JournalFile("a122226.TAP"), std::string(600, 'x'));
       },
       {"push"},
       1,
       "velpsync: site TEST BAR, station TILL 1, journal a122226.JNL: header: not a journal (it "
       "does not begin with \"VELPJNL\"); nothing of it is loaded\n",
       ": 11 records of 2 tapes and 4 records of 1 journal sent"},
      {"a journal cut short in its last record",
       [](StationDir& s) {
         // 100 bytes after the last whole record look the same as a record whose writing was cut
         // off, whatever they hold. The push waits for the rest and exits 0.
         testing::WriteFileBytes(
             s.JournalFile("a122326.TAP"),
             testing::ReadFileBytes(s.JournalFile("a122326.TAP")) + std::string(100, 'x'));
       },
       {"push"},
       0,
       "",
       "; the torn last record of 1 journal waits\n"},
      {"a journal that cannot be read",
       [](StationDir& s) {
         std::filesystem::remove(s.JournalFile("a122326.TAP"));
         // The name exists, but as a symbolic link to a file outside the site. The push has to
         // report error 75 for it and still load the other journal and both tapes.
         std::filesystem::create_symlink("/etc/hostname", s.JournalFile("a122326.TAP"));
       },
       {"push"},
       1,
       "velpsync: C:\\TAPES\\a122326.JNL: error 75",
       ": 11 records of 2 tapes and 4 records of 1 journal sent"},
      {"no stat.dat",
       [](StationDir& s) { std::filesystem::remove(s.Path("stat.dat")); },
       {"push"},
       1,
       "stat.dat: error 53 (file not found); no tape is sent, since the current one is not known",
       ": 0 records of 0 tapes and 0 records of 0 journals sent"},
      {"a site without tapes yet",
       [](StationDir& s) {
         // The directory is made again empty, so this is a site that has not yet opened a tape and
         // not one whose directory is missing.
         std::filesystem::remove_all(s.Path("tapes"));
         std::filesystem::create_directory(s.Path("tapes"));
       },
       {"push"},
       0,
       "",
       ": 0 records of 0 tapes and 0 records of 0 journals sent"},
      {"all loaded",
       nullptr,
       {"push"},
       0,
       "",
       ": 11 records of 2 tapes and 8 records of 2 journals sent to sqlite:"},
  };
  // Supplies what RunSync needs to start the program. No database is asked of it: the rows that
  // get as far as loading give no --db and so use the default one.
  std::unique_ptr<Engine> sqlite = MakeEngine("sqlite");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new directory for each row, so neither the damage done by one nor its velp.db reaches the
    // next.
    StationDir station("TEST BAR", "TILL 1");
    WriteDay(station);
    if (row.change) row.change(station);
    const testing::RunResult r = RunSync(*sqlite, station.dir(), row.args);
    EXPECT_EQ(r.status, row.status) << r.err;
    EXPECT_NE(r.err.find(row.said), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(row.out), std::string::npos) << r.out;
    if (row.status == 0) {
      // The rows that exit 0 must name the default database by its resolved path inside the
      // station's directory. The semicolon shows that the path ends there and the summary goes on.
      EXPECT_NE(r.out.find(fs::canonical(station.dir()).string() + "/velp.db;"), std::string::npos)
          << r.out;
    }
  }
}

}  // namespace
}  // namespace velp::sync_test
