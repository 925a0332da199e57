// velpsync's pieces on their own: the database URLs, the command line, which records of a
// tape are final, and a record as the database keeps it.
#include <gtest/gtest.h>

#include <filesystem>

#include "shared/base/errors.h"
#include "shared/db/url.h"
#include "shared/io/site.h"
#include "sync/command.h"
#include "sync/journal_rows.h"
#include "sync/local_journals.h"
#include "sync/local_tapes.h"
#include "sync/station_setup.h"
#include "sync/tape_rows.h"
#include "tests/report_site.h"
#include "tests/support/site_records.h"
#include "tests/sync_site.h"
#include "tests/test_util.h"

namespace velp::sync_test {
namespace {

using R = CheckLineRecord;

TEST(SyncUrlTest, EachFormNamesItsEngineAndNoPasswordGetsThrough) {
  struct Row {
    const char* text;
    std::optional<db::Engine> engine;  // nullopt: refused
    std::string target_or_reason;      // the target, or a part of the reason
    std::string shown;
  };
  const Row rows[] = {
      {"sqlite:/srv/velp/chain.db", db::Engine::kSqlite, "/srv/velp/chain.db",
       "sqlite:/srv/velp/chain.db"},
      {"sqlite:chain.db", db::Engine::kSqlite, "/home/owner/chain.db",
       "sqlite:/home/owner/chain.db"},
      {"sqlite:", std::nullopt, "needs the path", ""},
      {"postgresql://velp@db.example.org:5433/chain?sslmode=verify-full", db::Engine::kPostgres,
       "postgresql://velp@db.example.org:5433/chain?sslmode=verify-full",
       "postgresql host=db.example.org port=5433 dbname=chain user=velp"},
      {"postgres://db.example.org/chain", db::Engine::kPostgres, "postgres://db.example.org/chain",
       "postgresql host=db.example.org dbname=chain"},
      {"host=db.example.org dbname=chain user=velp sslmode=verify-full", db::Engine::kPostgres,
       "host=db.example.org dbname=chain user=velp sslmode=verify-full",
       "postgresql host=db.example.org dbname=chain user=velp"},
      {"service=chain", db::Engine::kPostgres, "service=chain", "postgresql service=chain"},
      {"postgresql://velp:s3cret@db.example.org/chain", std::nullopt, "~/.pgpass", ""},
      {"postgresql://db.example.org/chain?password=s3cret", std::nullopt, "~/.pgpass", ""},
      {"host=db.example.org password=s3cret", std::nullopt, "~/.pgpass", ""},
      {"host=db.example.org password='s3cret", std::nullopt, "libpq cannot read", ""},
      {"mysql://velp:s3cret@db.example.org/chain", std::nullopt, "sqlite:PATH or a PostgreSQL", ""},
      {"chain.db", std::nullopt, "sqlite:PATH or a PostgreSQL", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::variant<db::Url, std::string> got = db::ParseUrl(row.text, "/home/owner");
    if (!row.engine) {
      ASSERT_TRUE(std::holds_alternative<std::string>(got));
      const std::string& why = std::get<std::string>(got);
      EXPECT_NE(why.find(row.target_or_reason), std::string::npos) << why;
      EXPECT_EQ(why.find("s3cret"), std::string::npos) << why;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<db::Url>(got)) << std::get<std::string>(got);
    const db::Url& url = std::get<db::Url>(got);
    EXPECT_EQ(url.engine, *row.engine);
    EXPECT_EQ(url.target, row.target_or_reason);
    EXPECT_EQ(url.shown, row.shown);
  }
}

TEST(SyncOptionsTest, EachCommandTakesItsOwnOptions) {
  using C = sync::Options::Command;
  struct Row {
    std::vector<std::string> args;
    std::optional<C> command;  // nullopt: refused, with `why` in the reason
    std::string why;
  };
  const Row rows[] = {
      {{"push"}, C::kPush, ""},
      {{"push", "--db", "sqlite:x.db", "--site=Harbour", "/srv/site"}, C::kPush, ""},
      {{"migrate", "--db=host=db dbname=chain"}, C::kMigrate, ""},
      {{"status"}, C::kStatus, ""},
      {{}, std::nullopt, "no command"},
      {{"pull"}, std::nullopt, "unknown command pull"},
      {{"push", "a", "b"}, std::nullopt, "push takes one directory"},
      {{"push", "--db"}, std::nullopt, "--db needs a database"},
      {{"push", "--site="}, std::nullopt, "--site needs a name"},
      {{"status", "--site", "Harbour"}, std::nullopt, "unknown option --site"},
      {{"migrate", "/srv/site"}, std::nullopt, "migrate takes no directory"},
  };
  for (const Row& row : rows) {
    std::string shown;
    for (const std::string& a : row.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const std::variant<sync::Options, std::string> got = sync::ParseOptions(row.args);
    if (!row.command) {
      ASSERT_TRUE(std::holds_alternative<std::string>(got));
      EXPECT_NE(std::get<std::string>(got).find(row.why), std::string::npos)
          << std::get<std::string>(got);
    } else {
      ASSERT_TRUE(std::holds_alternative<sync::Options>(got)) << std::get<std::string>(got);
      EXPECT_EQ(std::get<sync::Options>(got).command, *row.command);
    }
  }
  const sync::Options o = std::get<sync::Options>(
      sync::ParseOptions({"push", "--db", "sqlite:x.db", "--site=Harbour", "/srv/site"}));
  EXPECT_EQ(o.db, "sqlite:x.db");
  EXPECT_EQ(o.site, "Harbour");
  EXPECT_EQ(o.directory, "/srv/site");
}

// A tape and stat.dat in a directory of their own, read as a push reads them.
class SyncFinalRecordsTest : public ::testing::Test {
 protected:
  SyncFinalRecordsTest() {
    site_.directory = tmp_.path();
    site_.drives.Set('C', tmp_.path());
  }

  void WriteStatus(const std::string& tape, long count, int check) const {
    testing::WriteStatus(tmp_.path() + "/stat.dat", tape, count, check);
  }

  sync::LocalTape Tape(const std::string& name) const {
    const std::string path = tmp_.path() + "/" + name;
    return {
        .source = {.shown = name, .path = path, .file_name = name, .date = report::TapeDate(name)},
        .size = 0,
        .time = 0};
  }

  // Writes tape `name`: its opening, then a line for each check number in `checks`, then
  // `unused` records a new tape is filled with.
  void WriteTape(const std::string& name, const std::vector<int>& checks, size_t unused = 3) {
    std::vector<R> records = {report_test::Opening(" 150")};
    for (int check : checks) records.push_back(SaleLine(check));
    records.insert(records.end(), unused, R::Initial());
    testing::WriteRecords(tmp_.path() + "/" + name, records);
  }

  testing::TempDir tmp_{"velp-final"};
  Site site_;
};

TEST_F(SyncFinalRecordsTest, TheSaleBeingRungAndWhatIsNotYetCountedWait) {
  struct Row {
    const char* name;
    std::string tape;
    std::vector<int> checks;  // the check number of each line
    size_t unused;
    std::string current;  // the tape stat.dat names
    long count;
    int check;
    size_t final;  // records 1 to this are final
    bool complete;
    long held;
  };
  const Row rows[] = {
      {"a closed tape: its opening and every line",
       "a122226.TAP",
       {1, 1, 2},
       3,
       "a122326.TAP",
       1,
       3,
       4,
       true,
       0},
      {"the current tape less the sale being rung",
       "a122326.TAP",
       {4, 4, 5, 5},
       3,
       "a122326.TAP",
       5,
       5,
       3,
       false,
       2},
      {"only the trailing lines of the check in progress",
       "a122326.TAP",
       {5, 6, 5},
       3,
       "a122326.TAP",
       4,
       5,
       3,
       false,
       1},
      {"the current tape ends at stat.dat's count",
       "a122326.TAP",
       {4, 5, 6},
       3,
       "a122326.TAP",
       3,
       7,
       3,
       false,
       1},
      {"a count past the tape's line end",
       "a122326.TAP",
       {4, 5},
       3,
       "a122326.TAP",
       5,
       6,
       3,
       false,
       0},
      {"stat.dat's name in another case",
       "A122326.tap",
       {4, 5},
       3,
       "a122326.TAP",
       3,
       5,
       2,
       false,
       1},
      {"the current tape without lines", "a122326.TAP", {}, 3, "a122326.TAP", 1, 1, 1, false, 0},
      {"a tape without lines before the current one",
       "a122226.TAP",
       {},
       3,
       "a122326.TAP",
       1,
       1,
       1,
       true,
       0},
      {"a tape without lines after the current one waits",
       "b122326.TAP",
       {},
       3,
       "a122326.TAP",
       1,
       1,
       0,
       true,
       0},
      {"no tape current yet: a tape without lines waits",
       "a122326.TAP",
       {},
       3,
       "",
       0,
       1,
       0,
       true,
       0},
      {"no tape current yet: every line of a tape is final",
       "a122326.TAP",
       {1, 2},
       3,
       "",
       0,
       2,
       3,
       true,
       0},
      {"a tape without an unused record after its lines",
       "a122226.TAP",
       {1, 2, 3},
       0,
       "a122326.TAP",
       1,
       1,
       4,
       true,
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(tmp_.path());
    std::filesystem::create_directory(tmp_.path());
    WriteTape(row.tape, row.checks, row.unused);
    WriteStatus(row.current, row.count, row.check);
    const ScopedSite installed(site_);
    const sync::FinalRecords got = sync::ReadFinalRecords(Tape(row.tape));
    EXPECT_EQ(got.records.size(), row.final);
    EXPECT_EQ(got.complete, row.complete);
    EXPECT_EQ(got.held, row.held);
    EXPECT_FALSE(got.busy);
    const std::string file = testing::ReadFileBytes(tmp_.path() + "/" + row.tape);
    for (size_t i = 0; i < got.records.size(); ++i) {
      EXPECT_EQ(testing::RecordBytes(got.records[i]), file.substr(i * R::kSize, R::kSize))
          << "record " << i + 1;
    }
  }
}

TEST_F(SyncFinalRecordsTest, AFileThatCannotBeReadAsATapeIsRefusedByName) {
  const ScopedSite installed(site_);
  testing::WriteFileBytes(tmp_.path() + "/a122326.TAP", "");
  EXPECT_EQ(testing::ErrorOf([&] { sync::ReadFinalRecords(Tape("a122326.TAP")); }),
            kErrFileNotFound)
      << "no stat.dat";
  EXPECT_EQ(testing::ErrorOf([] { (void)sync::CurrentTape(); }), kErrFileNotFound);
  WriteStatus("a122326.TAP", 1, 1);
  EXPECT_EQ(sync::CurrentTape(), "a122326.TAP");
  EXPECT_TRUE(sync::ReadFinalRecords(Tape("a122326.TAP")).records.empty()) << "an empty file";
  testing::WriteFileBytes(tmp_.path() + "/a122326.TAP", std::string(R::kSize + 5, ' '));
  try {
    sync::ReadFinalRecords(Tape("a122326.TAP"));
    ADD_FAILURE() << "a tape of 113 bytes was read";
  } catch (const sync::SiteFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "a122326.TAP: 113 bytes, not a whole number of 108-byte records");
  }
  try {
    sync::ReadFinalRecords(Tape("b122326.TAP"));
    ADD_FAILURE() << "a missing tape was read";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kErrFileNotFound);
    EXPECT_EQ(e.where(), "b122326.TAP");
  }
}

// Which records of a journal a push takes, by where its tape stands to the current one and how
// whole the journal is.
TEST(SyncFinalJournalTest, TheRecordsThatStandOnTheirOwnAndNoTornOneAreFinal) {
  const JournalEntry opened =
      JournalEntry(JournalKind::kTapeOpened).Operator(1).Amount(15000).Text("b122326.TAP");
  struct Row {
    const char* name;
    std::string tape;
    std::vector<JournalEntry> entries;
    std::string tail;     // bytes after the records
    std::string current;  // the tape stat.dat names
    bool waits;
    size_t final;
    bool complete;
  };
  const Row rows[] = {
      {"the current tape's",
       "a122326.TAP",
       {opened, CashTender(1, 100)},
       "",
       "a122326.TAP",
       false,
       2,
       false},
      {"stat.dat's name in another case",
       "A122326.tap",
       {opened},
       "",
       "a122326.TAP",
       false,
       1,
       false},
      {"a tape's before the current one",
       "a122226.TAP",
       {opened, CashTender(1, 100)},
       "",
       "a122326.TAP",
       false,
       2,
       true},
      {"a torn last record waits",
       "a122226.TAP",
       {opened, CashTender(1, 100)},
       "torn",
       "a122326.TAP",
       false,
       2,
       false},
      {"a tape after the current one holding only its opening waits",
       "b122326.TAP",
       {opened},
       "",
       "a122326.TAP",
       true,
       0,
       false},
      {"no tape current yet: only an opening waits",
       "a122326.TAP",
       {opened},
       "",
       "",
       true,
       0,
       false},
      {"no tape current yet: a journal with more is final",
       "a122326.TAP",
       {opened, CashTender(1, 100)},
       "",
       "",
       false,
       2,
       true},
      {"a tape after the current one with more than its opening",
       "b122326.TAP",
       {opened, CashTender(1, 100)},
       "",
       "a122326.TAP",
       false,
       2,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StationDir station("TEST BAR", "TILL 1");
    station.WriteJournal(row.tape, "", row.entries);
    const std::string path = station.JournalFile(row.tape);
    testing::WriteFileBytes(path, testing::ReadFileBytes(path) + row.tail);
    Site site;
    site.directory = station.dir();
    site.drives.Set('C', station.dir());
    const ScopedSite installed(site);
    const std::vector<sync::LocalJournal> found =
        sync::FindJournals({{.source = {.shown = "C:\\TAPES\\" + row.tape,
                                        .path = station.Path("tapes/" + row.tape),
                                        .file_name = row.tape,
                                        .date = report::TapeDate(row.tape)},
                             .size = 0,
                             .time = 0}});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].shown, "C:\\TAPES\\" + row.tape.substr(0, 8) + "JNL");
    EXPECT_EQ(found[0].size, static_cast<int64_t>(testing::ReadFileBytes(path).size()));
    const sync::FinalJournal got = sync::ReadFinalJournal(found[0], row.current);
    EXPECT_EQ(got.waits, row.waits);
    EXPECT_EQ(got.records.size(), row.final);
    EXPECT_EQ(got.complete(), row.complete);
    EXPECT_EQ(got.torn_bytes, static_cast<long>(row.tail.size()));
    EXPECT_TRUE(got.fault.ok()) << got.fault.message;
    const std::string file = testing::ReadFileBytes(path);
    for (size_t i = 0; i < got.records.size(); ++i) {
      EXPECT_EQ(testing::RecordBytes(got.records[i]),
                file.substr((i + 1) * kJournalRecordSize, kJournalRecordSize))
          << "record " << i + 1;
    }
  }
}

TEST(SyncJournalRowsTest, ARecordKeepsItsBytesBesideItsDecodedFields) {
  JournalRecord r = JournalEntry(JournalKind::kTabPayment)
                        .Operator(7)
                        .Check(-12)
                        .Table(14)
                        .Amount(-371)
                        .Tendered(500)
                        .Tip(50)
                        .Change(79)
                        .Text("VISA Caf\x82")
                        .Record("BAR 1", {2026, 12, 23, 19, 45, 3});
  r.SetUnsigned(JournalRecord::kSequence, 41);
  r.SetUnsigned(JournalRecord::kStepId, 0xfedcba9876543210ull);
  r.SetUnsigned(JournalRecord::kPart, 2);
  r.SetUnsigned(JournalRecord::kParts, 3);
  Sha256Digest chain;
  for (size_t i = 0; i < chain.size(); ++i) chain[i] = static_cast<uint8_t>(i);
  r.SetRaw(JournalRecord::kChain, chain);
  const std::vector<db::Value> row = sync::JournalRecordRow(9, r);
  ASSERT_EQ(row.size(), sync::JournalRecordColumns().size());
  const std::vector<db::Value> expected = {
      int64_t{9},
      int64_t{41},
      int64_t{3},
      std::string("tab_payment"),
      int64_t{0},
      std::string("2026-12-23T19:45:03"),
      std::string("BAR 1"),
      int64_t{7},
      int64_t{-12},
      int64_t{14},
      int64_t{0},
      static_cast<int64_t>(0xfedcba9876543210ull),
      int64_t{2},
      int64_t{3},
      int64_t{0},
      int64_t{0},
      int64_t{-371},
      int64_t{500},
      int64_t{50},
      int64_t{79},
      std::string("VISA Caf\xc3\xa9"),
      std::string("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"),
      db::Bytes{testing::RecordBytes(r)}};
  EXPECT_EQ(row, expected);

  // A kind this program does not know is loaded as it is, without a name; a time that is no
  // time is NULL.
  JournalRecord odd = r;
  odd.SetUnsigned(JournalRecord::kKind, 99);
  odd.SetText(JournalRecord::kTime, "20261323194503");
  const std::vector<db::Value> odd_row = sync::JournalRecordRow(9, odd);
  EXPECT_EQ(odd_row[2], db::Value(int64_t{99}));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(odd_row[3]));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(odd_row[5]));

  // Two records differ in the fields that differ; the digest tells any byte of them.
  JournalRecord there = r;
  EXPECT_TRUE(sync::JournalDifferences(r, there).empty());
  there.SetSigned(JournalRecord::kAmount, 942);
  there.SetText(JournalRecord::kText, "CASH");
  EXPECT_EQ(sync::JournalDifferences(r, there),
            (std::vector<std::string>{"amount -3.71 here, 9.42 in the database",
                                      "text \"VISA Caf\xc3\xa9" + std::string(23, ' ') +
                                          "\" here, \"CASH" + std::string(28, ' ') +
                                          "\" in the database"}));
  for (size_t i = 0; i < kJournalRecordSize; ++i) {
    JournalRecord changed = r;
    changed.bytes[i] ^= 0x01;
    const JournalRecord pair[] = {r, r};
    const JournalRecord changed_pair[] = {r, changed};
    EXPECT_NE(sync::JournalDigest(pair), sync::JournalDigest(changed_pair)) << "byte " << i;
  }
  const JournalRecord one[] = {r};
  EXPECT_NE(sync::JournalDigest(one), sync::JournalDigest({})) << "a record more";
}

TEST(SyncTapeRowsTest, ARecordKeepsItsBytesBesideItsDecodedFields) {
  R line = testing::MakeTapeLine({.cls = "f",
                                  .op = 12,
                                  .quantity = 2,
                                  .price = " 1234.5",
                                  .tax = " 74.07",
                                  .amount = " 1308.57",
                                  .description = "Caf\x82 cr\x8ame",
                                  .time = "0905",
                                  .code = "02",
                                  .check = 321,
                                  .table = 14});
  const std::vector<db::Value> row = sync::TapeRecordRow(9, 42, line);
  ASSERT_EQ(row.size(), sync::TapeRecordColumns().size());
  const std::vector<db::Value> expected = {
      int64_t{9},           int64_t{42},
      std::string("09:05"), int64_t{12},
      std::string("f"),     int64_t{2},
      int64_t{123450},      int64_t{7407},
      int64_t{130857},      std::string("Caf\xc3\xa9 cr\xc3\xa8me"),
      int64_t{321},         int64_t{14},
      std::string("02"),    db::Bytes{testing::RecordBytes(line)}};
  EXPECT_EQ(row, expected);

  // A blank time stamp, check and table number are NULL; a value past BIGINT's cents too.
  R blank = line;
  blank.SetText(R::kTimeStamp, "");
  blank.SetText(R::kCheckNumber, "");
  blank.SetText(R::kTable, "");
  blank.SetText(R::kAmount, " 1E+30");
  const std::vector<db::Value> nulls = sync::TapeRecordRow(9, 43, blank);
  for (size_t column : {2u, 8u, 10u, 11u}) {
    EXPECT_TRUE(std::holds_alternative<std::monostate>(nulls[column])) << "column " << column;
  }
}

TEST(SyncTapeRowsTest, TwoRecordsDifferInTheFieldsThatDiffer) {
  const R here = testing::MakeTapeLine({.amount = " 9.99", .check = 3});
  R there = here;
  EXPECT_TRUE(sync::Differences(here, there).empty());
  EXPECT_EQ(sync::Digest({here}, 1), sync::Digest({there}, 1));
  there.SetText(R::kAmount, " 2.12");
  there.SetInt(R::kCheckNumber, 4);
  EXPECT_EQ(sync::Differences(here, there),
            (std::vector<std::string>{"amount \" 9.99   \" here, \" 2.12   \" in the database",
                                      "check number 3 here, 4 in the database"}));
  // The digest tells every one-byte change of a record from the record.
  for (size_t i = 0; i < R::kSize; ++i) {
    R changed = here;
    changed.bytes[i] ^= 0x01;
    EXPECT_NE(sync::Digest({here, here}, 2), sync::Digest({here, changed}, 2)) << "byte " << i;
  }
  EXPECT_EQ(sync::Digest({here, there}, 1), sync::Digest({here}, 1)) << "only the first counted";
}

}  // namespace
}  // namespace velp::sync_test
