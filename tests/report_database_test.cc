// velpreport --db run as an owner runs it, on both engines (a SQLite file and a PostgreSQL
// server the tests start): hand-made tapes and journals pushed with velpsync give the CSV that
// velpreport gives on the files, whole; two sites give each site's rows and the chain's totals
// worked out by hand; --from, --to and --site select; the open tabs come from each station's
// last snapshot; the database stopped ends with exit status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "shared/db/url.h"
#include "shared/records/journal.h"
#include "shared/records/journal_record.h"
#include "tests/pty_harness.h"
#include "tests/report_site.h"
#include "tests/sync_site.h"
#include "tests/test_util.h"

namespace velp::report_db_test {
namespace {

namespace fs = std::filesystem;
using sync_test::Engine;
using sync_test::StationDir;
using testing::MakeTapeLine;
using testing::TapeLine;
using K = JournalKind;
using E = JournalEntry;
using Rows = std::vector<std::vector<std::string>>;
using report_test::RowsOf;

CheckLineRecord Sale(int op, int check, TapeLine line = {}, std::optional<int> table = {}) {
  line.op = op;
  line.check = check;
  line.table = table;
  return MakeTapeLine(line);
}

const TapeLine kPint452{.price = " 4.2", .tax = " .252", .amount = " 4.452"};
const TapeLine kWine{.price = " 5", .tax = " .3", .amount = " 5.3", .description = "Wine"};

// Every tape opens with 150.00 (StationDir::WriteTape).
//
// The Harbour's station TILL 1. a122226.TAP, from before journals: check 1 (two pints, 7.42) and
// check 2 (a burger, 10.07). The current a122326.TAP and its journal: check 3, a pint (3.71) paid
// in cash by op 3; check 4 at table 12, a burger and a pint at 4.452 (14.522, asked 14.52), paid by
// VISA with a tip of 2.00 to op 4; a cash out of 20.00 by op 2; check 5, two pints at 4.452 (8.904,
// asked 8.90), left unfinished. Op 4 voided an entry of a pint (3.71), op 3 opened the drawer
// without a sale. stat.dat: the tape's 7 records, check 6 next and nothing of it rung. Table 7 has
// a pint of stout (4.24) on its tab, by op 4.
void WriteHarbour(const StationDir& s) {
  s.WriteTape("a122226.TAP", {report_test::TwoPints(), report_test::BarBurger(2)});
  s.WriteTape("a122326.TAP", {Sale(3, 3), report_test::BarBurger(4), Sale(4, 4, kPint452, 12),
                              report_test::CashOut(), Sale(3, 5, kPint452), Sale(3, 5, kPint452)});
  s.WriteJournal("a122326.TAP",
                 {{E(K::kTapeOpened).Operator(1).Amount(15000).Text("a122326.TAP")},
                  {E(K::kCashSaleTender).Operator(3).Check(3).Amount(371).Text("CASH"),
                   E(K::kDrawerKick).Operator(3).Check(3).Reason(DrawerReason::kSale)},
                  {E(K::kTabPayment)
                       .Operator(4)
                       .Check(4)
                       .Table(12)
                       .Amount(1452)
                       .Tendered(1652)
                       .Tip(200)
                       .Text("VISA"),
                   E(K::kDrawerKick).Operator(4).Check(4).Reason(DrawerReason::kPayment)},
                  {E(K::kCashOut).Operator(2).Amount(2000).Text("Ice"),
                   E(K::kDrawerKick).Operator(2).Reason(DrawerReason::kCashOut)},
                  {E(K::kVoid).Operator(4).Check(6).Amount(371).Quantity(1),
                   E(K::kVoidLine).Operator(4).Check(6).Quantity(1).Amount(371).Text("Pint Lager")},
                  {E(K::kDrawerKick).Operator(3).Reason(DrawerReason::kNoSale)},
                  {E(K::kUnfinished).Check(5).Amount(890)}});
  s.WriteStatus("a122326.TAP", 7, 6);
  s.WriteTab(7, 4, {sync_test::SaleLine(0, "Pint Stout", " 4.24")});
}

// The Quay's station TILL 1: a122326.TAP and its journal: check 1, a glass of wine (5.30) paid in
// cash by op 5; check 2 at table 3, a pint (3.71) paid by M/C with a tip of 0.50 to op 5; op 5
// opened the drawer without a sale. Table 9 has a burger (9.54).
void WriteQuay(const StationDir& s) {
  s.WriteTape("a122326.TAP", {Sale(5, 1, kWine), Sale(5, 2, {}, 3)});
  s.WriteJournal("a122326.TAP",
                 {{E(K::kTapeOpened).Operator(1).Amount(15000).Text("a122326.TAP")},
                  {E(K::kCashSaleTender).Operator(5).Check(1).Amount(530).Text("CASH"),
                   E(K::kDrawerKick).Operator(5).Check(1).Reason(DrawerReason::kSale)},
                  {E(K::kTabPayment)
                       .Operator(5)
                       .Check(2)
                       .Table(3)
                       .Amount(371)
                       .Tendered(421)
                       .Tip(50)
                       .Text("M/C"),
                   E(K::kDrawerKick).Operator(5).Check(2).Reason(DrawerReason::kPayment)},
                  {E(K::kDrawerKick).Operator(5).Reason(DrawerReason::kNoSale)}});
  s.WriteStatus("a122326.TAP", 3, 3);
  s.WriteTab(9, 5, {sync_test::SaleLine(0, "Burger", " 9.54")});
}

// A program of the suite run in `cwd` with the engine's environment (with `env` over it),
// TZ=UTC, no drives.
testing::RunResult RunIn(const Engine& e, const std::string& program, const std::string& cwd,
                         const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {}) {
  testing::RunOptions options;
  options.cwd = cwd;
  for (const std::string& given : e.Env()) {
    const std::string name = given.substr(0, given.find('=') + 1);
    bool replaced = false;
    for (const std::string& over : env) replaced = replaced || over.starts_with(name);
    if (!replaced) options.env.push_back(given);
  }
  options.env.insert(options.env.end(), env.begin(), env.end());
  options.env.push_back("TZ=UTC");
  options.unset_env = e.Unset();
  options.unset_env.insert(options.unset_env.end(), {"VELP_DRIVE_C", "VELP_DRIVE_G"});
  return testing::RunProgram(std::string(VELP_BIN_DIR) + "/" + program, args, options);
}

// velpreport on the files of `station` and on the database `url`, with the same options.
struct TwoForms {
  testing::RunResult files;
  testing::RunResult database;
};

TwoForms ReportBoth(const Engine& e, const StationDir& station, const std::string& url,
                    const std::vector<std::string>& options,
                    const std::vector<std::string>& db_options = {}) {
  std::vector<std::string> on_files = options;
  on_files.push_back("tapes");
  std::vector<std::string> on_db = {"--db", url};
  on_db.insert(on_db.end(), db_options.begin(), db_options.end());
  on_db.insert(on_db.end(), options.begin(), options.end());
  return {RunIn(e, "velpreport", station.dir(), on_files),
          RunIn(e, "velpreport", station.dir(), on_db)};
}

// velpsync push of `station` into `url`: its tapes, journals and open tabs.
void Push(const Engine& e, const StationDir& station, const std::string& url) {
  const testing::RunResult r = RunIn(e, "velpsync", station.dir(), {"push", "--db", url});
  EXPECT_EQ(r.status, 0) << r.err;
}

// Each of these reports of the Harbour's files and of what a push sent of them is the same,
// byte for byte: the whole day, and the days --from and --to select.
void TheFiguresAreThoseOfTheFiles(Engine& e) {
  StationDir harbour("THE HARBOUR", "TILL 1");
  WriteHarbour(harbour);
  const std::string url = e.NewDatabase();
  Push(e, harbour, url);
  const std::vector<std::string> ranges[] = {
      {}, {"--from", "122326"}, {"--to", "122226"}, {"--from", "122226", "--to", "122326"}};
  for (const std::vector<std::string>& range : ranges) {
    std::vector<std::string> options = {"--csv"};
    options.insert(options.end(), range.begin(), range.end());
    std::string shown;
    for (const std::string& o : options) shown += (shown.empty() ? "" : " ") + o;
    SCOPED_TRACE(shown);
    const TwoForms r = ReportBoth(e, harbour, url, options);
    EXPECT_EQ(r.files.status, 0) << r.files.err;
    EXPECT_EQ(r.database.status, 0) << r.database.err;
    EXPECT_EQ(r.database.out, r.files.out);
    EXPECT_EQ(r.database.err, "");
  }
  // The whole day holds what the journal adds, so the comparison above is of those too.
  const TwoForms whole = ReportBoth(e, harbour, url, {"--csv"});
  EXPECT_EQ(RowsOf(whole.database.out, {"tender", "tip", "unfinished", "open_tab"}),
            (Rows{{"open_tab", "7", "1", "1", "4.24"},
                  {"tender", "CASH", "1", "", "3.71"},
                  {"tender", "VISA", "1", "", "14.52"},
                  {"tip", "4", "1", "", "2.00"},
                  {"unfinished", "a122326.TAP 5", "2", "2", "8.90"}}));
}

// The two sites pushed into one database, worked out by hand:
//   The Harbour: sales 7.42 + 10.07 + 3.71 + 10.07 + 4.452 + 8.904 = 44.626 in 7 lines of 8,
//     tax 0.42 + 0.57 + 0.21 + 0.57 + 0.252 + 0.504 = 2.526; checks 17.49 + 3.71 + 14.52 + 8.90
//     = 44.62 (5); opening 300.00, cash out 20.00, check 5 (8.90) unfinished: drawer 300 +
//     44.62 - 8.90 - 20 = 315.72; cash 3.71: drawer in cash 300 + 3.71 - 20 = 283.71, the
//     tenders of a122226.TAP's 2 checks (17.49) unknown.
//   The Quay: sales 5.30 + 3.71 = 9.01 in 2 lines, tax 0.51, 2 checks 9.01; drawer 150 + 9.01
//     = 159.01, in cash 150 + 5.30 = 155.30.
//   The chain: sales 53.636 in 9 lines of 10, tax 3.036; checks 53.63 (7), rounding -0.006;
//     opening 450.00; drawer 315.72 + 159.01 = 474.73; cash tenders 3.71 + 5.30 = 9.01 (2), in
//     cash 283.71 + 155.30 = 439.01; tips 2.00 + 0.50.
void TwoSitesGiveEachSitesRowsAndTheChainsTotals(Engine& e) {
  StationDir harbour("THE HARBOUR", "TILL 1"), quay("THE QUAY", "TILL 1");
  WriteHarbour(harbour);
  WriteQuay(quay);
  const std::string url = e.NewDatabase();
  Push(e, quay, url);
  Push(e, harbour, url);
  const testing::RunResult r = RunIn(e, "velpreport", harbour.dir(), {"--db", url, "--csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(RowsOf(r.out, {"total", "site", "site_tender", "site_tender_unknown", "site_drawer",
                           "site_drawer_cash", "tender", "tender_unknown", "tip", "unfinished",
                           "open_tab", "exception", "exception_operator", "tape"}),
            (Rows{
                {"total", "sales", "9", "10", "53.64"},
                {"total", "tax", "9", "10", "3.04"},
                {"total", "opening", "3", "0", "450.00"},
                {"total", "cash_out", "1", "1", "20.00"},
                {"total", "overring", "0", "0", "0.00"},
                {"total", "cancelled", "0", "0", "0.00"},
                {"total", "drawer", "", "", "474.73"},
                {"total", "checks", "7", "", "53.63"},
                {"total", "rounding", "", "", "-0.01"},
                {"total", "cash_tenders", "2", "", "9.01"},
                {"total", "drawer_cash", "", "", "439.01"},
                {"total", "drawer_cash_incomplete", "2", "", "17.49"},
                {"total", "tips", "2", "", "2.50"},
                {"total", "unfinished", "1", "", "8.90"},
                {"site", "THE HARBOUR", "7", "8", "44.63"},
                {"site", "THE QUAY", "2", "2", "9.01"},
                {"site_tender", "THE HARBOUR CASH", "1", "", "3.71"},
                {"site_tender", "THE HARBOUR VISA", "1", "", "14.52"},
                {"site_tender", "THE QUAY CASH", "1", "", "5.30"},
                {"site_tender", "THE QUAY M/C", "1", "", "3.71"},
                {"site_tender_unknown", "THE HARBOUR", "2", "", "17.49"},
                {"site_drawer", "THE HARBOUR", "", "", "315.72"},
                {"site_drawer", "THE QUAY", "", "", "159.01"},
                {"site_drawer_cash", "THE HARBOUR", "", "", "283.71"},
                {"site_drawer_cash", "THE QUAY", "", "", "155.30"},
                {"open_tab", "THE HARBOUR/7", "1", "1", "4.24"},
                {"open_tab", "THE QUAY/9", "1", "1", "9.54"},
                {"tender", "CASH", "2", "", "9.01"},
                {"tender", "M/C", "1", "", "3.71"},
                {"tender", "VISA", "1", "", "14.52"},
                {"tender_unknown", "THE HARBOUR/a122226.TAP", "2", "", "17.49"},
                {"tip", "4", "1", "", "2.00"},
                {"tip", "5", "1", "", "0.50"},
                {"unfinished", "THE HARBOUR/a122326.TAP 5", "2", "2", "8.90"},
                {"exception", "void", "1", "", "3.71"},
                {"exception", "no_sale", "2", "", "0.00"},
                {"exception", "cash_out", "1", "", "20.00"},
                {"exception_operator", "2 cash_out", "1", "", "20.00"},
                {"exception_operator", "3 no_sale", "1", "", "0.00"},
                {"exception_operator", "4 void", "1", "", "3.71"},
                {"exception_operator", "5 no_sale", "1", "", "0.00"},
                {"tape", "THE HARBOUR/a122226.TAP", "2", "3", "17.49"},
                {"tape", "THE HARBOUR/a122326.TAP", "5", "5", "27.14"},
                {"tape", "THE QUAY/a122326.TAP", "2", "2", "9.01"},
            }));

  // The text says the same of each site, and when each station's tabs were seen.
  const testing::RunResult text = RunIn(e, "velpreport", harbour.dir(), {"--db", url});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.rfind("Sales report: 2 sites, 3 tapes, 12-22-26 to 12-23-26\n", 0), 0u)
      << text.out;
  const size_t sites = text.out.find("\nSites, each on its own (the summary is all of them)\n");
  ASSERT_NE(sites, std::string::npos) << text.out;
  EXPECT_EQ(text.out.substr(sites + 1, text.out.find("\n\n", sites + 1) - sites),
            "Sites, each on its own (the summary is all of them)\n"
            "Site                                    Lines   Quantity         Amount\n"
            "THE HARBOUR\n"
            "  Sales                                     7          8          44.63\n"
            "  Checks (each as asked, in cents)          5                     44.62\n"
            "  Checks paid CASH                          1                      3.71\n"
            "  Checks paid VISA                          1                     14.52\n"
            "  Checks paid unknown (no journal)          2                     17.49\n"
            "  Drawer should hold                                             315.72\n"
            "  Drawer should hold in cash                                     283.71\n"
            "THE QUAY\n"
            "  Sales                                     2          2           9.01\n"
            "  Checks (each as asked, in cents)          2                      9.01\n"
            "  Checks paid CASH                          1                      5.30\n"
            "  Checks paid M/C                           1                      3.71\n"
            "  Drawer should hold                                             159.01\n"
            "  Drawer should hold in cash                                     155.30\n");
  std::unique_ptr<db::Database> db = e.Connect(url);
  for (const char* site : {"THE HARBOUR", "THE QUAY"}) {
    SCOPED_TRACE(site);
    const std::string seen =
        db->Run(
              "SELECT st.tabs_seen FROM stations st JOIN sites s ON s.id = st.site_id "
              "WHERE s.name = $1",
              {std::string(site)})
            .at(0)
            .Text(0);
    EXPECT_NE(text.out.find("  as station TILL 1 of " + std::string(site) + " saw them at " + seen +
                            "\n"),
              std::string::npos)
        << text.out;
  }
  EXPECT_NE(text.out.find("\nTable THE HARBOUR/7   4                     1          1           "
                          "4.24\n"),
            std::string::npos)
      << text.out;

  // The page of the same figures names the tapes with their place and the operators by number.
  const testing::RunResult page =
      RunIn(e, "velpreport", harbour.dir(), {"--db", url, "--html", "chain.html"});
  EXPECT_EQ(page.status, 0) << page.err;
  const std::string html = testing::ReadFileBytes(harbour.Path("chain.html"));
  EXPECT_NE(html.find("THE QUAY/a122326.TAP"), std::string::npos);
  EXPECT_EQ(html.find("PASSWORD.DAT"), std::string::npos) << "the database holds no names";
}

// --site picks sites in any case, each report the same as that of its own files; one the
// database does not hold is refused, naming those it does.
void SiteSelectsTheSitesReported(Engine& e) {
  StationDir harbour("THE HARBOUR", "TILL 1"), quay("THE QUAY", "TILL 1");
  WriteHarbour(harbour);
  WriteQuay(quay);
  const std::string url = e.NewDatabase();
  Push(e, harbour, url);
  Push(e, quay, url);
  for (const auto& [station, site] :
       {std::pair{&harbour, "THE HARBOUR"}, std::pair{&quay, "the Quay"}}) {
    SCOPED_TRACE(site);
    const TwoForms r = ReportBoth(e, *station, url, {"--csv"}, {"--site", site});
    EXPECT_EQ(r.database.status, 0) << r.database.err;
    EXPECT_EQ(r.database.out, r.files.out);
  }
  const testing::RunResult both = RunIn(
      e, "velpreport", harbour.dir(),
      {"--db", url, "--site", "THE QUAY", "--site", "THE HARBOUR", "--csv", "--to", "122226"});
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(RowsOf(both.out, {"site", "tape"}),
            (Rows{{"site", "THE HARBOUR", "2", "3", "17.49"},
                  {"site", "THE QUAY", "0", "0", "0.00"},
                  {"tape", "THE HARBOUR/a122226.TAP", "2", "3", "17.49"}}))
      << "a site without a tape in the range keeps its row";
  const testing::RunResult none =
      RunIn(e, "velpreport", harbour.dir(), {"--db", url, "--site", "THE PIER"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "velpreport: " + std::get<db::Url>(db::ParseUrl(url, "/")).shown +
                          " holds no site THE PIER (its sites: THE HARBOUR, THE QUAY)\n");
  EXPECT_EQ(none.out, "");
  const testing::RunResult later =
      RunIn(e, "velpreport", harbour.dir(), {"--db", url, "--from", "010127"});
  EXPECT_EQ(later.status, 1);
  EXPECT_EQ(later.err, "velpreport: no tape dated from 01-01-27 in " +
                           std::get<db::Url>(db::ParseUrl(url, "/")).shown + "\n");
}

// Two stations of one site: their tapes and tables are named by station, and a table of the
// shared tables, which each station's snapshot holds, is counted once, as the later snapshot
// saw it.
void TheStationsOfOneSiteAreToldApart(Engine& e) {
  StationDir one("THE HARBOUR", "TILL 1"), two("THE HARBOUR", "TILL 2");
  WriteHarbour(one);
  WriteQuay(two);
  const std::string url = e.NewDatabase();
  Push(e, one, url);
  Push(e, two, url);
  {
    std::unique_ptr<db::Database> db = e.Connect(url);
    const std::pair<const char*, std::string> snapshots[] = {{"TILL 1", "2026-12-23T20:00:00Z"},
                                                             {"TILL 2", "2026-12-23T21:00:00Z"}};
    for (const auto& [station, seen] : snapshots) {
      const int64_t id =
          db->Run("SELECT id FROM stations WHERE name = $1", {std::string(station)}).at(0).Int(0);
      db->Run(
          "INSERT INTO open_tabs (station_id, directory, table_number, lines, quantity, "
          "amount_cents, operator_number, seen_at) VALUES ($1, 'G:\\PROD\\', 5, $2, $2, $3, 4, "
          "$4)",
          {id, int64_t{station == std::string("TILL 1") ? 1 : 2},
           int64_t{station == std::string("TILL 1") ? 371 : 742}, seen});
    }
  }
  const testing::RunResult r = RunIn(e, "velpreport", one.dir(), {"--db", url, "--csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(RowsOf(r.out, {"open_tab", "tape", "unfinished", "site"}),
            (Rows{{"open_tab", "TILL 1/7", "1", "1", "4.24"},
                  {"open_tab", "TILL 2/9", "1", "1", "9.54"},
                  {"open_tab", "G:5", "2", "2", "7.42"},
                  {"unfinished", "TILL 1/a122326.TAP 5", "2", "2", "8.90"},
                  {"tape", "TILL 1/a122226.TAP", "2", "3", "17.49"},
                  {"tape", "TILL 1/a122326.TAP", "5", "5", "27.14"},
                  {"tape", "TILL 2/a122326.TAP", "2", "2", "9.01"}}));
  const testing::RunResult text = RunIn(e, "velpreport", one.dir(), {"--db", url});
  EXPECT_NE(text.out.find("\nTILL 2/a122326.TAP\n"
                          "              12-23-26       2              2          2           "
                          "9.01\n"),
            std::string::npos)
      << text.out;
}

// A journal edited after the fact: the push leaves out the record whose chain breaks and keeps
// the fault, and the report over the database says so as the report of the files does, under
// the tenders and on stderr, counting the records the database holds.
void AJournalThatDoesNotHoldIsSaid(Engine& e) {
  StationDir harbour("THE HARBOUR", "TILL 1");
  WriteHarbour(harbour);
  // Record 10, the drawer opened without a sale, now says operator 7 opened it.
  const std::string journal = harbour.Path("tapes/a122326.JNL");
  std::string bytes = testing::ReadFileBytes(journal);
  bytes[10 * kJournalRecordSize + JournalRecord::kOperator.offset] = 7;
  testing::WriteFileBytes(journal, bytes);
  const std::string url = e.NewDatabase();
  const testing::RunResult push = RunIn(e, "velpsync", harbour.dir(), {"push", "--db", url});
  EXPECT_EQ(push.status, 1) << push.err;
  const TwoForms r = ReportBoth(e, harbour, url, {"--csv"});
  EXPECT_EQ(r.database.status, 0) << r.database.err;
  EXPECT_EQ(RowsOf(r.files.out, {"exception_operator"}),
            (Rows{{"exception_operator", "2 cash_out", "1", "", "20.00"},
                  {"exception_operator", "4 void", "1", "", "3.71"},
                  {"exception_operator", "7 no_sale", "1", "", "0.00"}}))
      << "the files count the edited record as it stands";
  EXPECT_EQ(RowsOf(r.database.out, {"exception_operator"}),
            (Rows{{"exception_operator", "2 cash_out", "1", "", "20.00"},
                  {"exception_operator", "4 void", "1", "", "3.71"}}))
      << "the database holds the journal without it";
  EXPECT_EQ(r.database.err,
            "velpreport: site THE HARBOUR, station TILL 1, tape a122326.TAP, journal "
            "a122326.JNL: record 10: edited: its chain value does not follow from its bytes and "
            "record 9's (this record was changed, or the one before it and its chain value); its "
            "records are counted as the database holds them, without those the break left "
            "unchained\n");
  const testing::RunResult text = RunIn(e, "velpreport", harbour.dir(), {"--db", url});
  EXPECT_NE(text.out.find("Journals not as written (velpreport --verify says more):\n  site THE "
                          "HARBOUR, station TILL 1, tape a122326.TAP, journal a122326.JNL:\n"
                          "  record 10: edited"),
            std::string::npos)
      << text.out;
}

// A database that cannot be reached ends the report with exit status 2 and a message naming
// it, and nothing else is written; once it is back the report is made.
void TheDatabaseStoppedExitsTwo(Engine& e) {
  StationDir harbour("THE HARBOUR", "TILL 1");
  WriteHarbour(harbour);
  const std::string url = e.NewDatabase();
  Push(e, harbour, url);
  ASSERT_TRUE(e.Stop());
  const testing::RunResult stopped = RunIn(e, "velpreport", harbour.dir(), {"--db", url});
  ASSERT_TRUE(e.Start());
  EXPECT_EQ(stopped.status, 2);
  EXPECT_EQ(stopped.out, "");
  const std::string shown = std::get<db::Url>(db::ParseUrl(url, "/")).shown;
  EXPECT_EQ(stopped.err.rfind("velpreport: " + shown + ": ", 0), 0u) << stopped.err;
  EXPECT_EQ(std::count(stopped.err.begin(), stopped.err.end(), '\n'), 1) << stopped.err;
  const testing::RunResult back = RunIn(e, "velpreport", harbour.dir(), {"--db", url, "--csv"});
  EXPECT_EQ(back.status, 0) << back.err;
  if (e.name() != "postgresql") return;
  // A login refused is the same: a wrong password in the password file.
  const std::string wrong = harbour.Path("wrong.pgpass");
  testing::WriteFileBytes(wrong, "*:*:*:velp:not-the-password\n");
  fs::permissions(wrong, fs::perms::owner_read | fs::perms::owner_write);
  const testing::RunResult refused =
      RunIn(e, "velpreport", harbour.dir(), {"--db", url}, {"PGPASSFILE=" + wrong});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err.rfind("velpreport: " + shown + ": ", 0), 0u) << refused.err;
  EXPECT_NE(refused.err.find("password authentication failed"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.err.find("not-the-password"), std::string::npos) << refused.err;
}

struct Case {
  const char* name;
  void (*run)(Engine&);
};

const Case kCases[] = {
    {"the figures are those of the files", TheFiguresAreThoseOfTheFiles},
    {"two sites give each site's rows and the chain's totals",
     TwoSitesGiveEachSitesRowsAndTheChainsTotals},
    {"--site selects the sites reported", SiteSelectsTheSitesReported},
    {"the stations of one site are told apart", TheStationsOfOneSiteAreToldApart},
    {"a journal that does not hold is said", AJournalThatDoesNotHoldIsSaid},
    {"the database stopped exits 2", TheDatabaseStoppedExitsTwo},
};

class ReportDatabaseTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ReportDatabaseTest, EveryCaseOfTheReportOverADatabase) {
  std::unique_ptr<Engine> e = sync_test::MakeEngine(GetParam());
  ASSERT_TRUE(e->ok());
  for (const Case& c : kCases) {
    SCOPED_TRACE(GetParam() + ": " + c.name);
    c.run(*e);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportDatabaseTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return p.param; });

// What --db refuses before any database is read, each with exit status 2 and the reason: a
// password given where libpq's files should hold it (never repeated), and the options that do
// not go with it.
TEST(ReportDatabaseCommandTest, ACommandLineThatCannotBeUsedIsRefused) {
  StationDir harbour("THE HARBOUR", "TILL 1");
  WriteHarbour(harbour);
  testing::WriteFileBytes(harbour.Path("empty.db"), "");
  const std::string dir = fs::canonical(harbour.dir()).string();
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string err;  // the whole of stderr
  };
  const std::string usage =
      "velpreport: usage: velpreport --db URL [--site NAME]... [--csv | --print DEVICE | --html "
      "FILE] [--from MMDDYY] [--to MMDDYY]\n";
  const Row rows[] = {
      {"--site without --db",
       {"--site", "THE HARBOUR", "tapes"},
       {},
       "velpreport: --site goes with --db\n" + usage},
      {"--db and a tape",
       {"--db", "sqlite:velp.db", "tapes"},
       {},
       "velpreport: --db reads the tapes from the database: no TAPE goes with it (tapes)\n" +
           usage},
      {"--db and --verify",
       {"--verify", "--db", "sqlite:velp.db"},
       {},
       "velpreport: --db and --verify: choose one\nvelpreport: usage: velpreport --verify "
       "[--anchor SEQ:HEX]... | --journal [--from MMDDYY] [--to MMDDYY] TAPE...\n"},
      {"--db without a database", {"--db"}, {}, "velpreport: --db needs a database\n" + usage},
      {"a database of no known kind",
       {"--db", "velp.db"},
       {},
       "velpreport: --db: the database is sqlite:PATH or a PostgreSQL connection string "
       "(postgresql://HOST/DB or host=HOST dbname=DB)\n"},
      {"the password in the URI",
       {"--db", "postgresql://velp:s3cret@/chain?host=/nowhere"},
       {},
       "velpreport: --db: the connection string holds a password: put it in ~/.pgpass (or the "
       "file PGPASSFILE names, or a service file) instead, where libpq finds it\n"},
      {"the password as a keyword",
       {"--db", "host=/nowhere dbname=chain password=s3cret"},
       {},
       "velpreport: --db: the connection string holds a password: put it in ~/.pgpass (or the "
       "file PGPASSFILE names, or a service file) instead, where libpq finds it\n"},
      {"PGPASSWORD",
       {"--db", "host=/nowhere dbname=chain"},
       {"PGPASSWORD=s3cret"},
       "velpreport: PGPASSWORD is set: velpreport takes a password only from libpq's files "
       "(~/.pgpass, the file PGPASSFILE names, a service file)\n"},
      {"a SQLite file that is not there",
       {"--db", "sqlite:none.db"},
       {},
       "velpreport: sqlite:" + dir + "/none.db: unable to open database file\n"},
      {"a database without velp's tables",
       {"--db", "sqlite:empty.db"},
       {},
       "velpreport: sqlite:" + dir +
           "/empty.db: it holds no velp tables yet (velpsync migrate or a push makes them)\n"},
  };
  const std::unique_ptr<Engine> sqlite = sync_test::MakeEngine("sqlite");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const testing::RunResult r = RunIn(*sqlite, "velpreport", harbour.dir(), row.args, row.env);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, row.err);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(fs::exists(harbour.Path("none.db"))) << "a report makes no database";
}

#ifdef VELP_HAVE_VTERM
// On a terminal the report over a database is shown page by page as the report over the files
// is: the summary of all the sites first (its open tabs with the time each station's were
// seen), each site's own figures after it, Esc ends.
TEST(ReportDatabaseScreenTest, PagesThroughTheSitesUntilEsc) {
  StationDir harbour("THE HARBOUR", "TILL 1"), quay("THE QUAY", "TILL 1");
  WriteHarbour(harbour);
  WriteQuay(quay);
  std::unique_ptr<Engine> sqlite = sync_test::MakeEngine("sqlite");
  const std::string url = sqlite->NewDatabase();
  Push(*sqlite, harbour, url);
  Push(*sqlite, quay, url);
  PtySession s({std::string(VELP_BIN_DIR) + "/velpreport", "--db", url},
               PtyOptions{.working_dir = harbour.dir(), .env = {"TZ=UTC"}});
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForRowText(1, "Page 1 of 13")) << s.ScreenText();
  EXPECT_EQ(s.Text(1, 1, 52), "Sales report: 2 sites, 3 tapes, 12-22-26 to 12-23-26");
  EXPECT_EQ(s.Text(3, 1, 8), "Summary ");
  EXPECT_NE(s.Row(5).find("53.64"), std::string::npos) << s.ScreenText();
  s.SendPageDown();
  ASSERT_TRUE(s.WaitForRowText(1, "Page 2 of 13")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForRowText(3, "Summary (continued)")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForRowText(8, "  as station TILL 1 of THE QUAY saw them at "))
      << s.ScreenText();
  s.SendPageDown();
  ASSERT_TRUE(s.WaitForRowText(1, "Page 3 of 13")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForRowText(3, "Sites, each on its own (the summary is all of them)"))
      << s.ScreenText();
  EXPECT_TRUE(s.WaitForRowText(5, "THE HARBOUR")) << s.ScreenText();
  EXPECT_NE(s.Row(11).find("315.72"), std::string::npos) << s.ScreenText();
  EXPECT_TRUE(s.WaitForRowText(13, "THE QUAY")) << s.ScreenText();
  s.SendEnd();
  ASSERT_TRUE(s.WaitForRowText(1, "Page 13 of 13")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForRowText(5, "THE HARBOUR/a122226.TAP")) << s.ScreenText();
  s.SendEsc();
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(s.Stderr(), "");
}
#endif  // VELP_HAVE_VTERM

}  // namespace
}  // namespace velp::report_db_test
