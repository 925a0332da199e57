// The report's figures from hand-made tapes, worked out by hand, read back through its CSV
// with an RFC 4180 reader: every kind of line, blank time stamps, records past the end of a
// tape, several tapes, and checks counted as the guests were asked for them, in cents. None of
// these tapes has a journal: their tenders are unknown, and the drawer in cash is only the
// opening, the cash outs and the overrings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/csv.h"
#include "report/figures.h"
#include "report/layout.h"
#include "report/report.h"
#include "shared/io/site.h"
#include "shared/records/journal_check.h"
#include "tests/report_site.h"

namespace velp::report_test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// One tape to be laid down on disk: the records stand in tape order, which matters because a count
// or an unused record ends the tape at a position in it.
struct TapeFile {
  std::string name;
  std::vector<CheckLineRecord> records;
};

// One run of the report: the tapes to write, the status record if there is one, the arguments and
// the CSV rows they must give. Every case gets a fresh site, so no case sees the tapes of another.
struct Case {
  const char* name;
  std::vector<TapeFile> tapes;
  std::string status_tape;  // stat.dat's tape; "" for no stat.dat
  // Counts records of every kind, not just sales. In the first case it is 12 of the 14 records:
  // openings, the cash out, the overring and the cancelled line are among the 12, and the two
  // unused records at the end are not. It is only used when status_tape is given.
  long status_count = 0;
  // Paths are relative to the site's directory, either one tape or the whole directory "tapes".
  std::vector<std::string> args;
  // Compared as a whole, so the order of the rows counts as much as their figures. A new row in
  // the CSV has to be added here in every case at its right place, even where it is zero.
  Rows expected;  // after the header row
};

// A pint of 4.20 with 6 % tax: the tape keeps 4.452, the guest is asked for 4.45.
const TapeLine kPint452{.price = " 4.2", .tax = " .252", .amount = " 4.452"};

// Takes the line by value, so the shared constant it is called with keeps its own check number.
// That number is neither 2 nor 3, which is how six pints make three checks below.
TapeLine Check(TapeLine line, int check) {
  line.check = check;
  return line;
}

// `line` with the amount `amount`.
CheckLineRecord DrawerLine(CheckLineRecord line, const std::string& amount) {
  // The amount is set as text, as it stands on a tape, so that a case can give fractions of a cent
  // such as " .005" and leave the rounding to the code under test.
  line.SetText(CheckLineRecord::kAmount, amount);
  return line;
}

// Builds the table of cases for the first test. The expected rows are literals added up by hand
// rather than computed, so an error in the report's arithmetic cannot repeat itself in what is
// expected.
std::vector<Case> Cases() {
  // The rows keep one order. The totals come first and stay even at zero. Operators and classes
  // ascend by key, products descend by amount, so that Lime at 0.00 comes before a coupon of
  // -2.00. Hours follow the evening across midnight, 21 and then 00, with "none" for a blank time
  // stamp last. Tapes go by name, not in the order they were written.
  std::vector<Case> cases;
  // Sales are 7.42 + 4.50 - 2.00 + 10.07 + 6.36 + 3.71 = 30.06 over six lines. The lime adds
  // neither a line nor a quantity, and the cancelled 3.71 stands apart and lowers nothing. The
  // drawer is openings plus checks, less the cash out, plus the negative overring: 200.00 + 30.06
  // - 20.00 - 5.00 = 205.06. In cash the checks drop out, which leaves 175.00. The special price
  // and the coupon share check 2, so there are five checks.
  cases.push_back({"every kind of line",
                   {{"a122326.TAP",
                     {Opening(" 150"), TwoPints(), Lime(),
                      MakeTapeLine({.cls = "S",
                                    .op = 1,
                                    .tax = " 0",
                                    .amount = " 4.5",
                                    .description = "Special Price",
                                    .time = "2015",
                                    .code = "08",
                                    .check = 2}),
                      MakeTapeLine({.cls = "U",
                                    .op = 1,
                                    .tax = " 0",
                                    .amount = "-2",
                                    .description = "Coupon",
                                    .time = "2015",
                                    .code = "09",
                                    .check = 2}),
                      BarBurger(3),
                      MakeTapeLine({.price = " 6",
                                    .tax = " .36",
                                    .amount = " 6.36",
                                    .time = "0030",
                                    .code = "06",
                                    .check = 4}),
                      CashOut(), Overring(), CancelledPint(4), Opening(" 50", "2300"),
                      MakeTapeLine({.time = "    ", .check = 5}), Unused(), Unused()}}},
                   "a122326.TAP",
                   12,
                   {"tapes/a122326.TAP"},
                   {{"total", "sales", "6", "7", "30.06"},
                    {"total", "tax", "6", "7", "1.56"},
                    {"total", "opening", "2", "0", "200.00"},
                    {"total", "cash_out", "1", "1", "20.00"},
                    {"total", "overring", "1", "1", "-5.00"},
                    {"total", "cancelled", "1", "1", "3.71"},
                    {"total", "drawer", "", "", "205.06"},
                    {"total", "checks", "5", "", "30.06"},
                    {"total", "rounding", "", "", "0.00"},
                    {"total", "cash_tenders", "0", "", "0.00"},
                    {"total", "drawer_cash", "", "", "175.00"},
                    {"total", "drawer_cash_incomplete", "5", "", "30.06"},
                    {"total", "tips", "0", "", "0.00"},
                    {"total", "unfinished", "0", "", "0.00"},
                    {"tender_unknown", "a122326.TAP", "5", "", "30.06"},
                    {"operator", "1", "2", "2", "2.50"},
                    {"operator", "3", "3", "4", "17.49"},
                    {"operator", "4", "1", "1", "10.07"},
                    {"class", "B", "3", "4", "17.49"},
                    {"class", "F", "1", "1", "10.07"},
                    {"class", "S", "1", "1", "4.50"},
                    {"class", "U", "1", "1", "-2.00"},
                    {"product", "Pint Lager", "3", "4", "17.49"},
                    {"product", "Bar Burger", "1", "1", "10.07"},
                    {"product", "Special Price", "1", "1", "4.50"},
                    {"product", "Lime", "0", "0", "0.00"},
                    {"product", "Coupon", "1", "1", "-2.00"},
                    {"hour", "19", "1", "2", "7.42"},
                    {"hour", "20", "2", "2", "2.50"},
                    {"hour", "21", "1", "1", "10.07"},
                    {"hour", "00", "1", "1", "6.36"},
                    {"hour", "none", "1", "1", "3.71"},
                    {"tape", "a122326.TAP", "6", "7", "30.06"}}});
  // The count of 3 takes in the opening and two pints, 3.71 + 3.71 = 7.42. The fourth record looks
  // like any other sale and lies before the unused one, so only the count keeps its 9.99 out; with
  // it sales would be 17.41. The status names the tape with a capital A, so the names must match
  // without regard to case.
  cases.push_back(
      {"the current tape ends at its count in stat.dat, named in another case",
       {{"a122326.TAP",
         {Opening(" 100"), MakeTapeLine({}), MakeTapeLine({.check = 2}),
          MakeTapeLine({.amount = " 9.99", .description = "Voided", .check = 3}), Unused()}}},
       "A122326.TAP",
       3,
       {"tapes/a122326.TAP"},
       {{"total", "sales", "2", "2", "7.42"},
        {"total", "tax", "2", "2", "0.42"},
        {"total", "opening", "1", "0", "100.00"},
        {"total", "cash_out", "0", "0", "0.00"},
        {"total", "overring", "0", "0", "0.00"},
        {"total", "cancelled", "0", "0", "0.00"},
        {"total", "drawer", "", "", "107.42"},
        {"total", "checks", "2", "", "7.42"},
        {"total", "rounding", "", "", "0.00"},
        {"total", "cash_tenders", "0", "", "0.00"},
        {"total", "drawer_cash", "", "", "100.00"},
        {"total", "drawer_cash_incomplete", "2", "", "7.42"},
        {"total", "tips", "0", "", "0.00"},
        {"total", "unfinished", "0", "", "0.00"},
        {"tender_unknown", "a122326.TAP", "2", "", "7.42"},
        {"operator", "3", "2", "2", "7.42"},
        {"class", "B", "2", "2", "7.42"},
        {"product", "Pint Lager", "2", "2", "7.42"},
        {"hour", "19", "2", "2", "7.42"},
        {"tape", "a122326.TAP", "2", "2", "7.42"}}});
  // The status speaks of b122326.TAP, so its count of 40 says nothing about this tape and the end
  // has to be found in the records. Reading stops at the first unused one: a reader that merely
  // skipped it would take in the stray 9.99 and give 13.70 instead of 3.71.
  cases.push_back({"another tape ends before its first unused record",
                   {{"a122326.TAP",
                     {Opening(" 100"), MakeTapeLine({}), Unused(),
                      MakeTapeLine({.amount = " 9.99", .description = "Stray", .check = 2})}}},
                   "b122326.TAP",
                   40,
                   {"tapes/a122326.TAP"},
                   {{"total", "sales", "1", "1", "3.71"},
                    {"total", "tax", "1", "1", "0.21"},
                    {"total", "opening", "1", "0", "100.00"},
                    {"total", "cash_out", "0", "0", "0.00"},
                    {"total", "overring", "0", "0", "0.00"},
                    {"total", "cancelled", "0", "0", "0.00"},
                    {"total", "drawer", "", "", "103.71"},
                    {"total", "checks", "1", "", "3.71"},
                    {"total", "rounding", "", "", "0.00"},
                    {"total", "cash_tenders", "0", "", "0.00"},
                    {"total", "drawer_cash", "", "", "100.00"},
                    {"total", "drawer_cash_incomplete", "1", "", "3.71"},
                    {"total", "tips", "0", "", "0.00"},
                    {"total", "unfinished", "0", "", "0.00"},
                    {"tender_unknown", "a122326.TAP", "1", "", "3.71"},
                    {"operator", "3", "1", "1", "3.71"},
                    {"class", "B", "1", "1", "3.71"},
                    {"product", "Pint Lager", "1", "1", "3.71"},
                    {"hour", "19", "1", "1", "3.71"},
                    {"tape", "a122326.TAP", "1", "1", "3.71"}}});
  // The count of 4 belongs to a122326.TAP alone, while the other tape ends at its unused record.
  // Check numbers start again on each tape: a122326.TAP has two checks and a122226.TAP one, and
  // the total is their sum, 3. The two openings add up as well, 100.00 + 150.00 = 250.00.
  cases.push_back(
      {"two tapes of a directory, checks counted tape by tape",
       {{"a122326.TAP",
         {Opening(" 150"), MakeTapeLine({.quantity = 2, .tax = " .42", .amount = " 7.42"}), Lime(),
          MakeTapeLine({.check = 2})}},
        {"a122226.TAP", {Opening(" 100"), MakeTapeLine({.time = "2230"}), Unused()}}},
       "a122326.TAP",
       4,
       {"tapes"},
       {{"total", "sales", "3", "4", "14.84"},
        {"total", "tax", "3", "4", "0.84"},
        {"total", "opening", "2", "0", "250.00"},
        {"total", "cash_out", "0", "0", "0.00"},
        {"total", "overring", "0", "0", "0.00"},
        {"total", "cancelled", "0", "0", "0.00"},
        {"total", "drawer", "", "", "264.84"},
        {"total", "checks", "3", "", "14.84"},
        {"total", "rounding", "", "", "0.00"},
        {"total", "cash_tenders", "0", "", "0.00"},
        {"total", "drawer_cash", "", "", "250.00"},
        {"total", "drawer_cash_incomplete", "3", "", "14.84"},
        {"total", "tips", "0", "", "0.00"},
        {"total", "unfinished", "0", "", "0.00"},
        {"tender_unknown", "a122226.TAP", "1", "", "3.71"},
        {"tender_unknown", "a122326.TAP", "2", "", "11.13"},
        {"operator", "3", "3", "4", "14.84"},
        {"class", "B", "3", "4", "14.84"},
        {"product", "Pint Lager", "3", "4", "14.84"},
        {"product", "Lime", "0", "0", "0.00"},
        {"hour", "19", "2", "3", "11.13"},
        {"hour", "22", "1", "1", "3.71"},
        {"tape", "a122226.TAP", "1", "1", "3.71"},
        {"tape", "a122326.TAP", "2", "3", "11.13"}}});
  // A field is read as far as it makes a number, and as zero if it makes none: " 12.5*" is 12.50,
  // "  .5" is 0.50, "junk" is 0 and " 1E+02" is 100, together 113.00. D serves as an exponent mark
  // too, so the tax " 1D1" is 10.00. The line with the junk amount still counts as a line and a
  // quantity, hence 4 and 4. All four lines are on one check.
  cases.push_back(
      {"amounts by the leading-number rule, without stat.dat",
       {{"x.TAP",
         {Opening("junk"), MakeTapeLine({.tax = "", .amount = " 12.5*"}),
          MakeTapeLine({.tax = "", .amount = "  .5"}), MakeTapeLine({.tax = "", .amount = "junk"}),
          MakeTapeLine({.tax = " 1D1", .amount = " 1E+02"})}}},
       "",
       0,
       {"tapes/x.TAP"},
       {{"total", "sales", "4", "4", "113.00"},
        {"total", "tax", "4", "4", "10.00"},
        {"total", "opening", "1", "0", "0.00"},
        {"total", "cash_out", "0", "0", "0.00"},
        {"total", "overring", "0", "0", "0.00"},
        {"total", "cancelled", "0", "0", "0.00"},
        {"total", "drawer", "", "", "113.00"},
        {"total", "checks", "1", "", "113.00"},
        {"total", "rounding", "", "", "0.00"},
        {"total", "cash_tenders", "0", "", "0.00"},
        {"total", "drawer_cash", "", "", "0.00"},
        {"total", "drawer_cash_incomplete", "1", "", "113.00"},
        {"total", "tips", "0", "", "0.00"},
        {"total", "unfinished", "0", "", "0.00"},
        {"tender_unknown", "x.TAP", "1", "", "113.00"},
        {"operator", "3", "4", "4", "113.00"},
        {"class", "B", "4", "4", "113.00"},
        {"product", "Pint Lager", "4", "4", "113.00"},
        {"hour", "19", "4", "4", "113.00"},
        {"tape", "x.TAP", "4", "4", "113.00"}}});
  // Two pints make 8.904, asked for as 8.90, and three such checks make 26.70. The sales lines are
  // added unrounded, 6 x 4.452 = 26.712, and shown as 26.71. The rounding row is checks less
  // sales, -0.01. The drawer follows the checks and not the sales: 100.00 + 26.70 = 126.70.
  cases.push_back({"each check counts as the guest was asked for it: three of two pints at 4.452",
                   {{"a122326.TAP",
                     {Opening(" 100"), MakeTapeLine(kPint452), MakeTapeLine(kPint452),
                      MakeTapeLine(Check(kPint452, 2)), MakeTapeLine(Check(kPint452, 2)),
                      MakeTapeLine(Check(kPint452, 3)), MakeTapeLine(Check(kPint452, 3))}}},
                   "",
                   0,
                   {"tapes/a122326.TAP"},
                   {{"total", "sales", "6", "6", "26.71"},
                    {"total", "tax", "6", "6", "1.51"},
                    {"total", "opening", "1", "0", "100.00"},
                    {"total", "cash_out", "0", "0", "0.00"},
                    {"total", "overring", "0", "0", "0.00"},
                    {"total", "cancelled", "0", "0", "0.00"},
                    {"total", "drawer", "", "", "126.70"},
                    {"total", "checks", "3", "", "26.70"},
                    {"total", "rounding", "", "", "-0.01"},
                    {"total", "cash_tenders", "0", "", "0.00"},
                    {"total", "drawer_cash", "", "", "100.00"},
                    {"total", "drawer_cash_incomplete", "3", "", "26.70"},
                    {"total", "tips", "0", "", "0.00"},
                    {"total", "unfinished", "0", "", "0.00"},
                    {"tender_unknown", "a122326.TAP", "3", "", "26.70"},
                    {"operator", "3", "6", "6", "26.71"},
                    {"class", "B", "6", "6", "26.71"},
                    {"product", "Pint Lager", "6", "6", "26.71"},
                    {"hour", "19", "6", "6", "26.71"},
                    {"tape", "a122326.TAP", "6", "6", "26.71"}}});
  // The checks are 4.46 - 1.01 + 2.68 = 6.13 on the first tape and 4.46 on the second, 10.59 in
  // all, against unrounded sales of 10.58. Joining the lines of equal check numbers across the
  // tapes would give 8.91 for the two pints of 4.455 and lose that cent. As doubles 2.675 and
  // 1.005 lie just below the half, so rounding the bare binary value would give 2.67 and -1.00.
  cases.push_back({"checks rounded tape by tape, halves away from zero, a coupon's too",
                   {{"a122326.TAP",
                     {Opening(" 50"), MakeTapeLine({.amount = " 4.455"}),
                      MakeTapeLine({.cls = "U",
                                    .tax = " 0",
                                    .amount = "-1.005",
                                    .description = "Coupon",
                                    .code = "09",
                                    .check = 2}),
                      MakeTapeLine({.amount = " 2.675", .check = 3})}},
                    {"a122426.TAP", {Opening(" 50"), MakeTapeLine({.amount = " 4.455"})}}},
                   "",
                   0,
                   {"tapes"},
                   {{"total", "sales", "4", "4", "10.58"},
                    {"total", "tax", "4", "4", "0.63"},
                    {"total", "opening", "2", "0", "100.00"},
                    {"total", "cash_out", "0", "0", "0.00"},
                    {"total", "overring", "0", "0", "0.00"},
                    {"total", "cancelled", "0", "0", "0.00"},
                    {"total", "drawer", "", "", "110.59"},
                    {"total", "checks", "4", "", "10.59"},
                    {"total", "rounding", "", "", "0.01"},
                    {"total", "cash_tenders", "0", "", "0.00"},
                    {"total", "drawer_cash", "", "", "100.00"},
                    {"total", "drawer_cash_incomplete", "4", "", "10.59"},
                    {"total", "tips", "0", "", "0.00"},
                    {"total", "unfinished", "0", "", "0.00"},
                    {"tender_unknown", "a122326.TAP", "3", "", "6.13"},
                    {"tender_unknown", "a122426.TAP", "1", "", "4.46"},
                    {"operator", "3", "4", "4", "10.58"},
                    {"class", "B", "3", "3", "11.59"},
                    {"class", "U", "1", "1", "-1.01"},
                    {"product", "Pint Lager", "3", "3", "11.59"},
                    {"product", "Coupon", "1", "1", "-1.01"},
                    {"hour", "19", "4", "4", "10.58"},
                    {"tape", "a122326.TAP", "3", "3", "6.13"},
                    {"tape", "a122426.TAP", "1", "1", "4.46"}}});
  // Cash put in or taken out by hand counts in the cents the station shows, as its Z-out and
  // journal count it: an opening of 150.005 is 150.01, three cash outs of 0.005 are 0.03 and an
  // overring of -0.005 is -0.01. Drawer 150.01 + 4.45 - 0.03 - 0.01 = 154.42, in cash
  // 150.01 - 0.03 - 0.01 = 149.97 (by the amounts as stored 154.437 and 149.985, a cent off the
  // Z-out's paper).
  cases.push_back({"the drawer's cash lines in cents",
                   {{"a122326.TAP",
                     {Opening(" 150.005"), MakeTapeLine(kPint452), DrawerLine(CashOut(), " .005"),
                      DrawerLine(CashOut(), " .005"), DrawerLine(CashOut(), " .005"),
                      DrawerLine(Overring(), "-.005")}}},
                   "",
                   0,
                   {"tapes"},
                   {{"total", "sales", "1", "1", "4.45"},
                    {"total", "tax", "1", "1", "0.25"},
                    {"total", "opening", "1", "0", "150.01"},
                    {"total", "cash_out", "3", "3", "0.03"},
                    {"total", "overring", "1", "1", "-0.01"},
                    {"total", "cancelled", "0", "0", "0.00"},
                    {"total", "drawer", "", "", "154.42"},
                    {"total", "checks", "1", "", "4.45"},
                    {"total", "rounding", "", "", "0.00"},
                    {"total", "cash_tenders", "0", "", "0.00"},
                    {"total", "drawer_cash", "", "", "149.97"},
                    {"total", "drawer_cash_incomplete", "1", "", "4.45"},
                    {"total", "tips", "0", "", "0.00"},
                    {"total", "unfinished", "0", "", "0.00"},
                    {"tender_unknown", "a122326.TAP", "1", "", "4.45"},
                    {"operator", "3", "1", "1", "4.45"},
                    {"class", "B", "1", "1", "4.45"},
                    {"product", "Pint Lager", "1", "1", "4.45"},
                    {"hour", "19", "1", "1", "4.45"},
                    {"tape", "a122326.TAP", "1", "1", "4.45"}}});
  return cases;
}

// Each case goes the whole way: tapes on disk, BuildReport, CSV text, and back through a reader.
// What is compared is therefore what a user of the CSV would read, quoting and number format
// included.
TEST(ReportFiguresTest, HandMadeTapesGiveTheFiguresWorkedOutByHand) {
  for (const Case& c : Cases()) {
    // Names the case in every failure below, which otherwise would only show a line shared by all
    // cases.
    SCOPED_TRACE(c.name);
    // Declared before the change of directory and the installed site, so it is destroyed after
    // both of them: the working directory is restored and the site uninstalled while this object
    // still exists.
    ReportSite site;
    for (const TapeFile& t : c.tapes) site.WriteTape(t.name, t.records);
    if (!c.status_tape.empty()) site.WriteStatus(c.status_tape, c.status_count);
    // The three operators the tapes use. The CSV keys its operator rows by number, so these names
    // do not show up in the expected rows.
    site.WriteOperators({{1, "Maria Manager"}, {3, "Alex Bartender"}, {4, "Jo Server"}});
    // Has to come before BuildReport, since the tape paths in the arguments are relative.
    const testing::ScopedCwd cwd(site.dir());
    const Site here;
    // Must not outlive the site it installs; being declared after it, it goes first at the end of
    // each round.
    const ScopedSite installed(here);
    const report::Report report = report::BuildReport(c.args, {}, here);
    const std::optional<Rows> rows = ReadCsv(report::CsvText(report));
    // An ASSERT leaves the test function, so CSV that cannot be read also ends the cases after
    // this one. The check is needed before the rows are used, and so is the next one before the
    // first row is taken.
    ASSERT_TRUE(rows.has_value()) << report::CsvText(report);
    ASSERT_FALSE(rows->empty());
    EXPECT_EQ(rows->front(),
              (std::vector<std::string>{"section", "key", "lines", "quantity", "amount"}));
    // The header has been compared on its own, so the rows are taken from the second on.
    EXPECT_EQ(Rows(rows->begin() + 1, rows->end()), c.expected);
    // The message is only evaluated when the expectation fails, so front() is not called on an
    // empty list of notes.
    EXPECT_TRUE(report.notes.empty()) << report.notes.front();
  }
}

// A tab of the network drive is told from the local tab of the same table by "G:".
TEST(ReportCsvTest, OpenTabsOfBothDirectoriesAreKeyedByTheirTable) {
  report::Report report;
  // Both tabs are of table 3, so a key of the table number alone would give two rows that cannot
  // be told apart. The 4.452 also shows that a tab's amount is written in cents, as 4.45.
  report.open_tabs = report::OpenTabs{.tabs = {{.directory = report::kLocalTabs,
                                                .table = 3,
                                                .lines = 2,
                                                .quantity = 3,
                                                .amount = 7.42,
                                                .op = 3},
                                               {.directory = report::kNetworkTabs,
                                                .table = 3,
                                                .lines = 1,
                                                .quantity = 1,
                                                .amount = 4.452,
                                                .op = 4}},
                                      .notes = {}};
  const std::optional<Rows> rows = ReadCsv(report::CsvText(report));
  ASSERT_TRUE(rows.has_value());
  Rows tabs;
  for (const auto& row : *rows) {
    // Rows of other sections, and the header, are passed over, so this test does not depend on
    // what else an otherwise empty report writes.
    if (row[0] == "open_tab") tabs.push_back(row);
  }
  EXPECT_EQ(tabs,
            (Rows{{"open_tab", "3", "2", "3", "7.42"}, {"open_tab", "G:3", "1", "1", "4.45"}}));
}

// In a report of several sites each site's figures are what its own tapes and journals give
// alone, and the figures of all are what all the tapes give without sites: the same builder,
// fed the same records.
TEST(ReportFiguresTest, EachSiteCountsAsItsOwnTapesAlone) {
  using K = JournalKind;
  using E = JournalEntry;
  ReportSite site;
  // The payment of 1007 cents on check 2 fits the bar burger of 10.07 on check 2 in the first site
  // below. It gives that site a tender, which the last expectation of the test relies on.
  site.WriteJournal("a122326.TAP",
                    {{E(K::kTapeOpened).Operator(1).Amount(15000).Text("a122326.TAP")},
                     {E(K::kTabPayment).Operator(4).Check(2).Amount(1007).Tip(100).Text("VISA")},
                     {E(K::kDrawerKick).Operator(3).Reason(DrawerReason::kNoSale)}});
  // Read once and kept for the whole test, because the builders are handed a span into this vector
  // and not a copy of it.
  const std::vector<JournalRecord> journal = ReadJournal(site.Path("tapes/a122326.JNL")).records;
  struct Tape {
    std::string name;
    std::vector<CheckLineRecord> records;
    bool journal;
  };
  // Both sites have a tape named a122326.TAP, with different records, so figures kept by tape name
  // alone would run together. One tape goes without a journal, so tapes with and without known
  // tenders are both covered.
  const std::vector<std::vector<Tape>> sites = {
      {{"a122226.TAP", {Opening(" 100"), TwoPints(), CashOut()}, false},
       {"a122326.TAP", {Opening(" 150"), TwoPints(), Lime(), BarBurger(2), Overring()}, true}},
      {{"a122326.TAP", {Opening(" 80"), BarBurger(7), CancelledPint(8)}, true}}};
  // Feeds one tape to a builder in the order it needs: begin, the records with their numbers
  // counted from 1, then the end. The end is where the journal is handed over, or nullopt for a
  // tape that has none, which is not the same as a journal with no records.
  auto add = [&](report::FigureBuilder& b, const Tape& t) {
    b.BeginTape(t.name, report::TapeDate(t.name));
    for (size_t i = 0; i < t.records.size(); ++i) b.Add(t.records[i].span(), long(i + 1));
    if (t.journal) {
      b.EndTape(std::span<const JournalRecord>(journal));
    } else {
      b.EndTape(std::nullopt);
    }
  };
  // Puts the figures into a report that is otherwise empty, so two texts can differ only by their
  // figures. It takes them by value: a caller may pass a copy and go on using its own.
  auto csv = [](report::Figures f) {
    report::Report r;
    r.figures = std::move(f);
    return report::CsvText(r);
  };
  // `chain` is told where each site begins, `all` gets the same tapes and never hears of a site,
  // and a new `own` is made for each site.
  report::FigureBuilder chain, all;
  std::vector<std::string> alone;
  for (size_t s = 0; s < sites.size(); ++s) {
    // Comes before the site's first tape, so that the tapes which follow are counted to it.
    chain.BeginSite("SITE " + std::to_string(s + 1));
    report::FigureBuilder own;
    for (const Tape& t : sites[s]) {
      add(chain, t);
      add(all, t);
      add(own, t);
    }
    alone.push_back(csv(own.Take()));
  }
  report::Figures figures = chain.Take();
  // Ends the test on a wrong number of sites, as the loop below indexes both lists by the same s.
  ASSERT_EQ(figures.sites.size(), 2u);
  for (size_t s = 0; s < sites.size(); ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(figures.sites[s].name, "SITE " + std::to_string(s + 1));
    // Passes a copy, so the sites are still whole when they are moved out below.
    EXPECT_EQ(csv(figures.sites[s].figures), alone[s]);
  }
  // The sites are taken out before the last comparison because `all` has none; what remains is the
  // figures over all tapes. They are kept aside since `figures` itself is given away in the next
  // comparison.
  std::vector<report::SiteFigures> kept = std::move(figures.sites);
  figures.sites.clear();
  EXPECT_EQ(csv(std::move(figures)), csv(all.Take()));
  // Without this the comparisons above would also hold if no builder counted a single tender.
  EXPECT_GT(kept[0].figures.tenders.size() + kept[1].figures.tenders.size(), 0u)
      << "the journal counts in the sites too";
}

// A table of three digits and a table of the shared tables keep their numbers in the text, as
// in the CSV.
TEST(ReportTextTest, OpenTabsKeepTheirWholeTableNumbers) {
  report::Report report;
  report.open_tabs = report::OpenTabs{.tabs = {{.directory = report::kLocalTabs,
                                                .table = 123,
                                                .lines = 1,
                                                .quantity = 1,
                                                .amount = 3.71,
                                                .op = 3},
                                               {.directory = report::kNetworkTabs,
                                                .table = 5,
                                                .lines = 1,
                                                .quantity = 2,
                                                .amount = 7.42,
                                                .op = 4}},
                                      .notes = {}};
  const std::string text = report::PlainText(report, "\n");
  const size_t at = text.find("Open tabs");
  // The position is used for substr next, which throws when it starts past the end of the text.
  ASSERT_NE(at, std::string::npos) << text;
  // Cuts out the section from its heading to the blank line after it. The + 1 keeps the newline
  // that ends the last row. The last row adds up the two tabs: quantity 1 + 2 = 3 and 3.71 + 7.42
  // = 11.13. The report holds no operator names, so the numbers 3 and 4 are shown with the remark
  // in place of a name.
  EXPECT_EQ(text.substr(at, text.find("\n\n", at) - at + 1),
            "Open tabs, their money not on the tape yet:\n"
            "Table     No  Operator                  Lines   Quantity         Amount\n"
            "Table 123   3  (not in PASSWORD.DAT)        1          1           3.71\n"
            "Table G:5   4  (not in PASSWORD.DAT)        1          2           7.42\n"
            "2 tabs                                      2          3          11.13\n");
}

}  // namespace
}  // namespace velp::report_test
