// The report's reading of the owner's journals: a hand-made day of two tapes, the older one
// without a journal, gives the tenders, tips, the drawer in cash, the checks left unfinished
// and the exceptions worked out by hand, in CSV and in text; a journal that does not hold is
// said and counted as it stands, or taken for unknown tenders; and the figures from records
// alone, where tape and journal disagree.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "report/figures.h"
#include "shared/records/journal.h"
#include "tests/report_site.h"
#include "tests/test_util.h"

namespace velp::report_test {
namespace {

using K = JournalKind;
using E = JournalEntry;
using Rows = std::vector<std::vector<std::string>>;

// The time stamped on each record that Rec makes. It is the same moment WriteJournalIn gives to
// the steps after the opening.
constexpr LocalTime kEvening{2026, 12, 23, 20, 15, 0};

// A pint of 4.20 with 6 % tax: the tape keeps 4.452, the guest is asked for 4.45.
const TapeLine kPint452{.price = " 4.2", .tax = " .252", .amount = " 4.452"};
// The same line as TwoPints in report_site.cc, but as a TapeLine, so that With can still set its
// operator, check and table before the record is made.
const TapeLine kTwoPints{.quantity = 2, .price = " 7", .tax = " .42", .amount = " 7.42"};
const TapeLine kBurger{.cls = "F",
                       .op = 4,
                       .price = " 9.5",
                       .tax = " .57",
                       .amount = " 10.07",
                       .description = "Bar Burger",
                       .time = "2105"};

// Takes the line by value, so the constants above stay as they are. All three fields are
// overwritten: a call without a table clears whatever table the line had. With({}, 4, 5, 21)
// starts from the defaults, which are a pint of 3.71.
TapeLine With(TapeLine line, int op, int check, std::optional<int> table = std::nullopt) {
  line.op = op;
  line.check = check;
  line.table = table;
  return line;
}

// GoogleTest makes a new fixture for each test, and with it a new temporary site. A test can
// therefore overwrite or rename the journal without touching what the next one sees.
class ReportTendersTest : public ::testing::Test {
 protected:
  // a122226.TAP, from before journals: the opening of 100.00, check 1 (two pints, 7.42) and
  // check 2 (a burger, 10.07), a cash out of 10.00.
  //
  // a122326.TAP, the current tape counted to record 15 (record 16 is the line voided last,
  // past the count), and its journal:
  //   check 1  op 3  two pints 7.42 + a special price 4.50          = 11.92  cash sale
  //   check 2  op 7  table 12: burger 10.07 + pint 4.452 + coupon -2.00 = 12.522, asked
  //                  12.52, paid VISA with a tip of 2.00; nachos 6.50 voided on the tab
  //   check 3  op 7  table 14: two pints 7.42, paid " CASH " (as read back) tip 1.00
  //   check 4  op 4  a burger whose quantity went from 1 (10.07) to 2 (20.14)  cash sale
  //   check 5  op 4  table 21: a pint 3.71 paid M/C, tip 0.50; a second pint cancelled (F8)
  //   check 6  op 3  two pints at 4.452 = 8.904, asked 8.90: left unfinished
  //   and a cash out of 20.00 (op 2), an overring of -5.00 (op 1), two drawer openings without
  //   a sale (ops 3 and 5), two price level changes (op 1), an entry of two lines (13.78)
  //   voided by op 3 and one of a pint (3.71) by op 4.
  void SetUp() override {
    // This tape gets no journal and is not the one named in stat.dat. Its two checks, 7.42 + 10.07
    // = 17.49, are the amount whose tenders the report must call unknown, and they make the cash
    // drawer figure incomplete.
    site.WriteTape("a122226.TAP",
                   {Opening(" 100"), MakeTapeLine(With(kTwoPints, 3, 1)),
                    MakeTapeLine(With(kBurger, 4, 2, 12)), CashOut(2, " 10"), Unused()});
    // The order matters because stat.dat counts records from the front. Records 1 to 15 run from
    // the opening to the second pint of check 6; record 16 is the pint of check 7, and an unused
    // record follows. The two "Z" lines, nachos 6.50 and a pint 3.71, belong to the cancelled
    // 10.21 and stay out of sales. A line added before the end needs a higher count below and new
    // figures in kDayRows.
    site.WriteTape("a122326.TAP",
                   {Opening(" 150"), MakeTapeLine(With(kTwoPints, 3, 1)),
                    MakeTapeLine({.cls = "S",
                                  .tax = " 0",
                                  .amount = " 4.5",
                                  .description = "Special Price",
                                  .code = "08",
                                  .check = 1}),
                    MakeTapeLine(With(kBurger, 7, 2, 12)), MakeTapeLine(With(kPint452, 7, 2, 12)),
                    MakeTapeLine({.cls = "U",
                                  .op = 7,
                                  .tax = " 0",
                                  .amount = "-2",
                                  .description = "Coupon/Comp/Promo",
                                  .code = "09",
                                  .check = 2,
                                  .table = 12}),
                    MakeTapeLine({.cls = "Z",
                                  .op = 7,
                                  .amount = " 6.5",
                                  .description = "Nachos",
                                  .code = "05",
                                  .check = 2,
                                  .table = 12}),
                    MakeTapeLine(With(kTwoPints, 7, 3, 14)),
                    MakeTapeLine(With({.cls = "F",
                                       .quantity = 2,
                                       .price = " 9.5",
                                       .tax = " 1.14",
                                       .amount = " 20.14",
                                       .description = "Bar Burger",
                                       .time = "2105"},
                                      4, 4)),
                    CashOut(2, " 20"), MakeTapeLine(With({}, 4, 5, 21)),
                    MakeTapeLine({.cls = "Z", .op = 4, .code = "05", .check = 5, .table = 21}),
                    MakeTapeLine({.cls = "O",
                                  .op = 1,
                                  .tax = "0",
                                  .amount = "-5",
                                  .description = "Overring",
                                  .time = "2210",
                                  .code = "  "}),
                    MakeTapeLine(With(kPint452, 3, 6)), MakeTapeLine(With(kPint452, 3, 6)),
                    MakeTapeLine(With({}, 4, 7)), Unused()});
    // Ends the counted part just before the pint of check 7. With 16 here that pint would add 3.71
    // to the sales and bring in a ninth check.
    site.WriteStatus("a122326.TAP", 15);
    // Number 6 is left out, so its place in PASSWORD.DAT holds a free record. Each operator who
    // appears in the expected text needs a name here.
    site.WriteOperators({{1, "Maria Manager"},
                         {2, "Sam Supervisor"},
                         {3, "Alex Bartender"},
                         {4, "Jo Server"},
                         {5, "Kim Barback"},
                         {7, "Lee Waiter"}});

    // Each inner list is one write, but the records in it are numbered one by one after the
    // header: the opening is 1, the first cash tender 4 with its drawer kick 5, the VISA payment
    // 9. A test below edits record 9, so an entry put in before it moves the target. Tendered is
    // amount, tip and change together, as in 7.42 + 1.00 + 1.58 = 10.00. A void's amount is the
    // sum of its lines, 3.71 + 10.07 = 13.78, and the report counts it from the first record
    // alone.
    site.WriteJournal(
        "a122326.TAP",
        {
            {E(K::kTapeOpened).Operator(1).Amount(15000).Text("a122326.TAP")},
            {E(K::kSignOn).Operator(3)},
            {E(K::kSpecialPrice)
                 .Operator(3)
                 .Check(1)
                 .Quantity(1)
                 .NewAmount(450)
                 .Text("Special Price")},
            {E(K::kCashSaleTender).Operator(3).Check(1).Amount(1192).Text("CASH"),
             E(K::kDrawerKick).Operator(3).Check(1).Reason(DrawerReason::kSale)},
            {E(K::kCashSaleChange).Operator(3).Check(1).Amount(1192).Tendered(2000).Change(808)},
            {E(K::kCoupon).Operator(7).Check(2).Table(12).Amount(-200).Text("Coupon/Comp/Promo")},
            {E(K::kTabLineVoid)
                 .Operator(7)
                 .Check(2)
                 .Table(12)
                 .Quantity(1)
                 .Amount(650)
                 .Text("Nachos")},
            {E(K::kTabPayment)
                 .Operator(7)
                 .Check(2)
                 .Table(12)
                 .Amount(1252)
                 .Tendered(1452)
                 .Tip(200)
                 .Text("VISA"),
             E(K::kDrawerKick).Operator(7).Check(2).Reason(DrawerReason::kPayment)},
            {E(K::kTabPayment)
                 .Operator(7)
                 .Check(3)
                 .Table(14)
                 .Amount(742)
                 .Tendered(1000)
                 .Tip(100)
                 .Change(158)
                 .Text(" CASH "),
             E(K::kDrawerKick).Operator(7).Check(3).Reason(DrawerReason::kPayment)},
            {E(K::kVoid).Operator(3).Check(4).Amount(1378).Quantity(2),
             E(K::kVoidLine).Operator(3).Check(4).Quantity(1).Amount(371).Text("Pint Lager"),
             E(K::kVoidLine).Operator(3).Check(4).Quantity(1).Amount(1007).Text("Bar Burger")},
            {E(K::kQuantityChange)
                 .Operator(4)
                 .Check(4)
                 .Quantity(1)
                 .NewQuantity(2)
                 .Amount(1007)
                 .NewAmount(2014)
                 .Text("Bar Burger")},
            {E(K::kCashSaleTender).Operator(4).Check(4).Amount(2014).Text("CASH"),
             E(K::kDrawerKick).Operator(4).Check(4).Reason(DrawerReason::kSale)},
            {E(K::kDrawerKick).Operator(3).Reason(DrawerReason::kNoSale)},
            {E(K::kCashOut).Operator(2).Amount(2000).Text("Ice"),
             E(K::kDrawerKick).Operator(2).Reason(DrawerReason::kCashOut)},
            {E(K::kCancel)
                 .Operator(4)
                 .Check(5)
                 .Table(21)
                 .Quantity(1)
                 .Amount(371)
                 .Text("Pint Lager")},
            {E(K::kTabPayment)
                 .Operator(4)
                 .Check(5)
                 .Table(21)
                 .Amount(371)
                 .Tendered(421)
                 .Tip(50)
                 .Text("M/C"),
             E(K::kDrawerKick).Operator(4).Check(5).Reason(DrawerReason::kPayment)},
            {E(K::kPriceLevel).Operator(1).Quantity(1).NewQuantity(2)},
            {E(K::kPriceLevel).Operator(1).Quantity(2).NewQuantity(1)},
            {E(K::kOverring).Operator(1).Amount(-500).Text("Wrong key"),
             E(K::kDrawerKick).Operator(1).Reason(DrawerReason::kOverring)},
            {E(K::kDrawerKick).Operator(5).Reason(DrawerReason::kNoSale)},
            {E(K::kUnfinished).Check(6).Amount(890)},
            {E(K::kVoid).Operator(4).Check(7).Amount(371).Quantity(1),
             E(K::kVoidLine).Operator(4).Check(7).Quantity(1).Amount(371).Text("Pint Lager")},
            {E(K::kSignOff).Operator(4)},
        });
  }

  // Hides the CashOut of report_site.h inside this fixture. The day needs cash outs of two
  // different amounts, and the shared one is fixed at 20.
  static CheckLineRecord CashOut(int op, const std::string& amount) {
    return MakeTapeLine({.cls = "C",
                         .op = op,
                         .tax = "0",
                         .amount = amount,
                         .description = "Cash Out Drawer",
                         .time = "2200",
                         .code = "  "});
  }

  // The CSV's rows but those by operator, class, product, hour and tape (the tapes' own
  // figures, which other tests hold).
  static Rows JournalRows(const std::string& csv) {
    // The sections to leave out are listed, not those to keep. A section unknown to this list
    // therefore stays in the result and shows up as a difference from kDayRows.
    const std::optional<Rows> rows = ReadCsv(csv);
    EXPECT_TRUE(rows.has_value()) << csv;
    // EXPECT_TRUE records the failure but carries on, so the empty optional must not be
    // dereferenced below.
    if (!rows) return {};
    // "section" is the first cell of the CSV's heading row, which is dropped the same way as the
    // tapes' own figures.
    static const std::set<std::string> kTapeSections = {"section", "operator", "class",
                                                        "product", "hour",     "tape"};
    Rows kept;
    for (const auto& row : *rows) {
      if (!kTapeSections.contains(row[0])) kept.push_back(row);
    }
    return kept;
  }

  // The journal lies beside its tape under the same name, with JNL in place of TAP.
  std::string JournalFile() const { return site.Path("tapes/a122326.JNL"); }

  ReportSite site;
};

// Worked out by hand from the day above.
//   checks: a122226 7.42 + 10.07 = 17.49 (2); a122326 11.92 + 12.52 + 7.42 + 20.14 + 3.71
//     + 8.90 = 64.61 (6); 82.10 in all, 8 checks. The lines: 17.49 + 64.616 = 82.106, so the
//     rounding is 82.10 - 82.106 = -0.006, shown -0.01.
//   opening 100 + 150 = 250.00; cash outs 10 + 20 = 30.00; overring -5.00.
//   drawer = 250 + (82.10 - 8.90 unfinished) - 30 + (-5) = 288.20.
//   cash tenders: check 1 11.92 + check 3 7.42 (" CASH ") + check 4 20.14 = 39.48 (3);
//   drawer_cash = 250 + 39.48 - 30 + (-5) = 254.48, incomplete by a122226's 2 checks, 17.49.
//   VISA: check 2 12.52; M/C: check 5 3.71. Tenders 55.71 + unfinished 8.90 = 64.61, the
//   checks of a122326.
//   tips: op 7 2.00 + 1.00 = 3.00 (2), op 4 0.50 (1); 3.50 in 3.
//   unfinished: a122326.TAP 6, its two pints, 8.90.
//   void: 13.78 (op 3) + 3.71 (op 4) = 17.49 in 2; cancel: nachos 6.50 (op 7) + pint 3.71
//   (op 4) = 10.21 in 2; no_sale: ops 3 and 5; quantity_change: 20.14 - 10.07 = 10.07 (op 4);
//   special 4.50 (op 3); coupon 2.00 (op 7); price_level: 2 by op 1; overring 5.00 (op 1);
//   cash_out 20.00 (op 2).
const Rows kDayRows = {
    {"total", "sales", "12", "16", "82.11"},
    {"total", "tax", "12", "16", "4.51"},
    {"total", "opening", "2", "0", "250.00"},
    {"total", "cash_out", "2", "2", "30.00"},
    {"total", "overring", "1", "1", "-5.00"},
    {"total", "cancelled", "2", "2", "10.21"},
    {"total", "drawer", "", "", "288.20"},
    {"total", "checks", "8", "", "82.10"},
    {"total", "rounding", "", "", "-0.01"},
    {"total", "cash_tenders", "3", "", "39.48"},
    {"total", "drawer_cash", "", "", "254.48"},
    {"total", "drawer_cash_incomplete", "2", "", "17.49"},
    {"total", "tips", "3", "", "3.50"},
    {"total", "unfinished", "1", "", "8.90"},
    {"tender", "CASH", "3", "", "39.48"},
    {"tender", "M/C", "1", "", "3.71"},
    {"tender", "VISA", "1", "", "12.52"},
    {"tender_unknown", "a122226.TAP", "2", "", "17.49"},
    {"tip", "4", "1", "", "0.50"},
    {"tip", "7", "2", "", "3.00"},
    {"unfinished", "a122326.TAP 6", "2", "2", "8.90"},
    {"exception", "void", "2", "", "17.49"},
    {"exception", "cancel", "2", "", "10.21"},
    {"exception", "no_sale", "2", "", "0.00"},
    {"exception", "quantity_change", "1", "", "10.07"},
    {"exception", "special", "1", "", "4.50"},
    {"exception", "coupon", "1", "", "2.00"},
    {"exception", "price_level", "2", "", "0.00"},
    {"exception", "overring", "1", "", "5.00"},
    {"exception", "cash_out", "1", "", "20.00"},
    {"exception_operator", "1 price_level", "2", "", "0.00"},
    {"exception_operator", "1 overring", "1", "", "5.00"},
    {"exception_operator", "2 cash_out", "1", "", "20.00"},
    {"exception_operator", "3 void", "1", "", "13.78"},
    {"exception_operator", "3 no_sale", "1", "", "0.00"},
    {"exception_operator", "3 special", "1", "", "4.50"},
    {"exception_operator", "4 void", "1", "", "3.71"},
    {"exception_operator", "4 cancel", "1", "", "3.71"},
    {"exception_operator", "4 quantity_change", "1", "", "10.07"},
    {"exception_operator", "5 no_sale", "1", "", "0.00"},
    {"exception_operator", "7 cancel", "1", "", "6.50"},
    {"exception_operator", "7 coupon", "1", "", "2.00"},
};

// The same figures in text, from the summary to the sales by operator.
const char kDayText[] = R"(Sales report: 2 tapes, 12-22-26 to 12-23-26

Summary
                                        Lines   Quantity         Amount
Sales                                      12         16          82.11
Tax                                                                4.51
Opening cash                                2                    250.00
Cash outs                                   2          2          30.00
Overrings                                   1          1          -5.00
Cancelled lines (not in sales)              2          2          10.21
Checks (each as asked, in cents)            8                     82.10
Rounding (checks less sales)                                      -0.01
Checks left unfinished                      1                      8.90
Tips (in no drawer figure)                  3                      3.50
Drawer should hold                                               288.20
  opening + checks - unfinished - cash outs + overrings: if every check was cash
Drawer should hold in cash                                       254.48
  opening + cash tenders - cash outs + overrings: from the journals' tenders
  INCOMPLETE: the tenders of 2 checks (17.49) are unknown (no journal)

No open tabs.

Tenders
Tender                                 Checks                    Amount
CASH                                        3                     39.48
M/C                                         1                      3.71
VISA                                        1                     12.52
a122226.TAP: no journal, unknown            2                     17.49
  each check as the guest was asked for it; tips apart

Tips by operator
  No  Name                               Tips                    Amount
   4  Jo Server                             1                      0.50
   7  Lee Waiter                            2                      3.00
Unknown for 1 tape without a journal (see Tenders).

Checks left unfinished, in neither drawer figure
Tape          Check                     Lines   Quantity         Amount
a122326.TAP   6                             2          2           8.90
Unknown for 1 tape without a journal (see Tenders).

Exceptions
Kind                                   Events                    Amount
void             entries voided             2                     17.49
cancel           lines cancelled            2                     10.21
no_sale          drawer, no sale            2                      0.00
quantity_change  quantities changed         1                     10.07
special          special prices             1                      4.50
coupon           coupons, comps             1                      2.00
price_level      price level changes        2                      0.00
overring         overrings                  1                      5.00
cash_out         cash outs                  1                     20.00
Unknown for 1 tape without a journal (see Tenders).

Exceptions by operator
  No  Name                             Events                    Amount
   1  Maria Manager
      price_level                           2                      0.00
      overring                              1                      5.00
   2  Sam Supervisor
      cash_out                              1                     20.00
   3  Alex Bartender
      void                                  1                     13.78
      no_sale                               1                      0.00
      special                               1                      4.50
   4  Jo Server
      void                                  1                      3.71
      cancel                                1                      3.71
      quantity_change                       1                     10.07
   5  Kim Barback
      no_sale                               1                      0.00
   7  Lee Waiter
      cancel                                1                      6.50
      coupon                                1                      2.00
Unknown for 1 tape without a journal (see Tenders).

Sales by operator
)";

TEST_F(ReportTendersTest, ADayOfTapesAndJournalsGivesTheFiguresWorkedOutByHand) {
  // The argument is the directory, so both tapes are read and their figures added up.
  const testing::RunResult csv = site.Run({"--csv", "tapes"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(JournalRows(csv.out), kDayRows);
  // A tape without a journal is no fault: a122226.TAP shows up in the figures as tender_unknown,
  // and nothing is written to stderr.
  EXPECT_EQ(csv.err, "");

  const testing::RunResult text = site.Run({"tapes"});
  ASSERT_EQ(text.status, 0) << text.err;
  // Cuts the output just after the heading, whose 17 letters and spaces and line end make the 18.
  // kDayText ends at the same place, so the sales tables after it are not compared.
  EXPECT_EQ(text.out.substr(0, text.out.find("Sales by operator\n") + 18), kDayText);
  EXPECT_EQ(text.err, "");
}

TEST_F(ReportTendersTest, AJournalThatDoesNotHoldIsSaidAndNeverTrustedSilently) {
  // The bytes as the journal code wrote them. Each case below starts from this copy and changes
  // one thing.
  const std::string good = testing::ReadFileBytes(JournalFile());
  // Record 9 is the VISA payment: its tip raised from 2.00 to 20.00 by hand.
  constexpr size_t kVisa = 9 * kJournalRecordSize;
  std::string edited = good;
  // Guards the offset: if SetUp's journal gains or loses a record before the payment, the test
  // stops here and does not edit some other record.
  ASSERT_EQ(static_cast<uint8_t>(edited[kVisa + JournalRecord::kKind.offset]),
            static_cast<uint8_t>(K::kTabPayment));
  // The tip is stored in cents with the low byte first: 2000 is 0x07d0, so 0xd0 goes here and 0x07
  // into the next byte. The bytes above these are zero already, since the old value 200 fits in
  // one. The record's chain value is left as it was, and that is what gives the edit away.
  edited[kVisa + JournalRecord::kTip.offset] = static_cast<char>(2000 & 0xff);
  edited[kVisa + JournalRecord::kTip.offset + 1] = static_cast<char>(2000 >> 8);
  std::string version = good;
  // Changes the low byte of the version from 1 to 2. The records after the header are untouched,
  // yet the report must not read tenders from them.
  version[JournalHeader::kVersion.offset] = 2;
  // The cases part in two. An edited record still counts: tips go from 3.50 to 3.50 - 2.00 + 20.00
  // = 21.50 and the tenders stay. A header that cannot be read leaves nothing to count: no tips,
  // and all six checks of the tape, 64.61, under tender_unknown. Neither case changes what
  // a122226.TAP gives.
  const struct {
    const char* name;
    std::string bytes;
    std::string err;
    Rows tenders;  // the rows of the sections tender and tender_unknown, and total,tips
  } rows[] = {
      {"a tip edited: counted as it stands, and said",
       edited,
       "velpreport: a122326.JNL: record 9: edited: its chain value does not follow from its "
       "bytes and record 8's (this record was changed, or the one before it and its chain "
       "value); its records are counted as they stand\n",
       {{"total", "tips", "3", "", "21.50"},
        {"tender", "CASH", "3", "", "39.48"},
        {"tender", "M/C", "1", "", "3.71"},
        {"tender", "VISA", "1", "", "12.52"},
        {"tender_unknown", "a122226.TAP", "2", "", "17.49"}}},
      {"another version: its tenders unknown",
       version,
       "velpreport: a122326.JNL: header: unknown version: journal version 2 of 256-byte "
       "records; this program reads version 1 of 256; the tenders of a122326.TAP are taken as "
       "unknown\n",
       {{"total", "tips", "0", "", "0.00"},
        {"tender_unknown", "a122226.TAP", "2", "", "17.49"},
        {"tender_unknown", "a122326.TAP", "6", "", "64.61"}}},
      {"no more than a torn header: its tenders unknown",
       good.substr(0, 100),
       "velpreport: a122326.JNL: header: cut short: the file holds 100 bytes, not even its "
       "header of 256; the tenders of a122326.TAP are taken as unknown\n",
       {{"total", "tips", "0", "", "0.00"},
        {"tender_unknown", "a122226.TAP", "2", "", "17.49"},
        {"tender_unknown", "a122326.TAP", "6", "", "64.61"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Replaces the whole file, so nothing of the case before is left in it.
    testing::WriteFileBytes(JournalFile(), row.bytes);
    const testing::RunResult csv = site.Run({"--csv", "tapes"});
    // A journal that does not hold is no reason to fail: the program still ends with 0 and gives
    // its figures, and the complaint goes to stderr.
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.err, row.err);
    Rows tenders;
    for (const auto& r : JournalRows(csv.out)) {
      // Of the totals only the tips are kept, as the one line here that comes straight from the
      // payment records.
      if (r[0] == "tender" || r[0] == "tender_unknown" || (r[0] == "total" && r[1] == "tips")) {
        tenders.push_back(r);
      }
    }
    EXPECT_EQ(tenders, row.tenders);
    // The text says it where the tenders are.
    const testing::RunResult text = site.Run({"tapes"});
    // The text report repeats the complaint under a heading of its own, indented by two spaces and
    // without the program's name in front. Sixty characters of it are compared, which takes in the
    // file's name and where the trouble lies.
    const std::string said = "Journals not as written (velpreport --verify says more):\n  " +
                             row.err.substr(std::string("velpreport: ").size(), 60);
    EXPECT_NE(text.out.find(said), std::string::npos) << text.out;
  }
}

TEST_F(ReportTendersTest, TheJournalIsFoundWhateverTheCaseOfItsName) {
  namespace fs = std::filesystem;
  const std::string lower = site.Path("tapes/a122326.jnl");
  // After the rename only a122326.jnl exists, while the tape is still a122326.TAP. The figures
  // must be the same as with the name in capitals.
  fs::rename(JournalFile(), lower);
  testing::RunResult r = site.Run({"--csv", "tapes"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(JournalRows(r.out), kDayRows);
  // Two names that differ only in case: either could be meant, so neither is taken, and the
  // report says so.
  fs::copy_file(lower, JournalFile());
  // Leaves a122326.jnl and A122326.JNL side by side with the same bytes. This needs a file system
  // that tells case apart. Equal contents do not help: the report goes by the names and takes
  // neither.
  fs::rename(JournalFile(), site.Path("tapes/A122326.JNL"));
  r = site.Run({"--csv", "tapes"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The line ends on both sides make this match a whole row, not part of a longer one. All six
  // checks are unknown, 64.61, as with a journal that cannot be read.
  EXPECT_NE(r.out.find("\r\ntender_unknown,a122326.TAP,6,,64.61\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err,
            "velpreport: A122326.JNL, a122326.jnl: 2 files match the name of its journal ignoring "
            "case; the tenders of a122326.TAP are taken as unknown\n");
}

// The figures from records alone, as a reader of another store would hand them in: a tape's
// checks, then its journal's records.
JournalRecord Rec(const E& entry, uint32_t sequence) {
  // Makes the record without a journal file around it. The sequence has to be set by hand, and it
  // is the number the remarks quote, as in "(record 2)".
  JournalRecord r = entry.Record("BAR1", kEvening);
  r.SetUnsigned(JournalRecord::kSequence, sequence);
  return r;
}

TEST(ReportJournalFiguresTest, WhereTapeAndJournalDisagreeTheFiguresSaySo) {
  // The tape: check 1 (3.71) and check 2 (two pints, 7.42).
  auto tape = [](report::FigureBuilder& b) {
    // The builder is fed in a fixed order: BeginTape, the records with their numbers from 1, then
    // EndTape with the journal. This part is the same for each case; the checks come to 371 + 742
    // = 1113 cents on top of an opening of 100.00.
    b.BeginTape("a122326.TAP", std::nullopt);
    b.Add(Opening(" 100").bytes, 1);
    b.Add(MakeTapeLine({.check = 1}).bytes, 2);
    b.Add(MakeTapeLine(With(kTwoPints, 3, 2)).bytes, 3);
  };
  // Each case sets its own journal against the same two checks. Where a check has lines, their
  // total counts: 742 for check 2 although the tender says 999. Where it has none, the tender's
  // amount due is all there is, so check 9 counts 1250 and is remarked on. Names lose their
  // leading spaces, and "cash" in any case is cash, but "Cash Card" is not.
  const struct {
    const char* name;
    std::vector<E> journal;
    std::vector<std::string> tenders;  // "NAME checks cents"
    int64_t cash;
    std::vector<std::string> unfinished;  // "TAPE CHECK lines cents"
    std::vector<std::string> remarks;
  } rows[] = {
      {"a tender whose check has no lines on the tape counts its amount due",
       {E(K::kCashSaleTender).Check(1).Amount(371).Text("CASH"),
        E(K::kTabPayment).Check(9).Amount(1250).Text("VISA")},
       {"CASH 1 371", "VISA 1 1250"},
       371,
       {},
       {"a122326.TAP: check 9 has a tender record (record 2) but no lines on the tape: its "
        "amount due, 12.50, is counted"}},
      {"a second tender record of a check counts once",
       {E(K::kCashSaleTender).Check(2).Amount(742).Text("CASH"),
        E(K::kCashSaleTender).Check(2).Amount(742).Text("CASH")},
       {"CASH 1 742"},
       742,
       {},
       {"a122326.TAP: check 2 has a second tender record (record 2): counted once"}},
      {"the tape's total wins over the amount due, cash by its name in any case",
       {E(K::kTabPayment).Check(2).Amount(999).Text("  cash"),
        E(K::kTabPayment).Check(1).Amount(371).Text("Cash Card")},
       {"Cash Card 1 371", "cash 1 742"},
       742,
       {},
       {}},
      {"a cash sale is cash whatever its text",
       {E(K::kCashSaleTender).Check(1).Amount(371)},
       {" 1 371"},
       371,
       {},
       {}},
      {"a check left unfinished and paid counts as paid",
       {E(K::kUnfinished).Check(2).Amount(742), E(K::kUnfinished).Check(1).Amount(371),
        E(K::kUnfinished).Check(1).Amount(371), E(K::kTabPayment).Check(2).Amount(742).Text("VISA"),
        E(K::kUnfinished).Check(5)},
       {"VISA 1 742"},
       0,
       {"a122326.TAP 1 1 371", "a122326.TAP 5 0 0"},
       {"a122326.TAP: check 2 is journaled as left unfinished (record 1) but has a tender "
        "record: counted as paid",
        "a122326.TAP: check 5, journaled as left unfinished with 0.00 (record 5), has no lines "
        "on the tape: nothing of it is counted"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new builder for each case, so no figures carry over from the one before.
    report::FigureBuilder b;
    tape(b);
    std::vector<JournalRecord> records;
    for (const E& e : row.journal) {
      // The size is read before the record is added, so the numbers run from 1, as the expected
      // remarks have them.
      records.push_back(Rec(e, static_cast<uint32_t>(records.size() + 1)));
    }
    b.EndTape(std::span<const JournalRecord>(records));
    const report::Figures& f = b.figures();
    std::vector<std::string> tenders;
    // The expected names stand in byte order, capitals first: "Cash Card" comes before "cash".
    for (const auto& [name, t] : f.tenders) {
      tenders.push_back(name + " " + std::to_string(t.count) + " " + std::to_string(t.cents));
    }
    EXPECT_EQ(tenders, row.tenders);
    // Cash is tallied apart from the names: a cash sale without a text stands under an empty name
    // in the tenders and still counts its 371 here.
    EXPECT_EQ(f.cash.cents, row.cash);
    std::vector<std::string> unfinished;
    // Summed from the builder's own list, for the drawer check below. In the last case check 1
    // leaves 371 and check 5 leaves 0, so the drawer is 100 + (1113 - 371) / 100 = 107.42. In the
    // others nothing is unfinished and it is 111.13. The 1250 of check 9 never enters it, as that
    // check has no lines on the tape.
    int64_t unfinished_cents = 0;
    for (const report::UnfinishedCheck& u : f.unfinished) {
      unfinished.push_back(u.tape + " " + std::to_string(u.check) + " " + std::to_string(u.lines) +
                           " " + std::to_string(u.cents));
      unfinished_cents += u.cents;
    }
    // Check 1 is journaled as unfinished twice and must be listed once. Check 5, with no lines, is
    // still listed, with zeros.
    EXPECT_EQ(unfinished, row.unfinished);
    EXPECT_EQ(f.remarks, row.remarks);
    // The drawer leaves out what is listed unfinished, and nothing else.
    EXPECT_DOUBLE_EQ(f.Drawer(), 100 + static_cast<double>(1113 - unfinished_cents) / 100);
    // Complete means that the tape came with a journal. It holds in the first case too, where
    // check 2 has lines but no tender record.
    EXPECT_TRUE(f.DrawerCashComplete());
  }
}

TEST(ReportJournalFiguresTest, ExceptionMoneyIsPositiveAndKeptWithin64Bits) {
  report::FigureBuilder b;
  b.BeginTape("a122326.TAP", std::nullopt);
  // The opening is the only record on the tape. The two checks paid below thus have no lines, and
  // their tenders count by the amounts due, which lets the test push them to the limit.
  b.Add(Opening(" 100").bytes, 1);
  // The ends of the range are not symmetric: turning kLeast positive would give one more than
  // kMost, so a plain change of sign overflows.
  const int64_t kMost = std::numeric_limits<int64_t>::max();
  const int64_t kLeast = std::numeric_limits<int64_t>::min();
  // Two records per tally test two limits: the single value and then the sum. A coupon of kLeast
  // must come out as kMost, and the second one must not push the total past it. The change from
  // kLeast to kMost is a difference of nearly twice the range. The change from 2014 to 1007 goes
  // down, yet must count as 1007 and not reduce the total.
  const std::vector<JournalRecord> records = {
      Rec(E(K::kOverring).Operator(1).Amount(-500), 1),
      Rec(E(K::kQuantityChange).Operator(1).Amount(2014).NewAmount(1007), 2),
      Rec(E(K::kCoupon).Operator(1).Amount(kLeast), 3),
      Rec(E(K::kCoupon).Operator(1).Amount(kLeast), 4),
      Rec(E(K::kQuantityChange).Operator(2).Amount(kLeast).NewAmount(kMost), 5),
      Rec(E(K::kTabPayment).Operator(2).Check(1).Amount(kMost).Tip(kMost).Text("VISA"), 6),
      Rec(E(K::kTabPayment).Operator(2).Check(2).Amount(kMost).Tip(kMost).Text("VISA"), 7),
  };
  b.EndTape(std::span<const JournalRecord>(records));
  const report::Figures& f = b.figures();
  // Gives count and cents as one string, so that a mismatch shows both at once. The kind's own
  // value is the index into the array of tallies.
  auto exception = [&](report::ExceptionKind kind) {
    const report::CentsTally& t = f.exceptions[static_cast<size_t>(kind)];
    return std::to_string(t.count) + " " + std::to_string(t.cents);
  };
  // The overring is journaled as -500 and reported as 500: the exceptions show how much money an
  // event moved, not in which direction.
  EXPECT_EQ(exception(report::ExceptionKind::kOverring), "1 500");
  // 1007 from the first change and kMost from the second stay at kMost. The count still says 2, so
  // an amount held at the limit loses no event.
  EXPECT_EQ(exception(report::ExceptionKind::kQuantityChange), "2 " + std::to_string(kMost));
  EXPECT_EQ(exception(report::ExceptionKind::kCoupon), "2 " + std::to_string(kMost));
  // Tips and tenders follow the same rule: two payments of kMost each stay at kMost and do not
  // wrap round to a negative sum.
  EXPECT_EQ(f.tips.cents, kMost);
  EXPECT_EQ(f.tenders.at("VISA").cents, kMost);
}

}  // namespace
}  // namespace velp::report_test
