// velpreport run as a person runs it, stdout no terminal: the plain text of an evening worked
// out by hand, the same text on a printer, CSV that an RFC 4180 reader reads back, tapes picked
// by date, the open tabs beside a tab whose sort was stopped, and bad input refused with
// nothing written.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/report_site.h"

namespace velp::report_test {
namespace {

namespace fs = std::filesystem;

// The evening of the manual's example: a tape counted to record 7 (record 8 is a line voided
// past the count), its journal, and the open tab of table 12.
class ReportEveningTest : public ::testing::Test {
 protected:
  // Runs before each test of this class, so each starts from the same evening and may add tapes or
  // write a tab again for its own case. Tape, status and journal carry one tape name: the status
  // makes that tape the current one, and the journal gives its tenders.
  void SetUp() override {
    // Records 2 to 4 make the sales: two pints at 7.42, a lime at 0.00 and a burger at 10.07 come
    // to 17.49. The report counts 2 lines and a quantity of 3, because the lime adds neither a
    // line nor a quantity, though it still gets a product row of zeros.
    site.WriteTape("a122326.TAP",
                   {Opening(" 150"), TwoPints(), Lime(), BarBurger(2), CashOut(), Overring(),
                    CancelledPint(3), MakeTapeLine({.time = "2240", .check = 3}), Unused()});
    // The count includes the opening record, so 7 covers the six lines in records 2 to 7. Counting
    // one more would bring in the 3.71 of record 8 and change the sales figures.
    site.WriteStatus("a122326.TAP", 7);
    // Operator 8 is left out on purpose of this list: the open tabs test gives that number a tab
    // and expects the report to say it is not in PASSWORD.DAT.
    site.WriteOperators(
        {{1, "Maria Manager"}, {2, "Sam Supervisor"}, {3, "Alex Bartender"}, {4, "Jo Server"}});
    // The second argument is the operator shown beside the tab, here 4, Jo Server. The one line
    // keeps the default amount of 3.71, which must appear under the open tabs and stay out of the
    // sales of 17.49.
    site.WriteTab(12, 4, {MakeTapeLine({.op = 4, .time = "2250", .table = 12})});
    using K = JournalKind;
    using E = JournalEntry;
    // Amounts are whole cents, and an inner list keeps the entries of one event together. Check 2
    // adds up as 1007 + 150 tip + 43 change = 1200 tendered, and the report shows the tip apart
    // from the 10.07. Of the five drawer kicks only the kNoSale one is an exception of its own,
    // and the void with its void line counts as one event of 3.71, not two.
    site.WriteJournal(
        "a122326.TAP",
        {{E(K::kTapeOpened).Operator(1).Amount(15000).Text("a122326.TAP")},
         {E(K::kCashSaleTender).Operator(3).Check(1).Amount(742).Text("CASH"),
          E(K::kDrawerKick).Operator(3).Check(1).Reason(DrawerReason::kSale)},
         {E(K::kTabPayment)
              .Operator(4)
              .Check(2)
              .Table(12)
              .Amount(1007)
              .Tendered(1200)
              .Tip(150)
              .Change(43)
              .Text("VISA"),
          E(K::kDrawerKick).Operator(4).Check(2).Reason(DrawerReason::kPayment)},
         {E(K::kCashOut).Operator(2).Amount(2000).Text("To the safe"),
          E(K::kDrawerKick).Operator(2).Reason(DrawerReason::kCashOut)},
         {E(K::kOverring).Operator(3).Amount(-500).Text("Wrong key"),
          E(K::kDrawerKick).Operator(3).Reason(DrawerReason::kOverring)},
         {E(K::kCancel).Operator(3).Check(3).Quantity(1).Amount(371).Text("Pint Lager")},
         {E(K::kVoid).Operator(3).Check(3).Amount(371).Quantity(1),
          E(K::kVoidLine).Operator(3).Check(3).Quantity(1).Amount(371).Text("Pint Lager")},
         {E(K::kDrawerKick).Operator(2).Reason(DrawerReason::kNoSale)}});
  }

  // Held by the fixture object, which gtest builds anew for each test, so SetUp and the test body
  // work on the same site.
  ReportSite site;
};

// By hand: the drawer 150 + 17.49 - 20 + (-5) = 142.49 if both checks were cash; in cash by
// the journal only check 1 was: 150 + 7.42 - 20 + (-5) = 132.42. The pint cancelled with F8 and
// the one voided with Esc are operator 3's, the drawer opened without a sale operator 2's.
const char kEvening[] = R"(Sales report: a122326.TAP (12-23-26)

Summary
                                        Lines   Quantity         Amount
Sales                                       2          3          17.49
Tax                                                                0.99
Opening cash                                1                    150.00
Cash outs                                   1          1          20.00
Overrings                                   1          1          -5.00
Cancelled lines (not in sales)              1          1           3.71
Checks (each as asked, in cents)            2                     17.49
Rounding (checks less sales)                                       0.00
Checks left unfinished                      0                      0.00
Tips (in no drawer figure)                  1                      1.50
Drawer should hold                                               142.49
  opening + checks - unfinished - cash outs + overrings: if every check was cash
Drawer should hold in cash                                       132.42
  opening + cash tenders - cash outs + overrings: from the journals' tenders

Open tabs, their money not on the tape yet:
Table     No  Operator                  Lines   Quantity         Amount
Table 12   4  Jo Server                     1          1           3.71
1 tab                                       1          1           3.71

Tenders
Tender                                 Checks                    Amount
CASH                                        1                      7.42
VISA                                        1                     10.07
  each check as the guest was asked for it; tips apart

Tips by operator
  No  Name                               Tips                    Amount
   4  Jo Server                             1                      1.50

Checks left unfinished, in neither drawer figure
Tape          Check                     Lines   Quantity         Amount
No check left unfinished.

Exceptions
Kind                                   Events                    Amount
void             entries voided             1                      3.71
cancel           lines cancelled            1                      3.71
no_sale          drawer, no sale            1                      0.00
overring         overrings                  1                      5.00
cash_out         cash outs                  1                     20.00

Exceptions by operator
  No  Name                             Events                    Amount
   2  Sam Supervisor
      no_sale                               1                      0.00
      cash_out                              1                     20.00
   3  Alex Bartender
      void                                  1                      3.71
      cancel                                1                      3.71
      overring                              1                      5.00

Sales by operator
  No  Name                              Lines   Quantity         Amount
   3  Alex Bartender                        1          2           7.42
   4  Jo Server                             1          1          10.07

Sales by class
Class                                   Lines   Quantity         Amount
B                                           1          2           7.42
F                                           1          1          10.07

Sales by product, best first
Product                                 Lines   Quantity         Amount
Bar Burger                                  1          1          10.07
Pint Lager                                  1          2           7.42
Lime                                        0          0           0.00

Sales by hour
Hour                                                 Amount    Lines
19    #############################                    7.42        1
21    ########################################        10.07        1

Sales by tape
Tape          Date      Checks          Lines   Quantity         Amount
a122326.TAP   12-23-26       2              2          3          17.49
)";

// Puts a carriage return before each line feed, so "a\nb\n" becomes "a\r\nb\r\n". The input must
// have bare line feeds, as kEvening does: a text that already has CR LF would end up with two
// carriage returns. An empty text stays empty.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST_F(ReportEveningTest, PlainTextWhenStdoutIsNoTerminal) {
  // Taken before the run and compared at the end, to show that making a report leaves the tape's
  // bytes as they were.
  const std::string tape = testing::ReadFileBytes(site.Path("tapes/a122326.TAP"));
  const testing::RunResult r = site.Run({"tapes/a122326.TAP"});
  EXPECT_EQ(r.status, 0);
  // The whole text is compared, so a change to a column width, a heading or the order of the
  // sections means changing kEvening with it.
  EXPECT_EQ(r.out, kEvening);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(testing::ReadFileBytes(site.Path("tapes/a122326.TAP")), tape);
}

TEST_F(ReportEveningTest, PrintSendsTheSameTextToADeviceWithCrLf) {
  // A plain file stands in for the printer. The text already in it must still be there afterwards,
  // in front of the report, which shows that the output is appended and the file is not cut to
  // nothing first.
  testing::WriteFileBytes(site.Path("CHECKPRN.TXT"), "earlier printout\r\n");
  // Names the directory instead of the tape. It holds one tape here, so the report must match the
  // one made from the file name, down to its title.
  const testing::RunResult r = site.Run({"--print", "CHECKPRN.TXT", "tapes"});
  EXPECT_EQ(r.status, 0) << r.err;
  // With --print the report goes to the device alone and nothing is echoed on stdout.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(testing::ReadFileBytes(site.Path("CHECKPRN.TXT")),
            "earlier printout\r\n" + WithCrLf(kEvening));
}

TEST_F(ReportEveningTest, CsvGivesTheSameFiguresRowByRow) {
  const testing::RunResult r = site.Run({"--csv", "tapes/a122326.TAP"});
  ASSERT_EQ(r.status, 0) << r.err;
  // A column without a figure stays empty instead of holding 0, as in "total,drawer,,,142.49". The
  // overring is -5.00 as a total, where it lowers the drawer, but 5.00 as an exception. The
  // exception_operator key joins the operator's number and the kind with a space.
  const std::string rows =
      "section,key,lines,quantity,amount\r\n"
      "total,sales,2,3,17.49\r\ntotal,tax,2,3,0.99\r\ntotal,opening,1,0,150.00\r\n"
      "total,cash_out,1,1,20.00\r\ntotal,overring,1,1,-5.00\r\ntotal,cancelled,1,1,3.71\r\n"
      "total,drawer,,,142.49\r\ntotal,checks,2,,17.49\r\ntotal,rounding,,,0.00\r\n"
      "total,cash_tenders,1,,7.42\r\ntotal,drawer_cash,,,132.42\r\ntotal,tips,1,,1.50\r\n"
      "total,unfinished,0,,0.00\r\n"
      "open_tab,12,1,1,3.71\r\ntender,CASH,1,,7.42\r\ntender,VISA,1,,10.07\r\n"
      "tip,4,1,,1.50\r\nexception,void,1,,3.71\r\nexception,cancel,1,,3.71\r\n"
      "exception,no_sale,1,,0.00\r\nexception,overring,1,,5.00\r\n"
      "exception,cash_out,1,,20.00\r\nexception_operator,2 no_sale,1,,0.00\r\n"
      "exception_operator,2 cash_out,1,,20.00\r\nexception_operator,3 void,1,,3.71\r\n"
      "exception_operator,3 cancel,1,,3.71\r\nexception_operator,3 overring,1,,5.00\r\n"
      "operator,3,1,2,7.42\r\n";
  // Compares the start of the output only, up to the first operator row; the rows after it are not
  // checked here. Output that is too short still fails, since substr then gives back less than the
  // expected text.
  EXPECT_EQ(r.out.substr(0, rows.size()), rows);
}

TEST_F(ReportEveningTest, CsvIsReadBackWithItsQuotesAndCodePage) {
  // The three descriptions try a comma, double quotes and bytes above 0x7F. The bytes 0x82 and
  // 0x8A are code page characters on the tape and must come out as UTF-8 é and è in the CSV.
  site.WriteTape("a122226.TAP",
                 {Opening(" 100"), MakeTapeLine({.description = "Fish, Chips", .time = "1800"}),
                  MakeTapeLine({.description = "The \"Big\" One", .time = "1815"}),
                  MakeTapeLine({.description = "Caf\x82 Cr\x8Ame", .time = "1830"}), Unused()});
  const testing::RunResult r = site.Run({"--csv", "tapes/a122226.TAP"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = ReadCsv(r.out);
  ASSERT_TRUE(rows.has_value()) << r.out;
  std::vector<std::string> products;
  for (const auto& row : *rows) {
    // An unquoted comma in "Fish, Chips" would split its row into six fields, so the field count
    // catches it apart from the names. The count also has to hold before row[1] is read.
    EXPECT_EQ(row.size(), 5u);
    if (row[0] == "product") products.push_back(row[1]);
  }
  // The products all sold for the same default amount, so best first cannot separate them and the
  // expected order is by name, not the order in which they stand on the tape.
  EXPECT_EQ(products, (std::vector<std::string>{"Café Crème", "Fish, Chips", "The \"Big\" One"}));
  EXPECT_EQ(r.err, "") << "no open tabs: the current tape is not covered";
}

TEST_F(ReportEveningTest, FromAndToPickTapesByTheDateInTheirNames) {
  // With a122326.TAP from SetUp there are five tapes in the directory: one dated the day before,
  // two on the day, one the day after, and old.TAP with no date to go by.
  for (const char* name : {"a122226.TAP", "b122326.TAP", "a122426.TAP", "old.TAP"}) {
    site.WriteTape(name, {Opening(" 100"), MakeTapeLine({}), Unused()});
  }
  // Not a tape by its ending, so it is passed over without a message; the exact check of stderr
  // below would fail if it were named.
  testing::WriteFileBytes(site.Path("tapes/notes.txt"), "not a tape");
  // Uses both ways of giving an option, "--from 122326" and "--to=122326". Both ends are the same
  // day, so the range has to include its first and its last date or no tape would be left.
  const testing::RunResult r =
      site.Run({"--csv", "--from", "122326", "--to=122326", fs::absolute(site.Path("tapes"))});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = ReadCsv(r.out);
  ASSERT_TRUE(rows.has_value()) << r.out;
  std::vector<std::string> tapes;
  for (const auto& row : *rows) {
    if (row[0] == "tape") tapes.push_back(row[1] + " " + row[4]);
  }
  // Field 1 is the tape's name and field 4 its amount. The 17.49 is the evening from SetUp, and
  // 3.71 is the one default line of b122326.TAP.
  EXPECT_EQ(tapes, (std::vector<std::string>{"a122326.TAP 17.49", "b122326.TAP 3.71"}));
  // A tape left out for want of a date gives a message but not a failure: the exit status above is
  // still 0.
  EXPECT_EQ(r.err, "velpreport: " + fs::absolute(site.Path("tapes")).string() +
                       "/old.TAP: no business date in its name; left out (from 12-23-26 to "
                       "12-23-26)\n");
}

TEST_F(ReportEveningTest, OpenTabsAsTheirFilesWillReadAndNoFileWritten) {
  // The stopped sort below depends on a kill point set through VELP_TEST_KILL_AT, so a build
  // without kill points cannot set up this case.
  VELP_SKIP_WITHOUT_KILL_POINTS();
  using R = CheckLineRecord;
  const TapeLine pint{.table = 7};
  // A tab with no lines: it must not be listed, nor counted among the 3 tabs.
  site.WriteTab(1, 0, {});
  // Only the pint counts here. The lime is a condiment at 0 and the wine has class Z, so the tab
  // shows 1 line and 3.71, not 9.01.
  site.WriteTab(
      3, 3,
      {MakeTapeLine({.table = 3}),
       MakeTapeLine(
           {.tax = " 0", .amount = " 0", .description = "Lime", .condiment = "COND", .table = 3}),
       MakeTapeLine(
           {.cls = "Z", .amount = " 5.3", .description = "Wine", .code = "05", .table = 3})});
  // The two pints merge into one line of quantity 2, so the expected row is 2 lines, quantity 3
  // and 3.71 + 3.71 + 5.30 = 12.72.
  site.WriteTab(7, 4,
                {MakeTapeLine(pint), MakeTapeLine(pint),
                 MakeTapeLine({.amount = " 5.3", .description = "Wine", .table = 7})});
  // Replaces the tab that SetUp wrote for this table. Listed last, it also shows that tables are
  // ordered by number, since as text "12" would come before "3".
  site.WriteTab(
      12, 8,
      {MakeTapeLine({.op = 8, .amount = " 10.07", .description = "Bar Burger", .table = 12})});
  // In a tab's header this field holds the next free record. The file gets two records, so 50
  // points far past its end and the report has to leave the whole tab out and name it.
  R damaged = R::EmptyTabHeader();
  damaged.SetInt(R::kProductPage, 50);
  testing::WriteRecords(site.Path("PROD/tab9.chk"),
                        std::vector<R>{damaged, MakeTapeLine({.table = 9})});
  // The name has no table number, so the file is no tab; it is neither listed nor mentioned on
  // stderr.
  testing::WriteFileBytes(site.Path("PROD/tabx.chk"), "not a tab");
  // Table 12's payment stopped part-way: its record stands beside the tab.
  testing::WriteFileBytes(site.Path("PROD/tab12.chk.pay"), "a payment record");
  // The sort of table 7 stopped with two of its three records on disk, as a power cut in its
  // one write of the tab leaves it: the tab's bytes hold the merged pint and the second pint,
  // and only the redo file holds the wine. The sorter is killed once the tab is written, before
  // its redo file goes, and the old bytes after the first two records are put back.
  const std::string tab7 = site.Path("PROD/tab7.chk");
  // Kept from before the sort, because the half-written state below is put together from these old
  // bytes and the sorted ones.
  const std::string unsorted = testing::ReadFileBytes(tab7);
  testing::RunOptions killed;
  killed.cwd = site.dir();
  killed.env = {"VELP_TEST_KILL_AT=6"};
  const testing::RunResult sort =
      testing::RunProgram(std::string(VELP_BIN_DIR) + "/velptsrt", {"c:\\PROD\\tab7.chk"}, killed);
  // A program ended by a signal is reported as 128 plus the signal's number. This makes sure the
  // sorter really was killed; had it finished, its redo file would be gone and the case below
  // would test nothing.
  ASSERT_EQ(sort.status, 128 + SIGKILL) << sort.err;
  ASSERT_TRUE(fs::exists(tab7 + ".redo"));
  // The first two records, the header and the merged pint, come from the sorted file and the rest
  // from the old one. Read without the redo file, the tab would give the merged pint and a further
  // pint, 7.42 + 3.71 = 11.13, instead of the right 12.72.
  testing::WriteFileBytes(
      tab7, testing::ReadFileBytes(tab7).substr(0, 2 * R::kSize) + unsorted.substr(2 * R::kSize));
  const std::string half_sorted = testing::ReadFileBytes(tab7);
  // Guards the setup: if the sort had changed nothing in the first two records, the report could
  // get the right figures without looking at the redo file.
  ASSERT_NE(half_sorted, unsorted);

  const testing::RunResult r = site.Run({"tapes/a122326.TAP"});
  EXPECT_EQ(r.status, 0);
  const size_t at = r.out.find("Open tabs");
  ASSERT_NE(at, std::string::npos) << r.out;
  // The section runs to the next empty line, and the + 1 keeps the line feed of its last row. The
  // total is 3.71 + 12.72 + 10.07 = 26.50 over 1 + 2 + 1 = 4 lines.
  EXPECT_EQ(r.out.substr(at, r.out.find("\n\n", at) - at + 1),
            R"(Open tabs, their money not on the tape yet:
Table     No  Operator                  Lines   Quantity         Amount
Table 3    3  Alex Bartender                1          1           3.71
Table 7    4  Jo Server                     2          3          12.72
Table 12   8  (not in PASSWORD.DAT)         1          1          10.07
3 tabs                                      4          5          26.50
)");
  // The two messages differ in effect: table 9 is left out of the figures, while table 12 is still
  // counted with its 10.07 and the reader is warned that its lines may be on the tape too. Neither
  // changes the exit status.
  EXPECT_EQ(r.err,
            "velpreport: c:\\PROD\\tab9.chk: damaged tab header (next free record 50 of 2 "
            "records); not counted\n"
            "velpreport: c:\\PROD\\tab12.chk: a payment was stopped part-way; the tab's next "
            "open completes it, so its lines may be on the tape already\n");
  // The report works out what the finished sort would give but must not carry it out: both the tab
  // and its redo file stay for the program that next opens the tab.
  EXPECT_EQ(testing::ReadFileBytes(tab7), half_sorted);
  EXPECT_TRUE(fs::exists(tab7 + ".redo")) << "the report finished the sort";

  // The CSV lists the same tabs, keyed by the table number.
  const testing::RunResult csv = site.Run({"--csv", "tapes/a122326.TAP"});
  EXPECT_EQ(csv.status, 0);
  const auto rows = ReadCsv(csv.out);
  ASSERT_TRUE(rows.has_value()) << csv.out;
  std::vector<std::vector<std::string>> tabs;
  for (const auto& row : *rows) {
    if (row[0] == "open_tab") tabs.push_back(row);
  }
  EXPECT_EQ(tabs, (std::vector<std::vector<std::string>>{{"open_tab", "3", "1", "1", "3.71"},
                                                         {"open_tab", "7", "2", "3", "12.72"},
                                                         {"open_tab", "12", "1", "1", "10.07"}}));
  // The warnings go to stderr in the same words, so they never mix with the CSV rows on stdout.
  EXPECT_EQ(csv.err, r.err);
}

TEST_F(ReportEveningTest, AReportOfAnotherTapeListsNoOpenTabs) {
  // The status still names a122326.TAP as the current tape, and the open tabs belong to that one.
  // A report that does not cover it leaves the section out, though the tab of table 12 is on disk.
  site.WriteTape("a122226.TAP", {Opening(" 100"), MakeTapeLine({}), Unused()});
  const testing::RunResult r = site.Run({"tapes/a122226.TAP"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("tabs"), std::string::npos) << r.out;
  const testing::RunResult csv = site.Run({"--csv", "tapes/a122226.TAP"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out.find("open_tab"), std::string::npos) << csv.out;
}

TEST_F(ReportEveningTest, BadInputEndsWithTheFileNamedAndNothingWritten) {
  fs::create_directory(site.Path("empty"));
  // One whole record of 108 bytes and three more make the 111 bytes named in the message.
  testing::WriteRecords(site.Path("tapes/cut.TAP"), std::vector<CheckLineRecord>{Opening(" 1")},
                        "abc");
  // Zero bytes are a whole number of records, so this file passes the length check and fails
  // later, when record 1 is read.
  testing::WriteFileBytes(site.Path("tapes/none.TAP"), "");
  // Made empty beforehand so that it can be read back after each row, including the rows that do
  // not print.
  testing::WriteFileBytes(site.Path("CHECKPRN.TXT"), "");
  struct Row {
    const char* name;
    std::vector<std::string> args;
    // 1 is for tapes that cannot be read or found, 2 for a command line that makes no sense; with
    // 2 the usage follows the message.
    int status;
    std::string err;
  } rows[] = {
      {"a tape that is not whole records",
       {"--print", "CHECKPRN.TXT", "tapes/a122326.TAP", "tapes/cut.TAP"},
       1,
       "velpreport: tapes/cut.TAP: 111 bytes, not a whole number of 108-byte records\n"},
      {"a name with no file",
       {"tapes/a122326.TAP", "tapes/a999999.TAP"},
       1,
       "velpreport: tapes/a999999.TAP: error 53 (file not found)\n"},
      {"a folder that is not there",
       {"nowhere/a122326.TAP"},
       1,
       "velpreport: nowhere/a122326.TAP: error 76 (path not found)\n"},
      {"an empty directory",
       {"empty"},
       1,
       "velpreport: empty: no tapes in this directory (files ending .TAP or .XXX)\n"},
      {"a tape without record 1",
       {"tapes/none.TAP"},
       1,
       "velpreport: tapes/none.TAP: error 62 (input past end of file)\n"},
      {"dates that leave no tape",
       {"--from", "010127", "tapes"},
       1,
       "velpreport: no tape dated from 01-01-27 among the tapes given\n"},
      {"a date that is no date",
       {"--to", "123226", "tapes"},
       2,
       "velpreport: --to needs a date as MMDDYY (122326 for 23 December 2026)\n"
       "velpreport: usage: velpreport [--csv | --print DEVICE | --html FILE] [--from MMDDYY] "
       "[--to MMDDYY] TAPE...\n"},
      {"no tape",
       {"--csv"},
       2,
       "velpreport: no tape named\n"
       "velpreport: usage: velpreport [--csv | --print DEVICE | --html FILE] [--from MMDDYY] "
       "[--to MMDDYY] TAPE...\n"},
      {"an unknown option",
       {"--week", "tapes"},
       2,
       "velpreport: unknown option --week\n"
       "velpreport: usage: velpreport [--csv | --print DEVICE | --html FILE] [--from MMDDYY] "
       "[--to MMDDYY] TAPE...\n"},
      {"CSV for a printer",
       {"--csv", "--print", "CHECKPRN.TXT", "tapes"},
       2,
       "velpreport: --csv and --print: choose one\n"
       "velpreport: usage: velpreport [--csv | --print DEVICE | --html FILE] [--from MMDDYY] "
       "[--to MMDDYY] TAPE...\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const testing::RunResult r = site.Run(row.args);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.err, row.err);
    // Where a good tape is named before a bad one, empty output shows that the tapes are read
    // before any of the report is written. The same goes for the print file checked next.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(testing::ReadFileBytes(site.Path("CHECKPRN.TXT")), "");
  }
}

TEST(ReportProgramTest, HelpSaysHowItIsRun) {
  // Runs the program directly, without a site, since help needs neither a tape nor a status file.
  const testing::RunResult r =
      testing::RunProgram(std::string(VELP_BIN_DIR) + "/velpreport", {"--help"});
  EXPECT_EQ(r.status, 0);
  // rfind with position 0 can match only at the very start, so this tests that the help begins
  // with the usage line. Asked for, the usage goes to stdout with status 0; after a bad command
  // line it goes to stderr with status 2.
  EXPECT_EQ(r.out.rfind("usage: velpreport [--csv | --print DEVICE | --html FILE]", 0), 0u)
      << r.out;
  EXPECT_NE(r.out.find("Esc ends"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace velp::report_test
