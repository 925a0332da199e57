// velpsite backup and velpsite locktest as a site runs them: the copy of a site with its
// tapes, tabs, journal and private operator file, taken while a station holds its tape, waits
// for a tab another program holds and gives up on one held too long, never copies a record
// half written while lines are appended under stat.dat's lock, copies velp.db through SQLite
// while a push writes it, and reports the same figures as the site; locktest holds a tab's lock
// until Enter.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shared/base/errors.h"
#include "shared/io/recordfile.h"
#include "shared/io/site.h"
#include "shared/records/checkline_record.h"
#include "shared/records/status_file.h"
#include "shared/records/status_record.h"
#include "shared/records/tape.h"
#include "sitetools/backup.h"
#include "tests/support/line_record.h"
#include "tests/support/site_records.h"
#include "tests/sync_site.h"
#include "tests/test_util.h"
#ifdef VELP_HAVE_VTERM
#include "tests/pty_harness.h"
#endif

namespace velp::sitetools {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::RunResult;
using testing::WriteFileBytes;

const fs::path kBuiltSite = fs::path(VELP_BIN_DIR) / ".." / "demo-site";
const std::string kVelpsite = std::string(VELP_BIN_DIR) + "/velpsite";

CheckLineRecord Line(long r, int check = 1) {
  return testing::MakeLine({.time_stamp = "1930",
                            .am_pm = "p",
                            .operator_number = 3,
                            .line_class = "B",
                            .quantity = 1,
                            .price = " 4.2",
                            .tax = " .252",
                            .amount = " 4.452",
                            .remark = "",
                            .description = "Line " + std::to_string(r),
                            .check_number = check,
                            .table = std::nullopt});
}

std::string Bytes(const CheckLineRecord& r) { return testing::RecordBytes(r); }

// Every regular file under `dir`, by its path relative to it, with its bytes.
std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file() && !e.is_symlink()) {
      files[fs::relative(e.path(), dir).string()] = ReadFileBytes(e.path().string());
    }
  }
  return files;
}

class SiteBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::is_directory(kBuiltSite)) << kBuiltSite << " is not built";
    fs::copy(kBuiltSite, site_, fs::copy_options::recursive);
    settings_.directory = site_.string();
  }

  std::string Tape() const { return (site_ / "tapes/a122326.TAP").string(); }

  // A day under way: four lines on the current tape (stat.dat counts three: the fourth is a
  // line whose count was not written yet), a tab with two lines, an older tape.
  void RingADay() {
    std::string tape = ReadFileBytes(Tape());
    for (long r = 2; r <= 5; ++r) tape.replace((r - 1) * 108, 108, Bytes(Line(r, r < 4 ? 1 : 2)));
    WriteFileBytes(Tape(), tape);
    testing::WriteStatus((site_ / "stat.dat").string(), "a122326.TAP", 4, 2);
    CheckLineRecord header = CheckLineRecord::EmptyTabHeader();
    header.SetInt(CheckLineRecord::kProductPage, 4);
    testing::WriteRecords((site_ / "PROD/tab12.chk").string(),
                          std::vector<CheckLineRecord>{header, Line(2), Line(3)});
    testing::WriteRecords(
        (site_ / "tapes/a122226.TAP").string(),
        std::vector<CheckLineRecord>{Line(1), Line(2), CheckLineRecord::Initial()});
  }

  RunResult Backup(const std::string& dest, std::vector<std::string> env = {}) const {
    testing::RunOptions options;
    options.cwd = site_.string();
    options.env = std::move(env);
    options.unset_env = {"VELP_DRIVE_C", "VELP_DRIVE_G", "VELP_DRIVE_D"};
    return testing::RunProgram(kVelpsite, {"backup", dest}, options);
  }

  testing::TempDir tmp_{"velp-backup"};
  const fs::path root_ = tmp_.path();
  const fs::path site_ = root_ / "site";
  const fs::path copy_ = root_ / "copy";
  Site settings_;
};

TEST_F(SiteBackupTest, CopiesEveryFileAsItsWritersLeaveIt) {
  RingADay();
  // A journal beside the tape: a header naming 256-byte records, two records and the start
  // of a third being written.
  std::string journal = "VELPJNL " + std::string("\x01\x00\x00\x01", 4) + std::string(244, 'h');
  journal += std::string(256, 'a') + std::string(256, 'b') + std::string(100, 'c');
  WriteFileBytes((site_ / "tapes/a122326.JNL").string(), journal);
  // A tab file cut short in its last record; a link, which is not copied.
  WriteFileBytes((site_ / "PROD/tab13.chk").string(),
                 Bytes(CheckLineRecord::EmptyTabHeader()) + "part of a line");
  fs::create_symlink("/etc/hostname", site_ / "hostname-link");
  // A station holds the tape for its whole run: the copy is made all the same.
  const ScopedSite installed(settings_);
  std::optional<RecordFile> station_tape = OpenTape(Tape());

  const RunResult r = Backup(copy_.string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "velpsite: " + (site_ / "hostname-link").string() + ": a symbolic link, not copied\n");
  EXPECT_NE(r.out.find("a122326.TAP"), std::string::npos) << r.out;

  std::map<std::string, std::string> expected = Files(site_);
  expected["tapes/a122326.JNL"] = journal.substr(0, 3 * 256);
  expected["PROD/tab13.chk"] = Bytes(CheckLineRecord::EmptyTabHeader());
  EXPECT_EQ(Files(copy_), expected);
  EXPECT_FALSE(fs::exists(copy_ / "hostname-link"));
  EXPECT_EQ(fs::status(copy_ / "PASSWORD.DAT").permissions(),
            fs::status(site_ / "PASSWORD.DAT").permissions());
  EXPECT_EQ(fs::status(copy_ / "PASSWORD.DAT").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // No trace of the copy is left beside it.
  std::vector<std::string> beside;
  for (const auto& e : fs::directory_iterator(root_)) beside.push_back(e.path().filename());
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{"copy", "site"}));

  // The copy reports what the site reports.
  station_tape.reset();
  testing::RunOptions in_site;
  in_site.cwd = site_.string();
  testing::RunOptions in_copy;
  in_copy.cwd = copy_.string();
  const std::string report = std::string(VELP_BIN_DIR) + "/velpreport";
  const RunResult of_site = testing::RunProgram(report, {"--csv", "tapes"}, in_site);
  const RunResult of_copy = testing::RunProgram(report, {"--csv", "tapes"}, in_copy);
  EXPECT_EQ(of_site.status, 0) << of_site.err;
  EXPECT_NE(of_site.out.find("open_tab,12,2,2,8.90"), std::string::npos) << of_site.out;
  EXPECT_EQ(of_copy.out, of_site.out);
}

TEST_F(SiteBackupTest, WaitsForATabAnotherProgramHoldsAndGivesUpOnOneHeldTooLong) {
  const ScopedSite installed(settings_);
  const std::string tab = (site_ / "PROD/tab12.chk").string();
  {
    // Held for a moment, as a station holds a tab to ring a line.
    std::optional<RecordFile> held = RecordFile::Open(tab, 108, {.write = true});
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      held.reset();
    });
    const RunResult r = Backup(copy_.string());
    release.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Files(copy_), Files(site_));
  }
  {
    // Held past the wait: nothing is made.
    RecordFile held = RecordFile::Open(tab, 108, {.write = true});
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = Backup((root_ / "second").string());
    EXPECT_GE(std::chrono::steady_clock::now() - start, kLockWait);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "velpsite: " + tab + ": error 70 (file held by another station)\n");
    EXPECT_FALSE(fs::exists(root_ / "second"));
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(root_)) beside.push_back(e.path().filename());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"copy", "site"}));
  }
}

// A station appends lines as fast as the disk takes them, each under stat.dat's lock as the
// station's tape append takes it: every copy holds whole lines up to its line end, each the
// line written there, and a stat.dat that counts no more than the copied tape holds.
TEST_F(SiteBackupTest, NoCopyHoldsALineHalfWritten) {
  const ScopedSite installed(settings_);
  std::atomic<bool> stop = false;
  std::atomic<long> written = 1;
  std::thread station([&] {
    RecordFile tape = OpenTape(Tape());
    for (long r = 2; !stop && r < 2000; ++r) {
      CheckLineRecord line = Line(r);
      for (;;) {
        try {
          AppendToTape(tape, line, 1);
          break;
        } catch (const Error& e) {
          if (e.number() != kErrFileHeld) throw;  // the backup holds stat.dat for a moment
        }
      }
      written = r;
      // A bar rings a line in milliseconds at the quickest, not back to back.
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  std::vector<std::string> copies;
  for (int i = 0; i < 4; ++i) {
    while (written < 20 * (i + 1)) std::this_thread::yield();
    const std::string dest = (root_ / ("copy" + std::to_string(i))).string();
    const RunResult r = Backup(dest);
    EXPECT_EQ(r.status, 0) << r.err;
    copies.push_back(dest);
  }
  stop = true;
  station.join();
  for (const std::string& dest : copies) {
    SCOPED_TRACE(dest);
    const std::string tape = ReadFileBytes(dest + "/tapes/a122326.TAP");
    ASSERT_EQ(tape.size() % 108, 0u);
    const CheckLineRecord unused = CheckLineRecord::Initial();
    long end = 1;
    for (long r = 2; r <= static_cast<long>(tape.size() / 108); ++r) {
      const std::string record = tape.substr(static_cast<size_t>(r - 1) * 108, 108);
      if (record == Bytes(unused)) break;
      ASSERT_EQ(record, Bytes(Line(r))) << "record " << r;
      end = r;
    }
    for (long r = end + 1; r <= static_cast<long>(tape.size() / 108); ++r) {
      ASSERT_EQ(tape.substr(static_cast<size_t>(r - 1) * 108, 108), Bytes(unused)) << r;
    }
    const StatusRecord status =
        testing::RecordAt<StatusRecord>(ReadFileBytes(dest + "/stat.dat"), 1);
    EXPECT_LE(status.Int(StatusRecord::kRecordCount), end);
    EXPECT_GT(end, 1);
  }
}

TEST_F(SiteBackupTest, CopiesTheSharedTablesOfDriveGByTheirLetter) {
  const fs::path shared = root_ / "shared";
  fs::create_directories(shared / "prod");
  WriteFileBytes((shared / "prod/tables.dat").string(), std::string(5 * 20, ' '));
  testing::WriteRecords((shared / "prod/tab3.chk").string(),
                        std::vector<CheckLineRecord>{CheckLineRecord::EmptyTabHeader()});
  WriteFileBytes((shared / "notes.txt").string(), "not the tables");
  const RunResult r = Backup(copy_.string(), {"VELP_DRIVE_G=" + shared.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> expected = Files(site_);
  expected["G/PROD/tables.dat"] = std::string(5 * 20, ' ');
  expected["G/PROD/tab3.chk"] = ReadFileBytes((shared / "prod/tab3.chk").string());
  // The folder keeps its spelling on disk inside the letter's.
  std::map<std::string, std::string> copied = Files(copy_);
  std::map<std::string, std::string> folded;
  for (auto& [name, bytes] : copied) {
    std::string key = name;
    if (key.starts_with("G/prod/")) key = "G/PROD/" + key.substr(7);
    folded[key] = bytes;
  }
  EXPECT_EQ(folded, expected);
  EXPECT_NE(r.out.find("map drive G to " + (copy_ / "G").string()), std::string::npos) << r.out;
}

TEST_F(SiteBackupTest, RefusesADestinationItCannotUse) {
  fs::create_directory(root_ / "full");
  WriteFileBytes((root_ / "full/old.txt").string(), "kept");
  struct Row {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;
  } rows[] = {
      {"not empty",
       {"backup", (root_ / "full").string()},
       1,
       "velpsite: " + (root_ / "full").string() +
           ": exists and is not an empty directory; a backup needs a new one\n"},
      {"inside the site",
       {"backup", "tapes/copy"},
       1,
       "velpsite: tapes/copy: lies in " + site_.string() + ", which it would copy\n"},
      {"no destination", {"backup"}, 2, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::RunOptions options;
    options.cwd = site_.string();
    const RunResult r = testing::RunProgram(kVelpsite, row.args, options);
    EXPECT_EQ(r.status, row.status);
    if (!row.err.empty()) {
      EXPECT_EQ(r.err, row.err);
    }
    EXPECT_EQ(Files(site_), Files(fs::path(kBuiltSite)));
    EXPECT_EQ(ReadFileBytes((root_ / "full/old.txt").string()), "kept");
  }
  // Run anywhere but a site directory, it says where to run it.
  fs::create_directory(root_ / "elsewhere");
  testing::RunOptions elsewhere;
  elsewhere.cwd = (root_ / "elsewhere").string();
  const RunResult r = testing::RunProgram(kVelpsite, {"backup", copy_.string()}, elsewhere);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("stat.dat: not found; run the backup in the site directory"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(copy_));
}

// A station's push into its velp.db stopped half-way through its writes (strace stops it at
// the middle one of the writes a push makes), the backup taken then, the push let go on: the
// copy's velp.db is a whole database that holds the tapes the push had committed, each whole
// and as the push left it, and nothing of the tape it was writing; the log SQLite keeps beside
// it is not copied.
TEST(SiteBackupDatabaseTest, ABackupTakenWhileAPushRunsHoldsWholeTapes) {
  sync_test::StationDir station("TEST BAR", "TILL 1");
  sync_test::WriteDay(station);
  sync_test::WriteEarlierTapes(station, 20, 100);
  testing::TempDir tmp("velp-backup-db");
  const std::string log = tmp.path() + "/strace.log";
  const std::string velpsync = std::string(VELP_BIN_DIR) + "/velpsync";
  testing::RunOptions options;
  options.cwd = station.dir();
  const char* given = std::getenv("ASAN_OPTIONS");  // the leak check cannot run under ptrace
  options.env = {std::string("ASAN_OPTIONS=") + (given ? std::string(given) + ":" : "") +
                 "verify_asan_link_order=0:detect_leaks=0"};
  options.unset_env = {"VELP_DRIVE_C", "VELP_DRIVE_G"};
  // The writes of a push into a new database of its own, counted.
  const RunResult counted =
      testing::RunProgram("strace",
                          {"-f", "-o", log, "-e", "trace=pwrite64", velpsync, "push", "--db",
                           "sqlite:" + tmp.path() + "/counted.db"},
                          options);
  ASSERT_EQ(counted.status, 0) << counted.err;
  int writes = 0;
  for (size_t at = 0; (at = ReadFileBytes(log).find("pwrite64(", at)) != std::string::npos; ++at) {
    ++writes;
  }
  ASSERT_GT(writes, 20);

  std::future<RunResult> push = std::async(std::launch::async, [&] {
    return testing::RunProgram(
        "strace",
        {"-f", "-o", log, "-e", "trace=pwrite64", "-e",
         "inject=pwrite64:signal=STOP:when=" + std::to_string(writes / 2), velpsync, "push"},
        options);
  });
  pid_t stopped = 0;
  for (int wait = 0; wait < 6000 && stopped == 0; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
      if (line.find("--- stopped by SIGSTOP ---") != std::string::npos) stopped = std::stoi(line);
    }
  }
  ASSERT_NE(stopped, 0) << "the push was not stopped: " << ReadFileBytes(log);
  testing::RunOptions in_site;
  in_site.cwd = station.dir();
  in_site.unset_env = {"VELP_DRIVE_C", "VELP_DRIVE_G"};
  const std::string dest = tmp.path() + "/copy";
  const RunResult backup = testing::RunProgram(kVelpsite, {"backup", dest}, in_site);
  kill(stopped, SIGCONT);
  const RunResult pushed = push.get();
  ASSERT_EQ(backup.status, 0) << backup.err;
  EXPECT_NE(backup.out.find("; 1 SQLite database."), std::string::npos) << backup.out;
  EXPECT_EQ(pushed.status, 0) << pushed.err;
  for (const char* end : {"-wal", "-shm", "-journal"}) {
    EXPECT_FALSE(fs::exists(dest + "/velp.db" + end)) << end;
  }

  std::unique_ptr<sync_test::Engine> sqlite = sync_test::MakeEngine("sqlite");
  std::unique_ptr<db::Database> copy = sqlite->Connect("sqlite:" + dest + "/velp.db");
  std::unique_ptr<db::Database> site = sqlite->Connect("sqlite:" + station.Path("velp.db"));
  EXPECT_EQ(copy->Run("PRAGMA integrity_check").at(0).Text(0), "ok");
  const std::string records =
      "SELECT r.record, r.raw FROM tape_records r JOIN tapes t ON t.id = r.tape_id "
      "WHERE t.name = $1 ORDER BY r.record";
  const db::Rows tapes = copy->Run("SELECT name, records FROM tapes ORDER BY name");
  EXPECT_GT(tapes.size(), 0u) << "the push had committed tapes before it was stopped";
  EXPECT_LT(tapes.size(), 22u) << "the push had tapes to go when it was stopped";
  const auto values = [&](db::Database& db, const std::string& tape) {
    std::vector<std::vector<db::Value>> out;
    for (db::Row& row : db.Run(records, {tape})) out.push_back(std::move(row.values));
    return out;
  };
  for (const db::Row& tape : tapes) {
    SCOPED_TRACE(tape.Text(0));
    const std::vector<std::vector<db::Value>> held = values(*copy, tape.Text(0));
    EXPECT_EQ(static_cast<int64_t>(held.size()), tape.Int(1)) << "the tape is whole";
    EXPECT_EQ(held, values(*site, tape.Text(0))) << "as the push left it";
  }
}

#ifdef VELP_HAVE_VTERM
// locktest holds the tab's lock until Enter: meanwhile an open for update, as a station makes
// it, is refused with error 70; afterwards it succeeds, and the tab is as it was.
TEST_F(SiteBackupTest, LockTestHoldsTheTabUntilEnter) {
  const std::string tab = (site_ / "PROD/tab12.chk").string();
  const std::string before = ReadFileBytes(tab);
  PtySession s({kVelpsite, "locktest", "12"},
               PtyOptions{.working_dir = site_.string(), .env = {"VELP_DRIVE_G="}});
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("Press Enter to let the tab go.")) << s.ScreenText();
  EXPECT_NE(s.ScreenText().find("Holding the lock of c:\\PROD\\tab12.chk"), std::string::npos)
      << s.ScreenText();
  EXPECT_EQ(testing::ErrorOf([&] { RecordFile::Open(tab, 108, {.write = true}); }), kErrFileHeld);
  s.SendEnter();
  EXPECT_EQ(s.WaitExit(), 0) << s.ScreenText() << s.Stderr();
  EXPECT_EQ(testing::ErrorOf([&] { RecordFile::Open(tab, 108, {.write = true}); }), 0);
  EXPECT_EQ(ReadFileBytes(tab), before);
}
#endif

TEST_F(SiteBackupTest, LockTestReportsATabAlreadyHeldAndABadTable) {
  const std::string tab = (site_ / "PROD/tab12.chk").string();
  RecordFile held = RecordFile::Open(tab, 108, {.write = true});
  testing::RunOptions options;
  options.cwd = site_.string();
  options.unset_env = {"VELP_DRIVE_G"};
  const RunResult r = testing::RunProgram(kVelpsite, {"locktest", "12"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("error 70"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the locks reach this machine"), std::string::npos) << r.err;
  for (const char* bad : {"0", "100", "x", "12a"}) {
    SCOPED_TRACE(bad);
    const RunResult b = testing::RunProgram(kVelpsite, {"locktest", bad}, options);
    EXPECT_EQ(b.status, 2);
    EXPECT_EQ(b.err, std::string("velpsite: locktest: the table is a number from 1 to 99, not \"") +
                         bad + "\"\n");
  }
}

}  // namespace
}  // namespace velp::sitetools
