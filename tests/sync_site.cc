#include "tests/sync_site.h"

#include <cstdio>
#include <filesystem>
#include <map>

#include "shared/db/url.h"
#include "shared/io/site.h"
#include "shared/records/journal_check.h"
#include "tests/support/site_records.h"

namespace velp::sync_test {
namespace {

namespace fs = std::filesystem;
using R = CheckLineRecord;
using JR = JournalRecord;

constexpr LocalTime kOpened{2026, 12, 23, 17, 0, 0};
constexpr LocalTime kRung{2026, 12, 23, 19, 30, 0};

// The template's Setup.Var with the value of line `number` ("03") replaced.
std::string WithValue(std::string text, const std::string& number, const std::string& value) {
  const size_t line = text.find("\n" + number + " ");
  if (line == std::string::npos) {
    ADD_FAILURE() << "Setup.Var has no value line " << number;
    return text;
  }
  const size_t open = text.find('*', line);
  const size_t close = text.find('*', open + 1);
  return text.replace(open + 1, close - open - 1, value);
}

std::string Shown(const db::Value& v) {
  if (const int64_t* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
  if (const std::string* s = std::get_if<std::string>(&v)) return "\"" + *s + "\"";
  if (const db::Bytes* b = std::get_if<db::Bytes>(&v)) {
    std::string hex;
    char two[3];
    for (unsigned char c : b->data) {
      std::snprintf(two, sizeof two, "%02x", c);
      hex += two;
    }
    return "x" + hex;
  }
  return "NULL";
}

class SqliteEngine final : public Engine {
 public:
  SqliteEngine() { fs::create_directory(Home()); }
  std::string name() const override { return "sqlite"; }
  // An empty file is an empty database.
  std::string NewDatabase() override {
    const std::string path = Home() + "/case" + std::to_string(++made_) + ".db";
    testing::WriteFileBytes(path, "");
    return "sqlite:" + path;
  }
  std::unique_ptr<db::Database> Connect(const std::string& url) override {
    return db::Open(std::get<db::Url>(db::ParseUrl(url, "/")), db::Access::kWrite);
  }
  void Reset(const std::string& url) override {
    const std::string path = std::get<db::Url>(db::ParseUrl(url, "/")).target;
    for (const char* end : {"-wal", "-shm", "-journal"}) fs::remove(path + end);
    testing::WriteFileBytes(path, "");
  }
  std::string DumpOf(const std::string& url) override { return Dump(*Connect(url)); }
  // The folder of the files moved away: a share or disk that is not there.
  bool Stop() override {
    fs::rename(Home(), Home() + "-away");
    return true;
  }
  bool Start() override {
    fs::rename(Home() + "-away", Home());
    return true;
  }

 private:
  std::string Home() const { return tmp_.path() + "/databases"; }
  testing::TempDir tmp_{"velp-sqlite"};
  int made_ = 0;
};

class PostgresEngine final : public Engine {
 public:
  std::string name() const override { return "postgresql"; }
  bool ok() const override { return server_.ok(); }
  std::string NewDatabase() override {
    const std::string name = "case" + std::to_string(++made_);
    server_.CreateDatabase(name);
    return server_.ConnectionString(name);
  }
  std::unique_ptr<db::Database> Connect(const std::string& url) override {
    return db::Open({.engine = db::Engine::kPostgres,
                     .target = url + " passfile=" + server_.password_file(),
                     .shown = "the test database"},
                    db::Access::kWrite);
  }
  void Reset(const std::string& url) override {
    Kept(url).Run(
        "DROP TABLE IF EXISTS journal_records, journals, open_tabs, tape_records, tapes, "
        "stations, sites, velp_schema");
  }
  std::string DumpOf(const std::string& url) override { return Dump(Kept(url)); }
  bool Stop() override {
    kept_.clear();
    return server_.Stop();
  }
  bool Start() override { return server_.Start(); }
  std::vector<std::string> Env() const override { return server_.ClientEnv(); }
  std::vector<std::string> Unset() const override { return testing::PostgresServer::ClientUnset(); }

  const testing::PostgresServer& server() const { return server_; }

 private:
  db::Database& Kept(const std::string& url) {
    std::unique_ptr<db::Database>& db = kept_[url];
    if (!db) db = Connect(url);
    return *db;
  }

  testing::PostgresServer server_;
  int made_ = 0;
  std::map<std::string, std::unique_ptr<db::Database>> kept_;
};

}  // namespace

StationDir::StationDir(const std::string& bar_name, const std::string& station_name)
    : station_(station_name) {
  std::string setup =
      testing::ReadFileBytes(std::string(VELP_SOURCE_DIR) + "/demo/template/Setup.Var");
  setup = WithValue(setup, "03", bar_name);
  setup = WithValue(setup, "11", station_name);
  testing::WriteFileBytes(Path("Setup.Var"), setup);
  fs::create_directory(Path("tapes"));
  fs::create_directory(Path("PROD"));
}

void StationDir::WriteTape(const std::string& name, const std::vector<CheckLineRecord>& lines,
                           size_t unused) const {
  std::vector<CheckLineRecord> records = {report_test::Opening(" 150")};
  records.insert(records.end(), lines.begin(), lines.end());
  records.insert(records.end(), unused, R::Initial());
  testing::WriteRecords(Path("tapes/" + name), records);
}

void StationDir::WriteJournal(const std::string& tape,
                              const std::vector<std::vector<JournalEntry>>& steps) const {
  report_test::WriteJournalIn(dir_, tape, station_, steps);
}

void StationDir::WriteStatus(const std::string& tape, long count, int check) const {
  testing::WriteStatus(Path("stat.dat"), tape, count, check);
}

void StationDir::WriteTab(int table, int op, const std::vector<CheckLineRecord>& lines) const {
  CheckLineRecord header = CheckLineRecord::EmptyTabHeader();
  header.SetInt(R::kOperator, op);
  header.SetInt(R::kProductPage, static_cast<double>(lines.size() + 2));
  std::vector<CheckLineRecord> records{header};
  records.insert(records.end(), lines.begin(), lines.end());
  testing::WriteRecords(Path("PROD/tab" + std::to_string(table) + ".chk"), records);
}

std::string StationDir::JournalFile(const std::string& tape) const {
  return Path("tapes/" + tape.substr(0, tape.find('.')) + ".JNL");
}

void StationDir::WriteJournal(const std::string& tape, const std::string& previous,
                              const std::vector<JournalEntry>& entries) const {
  Site site;
  site.directory = dir_;
  site.drives.Set('C', dir_);
  const ScopedSite installed(site);
  fs::remove(JournalFile(tape));
  Journal::Create(Path("tapes/" + tape), previous.empty() ? "" : Path("tapes/" + previous),
                  "TILL 1", kOpened);
  AppendJournal(tape, entries);
}

void StationDir::AppendJournal(const std::string& tape,
                               const std::vector<JournalEntry>& entries) const {
  const std::string path = JournalFile(tape);
  std::string bytes = testing::ReadFileBytes(path);
  const JournalContents j = ParseJournal(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "journal");
  Sha256Digest chain = StoredChain(j.records.empty() ? j.header->bytes : j.records.back().bytes);
  uint64_t sequence = j.records.size();
  for (const JournalEntry& entry : entries) {
    JR r = entry.Record("TILL 1", kRung);
    r.SetUnsigned(JR::kSequence, ++sequence);
    r.SetUnsigned(JR::kStepId, 0x5eed0000 + sequence);
    r.SetUnsigned(JR::kPart, 1);
    r.SetUnsigned(JR::kParts, 1);
    chain = ChainValue(chain, r.bytes);
    r.SetRaw(JR::kChain, chain);
    bytes += testing::RecordBytes(r);
  }
  testing::WriteFileBytes(path, bytes);
}

std::string StationDir::Contents() const {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
    if (entry.is_regular_file())
      files[entry.path().string()] = testing::ReadFileBytes(entry.path());
  }
  std::string out;
  for (const auto& [name, bytes] : files) out += name + "\n" + bytes + "\n";
  return out;
}

CheckLineRecord SaleLine(int check, const std::string& description, const std::string& amount) {
  return testing::MakeTapeLine({.amount = amount, .description = description, .check = check});
}

JournalEntry CashTender(int check, int64_t cents) {
  return JournalEntry(JournalKind::kCashSaleTender)
      .Operator(3)
      .Check(check)
      .Amount(cents)
      .Text("CASH");
}

void WriteDay(const StationDir& station) {
  station.WriteTape("a122226.TAP", {SaleLine(1), SaleLine(1, "Cola", " 2.12"), SaleLine(2),
                                    SaleLine(2, "Crisps", " 1.06"), SaleLine(3), SaleLine(3)});
  station.WriteTape("a122326.TAP", {SaleLine(4), SaleLine(4, "Cola", " 2.12"), SaleLine(5),
                                    SaleLine(6, "Wine", " 5.30"), SaleLine(6)});
  const auto opened = [](const std::string& tape) {
    return JournalEntry(JournalKind::kTapeOpened).Operator(1).Amount(15000).Text(tape);
  };
  station.WriteJournal(
      "a122226.TAP", "",
      {opened("a122226.TAP"), CashTender(1, 583), CashTender(2, 477), CashTender(3, 742)});
  station.WriteJournal(
      "a122326.TAP", "a122226.TAP",
      {opened("a122326.TAP"), CashTender(4, 583), CashTender(5, 371),
       JournalEntry(JournalKind::kDrawerKick).Operator(3).Reason(DrawerReason::kNoSale)});
  station.WriteStatus("a122326.TAP", 6, 6);
  station.WriteTab(3, 2, {SaleLine(0, "Burger", " 9.54"), SaleLine(0, "Fries", " 3.18")});
  station.WriteTab(7, 4, {SaleLine(0, "Pint Stout", " 4.24")});
}

void CloseCheckSix(const StationDir& station) {
  station.WriteTape("a122326.TAP", {SaleLine(4), SaleLine(4, "Cola", " 2.12"), SaleLine(5),
                                    SaleLine(6, "Wine", " 5.30"), SaleLine(6), SaleLine(7)});
  station.AppendJournal("a122326.TAP", {CashTender(6, 901)});
  station.WriteStatus("a122326.TAP", 7, 7);
}

void WriteEarlierTapes(const StationDir& station, int tapes, int lines) {
  for (int day = 1; day <= tapes && day <= 20; ++day) {
    std::vector<CheckLineRecord> records;
    for (int i = 0; i < lines; ++i) records.push_back(SaleLine(100 * day + i / 3));
    char name[16];
    std::snprintf(name, sizeof name, "a12%02d26.TAP", day);
    station.WriteTape(name, records);
  }
}

std::unique_ptr<Engine> MakeEngine(const std::string& name) {
  if (name == "postgresql") return std::make_unique<PostgresEngine>();
  return std::make_unique<SqliteEngine>();
}

testing::RunResult RunSync(const Engine& engine, const std::string& cwd,
                           const std::vector<std::string>& args) {
  testing::RunOptions options;
  options.cwd = cwd;
  options.env = engine.Env();
  options.env.push_back("TZ=UTC");
  options.unset_env = engine.Unset();
  options.unset_env.insert(options.unset_env.end(), {"VELP_DRIVE_C", "VELP_DRIVE_G"});
  return testing::RunProgram(std::string(VELP_BIN_DIR) + "/velpsync", args, options);
}

std::string Dump(db::Database& db) {
  // Each query names its rows by the keys a person knows; the times of the pushes differ from
  // run to run and are left out.
  const char* const kQueries[] = {
      "SELECT 'schema', version FROM velp_schema ORDER BY version",
      "SELECT 'site', name FROM sites ORDER BY name",
      "SELECT 'station', s.name, st.name, st.host, st.directory FROM stations st "
      "JOIN sites s ON s.id = st.site_id ORDER BY s.name, st.name",
      "SELECT 'tape', s.name, st.name, t.name, t.business_date, t.records, t.digest, "
      "t.complete, t.file_size, t.file_time FROM tapes t "
      "JOIN stations st ON st.id = t.station_id JOIN sites s ON s.id = st.site_id "
      "ORDER BY s.name, st.name, t.name",
      "SELECT 'record', s.name, st.name, t.name, r.record, r.time_stamp, r.operator_number, "
      "r.line_class, r.quantity, r.price_cents, r.tax_cents, r.amount_cents, r.description, "
      "r.check_number, r.table_number, r.line_code, r.raw FROM tape_records r "
      "JOIN tapes t ON t.id = r.tape_id JOIN stations st ON st.id = t.station_id "
      "JOIN sites s ON s.id = st.site_id ORDER BY s.name, st.name, t.name, r.record",
      "SELECT 'tab', s.name, st.name, o.directory, o.table_number, o.lines, o.quantity, "
      "o.amount_cents, o.operator_number FROM open_tabs o "
      "JOIN stations st ON st.id = o.station_id JOIN sites s ON s.id = st.site_id "
      "ORDER BY s.name, st.name, o.directory, o.table_number",
      "SELECT 'journal', s.name, st.name, j.name, j.tape_name, j.created, j.previous_journal, "
      "j.previous_sequence, j.previous_chain, j.records, j.digest, j.complete, j.file_size, "
      "j.file_time, j.fault, j.header "
      "FROM journals j JOIN stations st ON st.id = j.station_id "
      "JOIN sites s ON s.id = st.site_id ORDER BY s.name, st.name, j.name",
      "SELECT 'journal record', s.name, st.name, j.name, r.sequence, r.kind, r.kind_name, "
      "r.detail, r.recorded_at, r.station, r.operator_number, r.check_number, r.table_number, "
      "r.subject, r.step_id, r.part, r.parts, r.quantity, r.new_quantity, r.amount_cents, "
      "r.tendered_cents, r.tip_cents, r.change_cents, r.text, r.chain, r.raw "
      "FROM journal_records r JOIN journals j ON j.id = r.journal_id "
      "JOIN stations st ON st.id = j.station_id JOIN sites s ON s.id = st.site_id "
      "ORDER BY s.name, st.name, j.name, r.sequence",
  };
  std::string out;
  for (const char* sql : kQueries) {
    for (const db::Row& row : db.Run(sql)) {
      for (size_t i = 0; i < row.values.size(); ++i) out += (i ? " " : "") + Shown(row.values[i]);
      out += "\n";
    }
  }
  return out;
}

}  // namespace velp::sync_test
