// P on the tab screen: the guest checks on the check printer spool, byte for byte, one per
// patron from the highest down, and the table's status; a check a network printer did not
// take, printed again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pos/checks/guest_check.h"
#include "pos/tabs/tab_view.h"
#include "pos/tabscreen/tab_screen.h"
#include "shared/screen/windows.h"
#include "tests/pos_tabs_fixture.h"
#include "tests/support/loopback_printer.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

// Pads a description to its 20-column field: Free Shot, 9 characters, gets 11 blanks. The name
// must not be longer than 20, because the subtraction is unsigned and would wrap to a huge count.
std::string Desc(const std::string& name) { return name + std::string(20 - name.size(), ' '); }
const std::string kTildes(40, '~');
const std::string k6(6, ' ');

// The bytes above a check's lines. The literals are cut after \x1b because a hex escape takes in
// every hex digit that follows: \x1b4 in one piece would be read as a single number. The cuts
// before 5 and a further down have the same reason.
std::string Header(int check_number) {
  return "\x1b"
         "4" +
         std::string(14, ' ') + "THE TEST BAR\r\n\r\n\r\n\r\n \r\n\x14" + kTildes +
         "\r\n\x1b"
         "5Oper.:  3  Table No:  2  Guests:  4\r\n  Check No:  " +
         std::to_string(check_number) + " Opened @ 14:05\r\n\x1b-1" +
         "Qty     Description               Amount\x1b-0\r\n";
}

std::string Totals(const std::string& sub, const std::string& tax, const std::string& total) {
  const std::string rule = std::string(21, ' ') + "\x1b-1" + std::string(18, ' ') + "\r\n\x1b-0";
  return "\x1b"
         "a\x01" +
         rule + "                    Sub Total $  " + sub +
         "\r\n\x1b"
         "a\x01" +
         "                    Tax       $  " + tax +
         "\r\n   \x1b"
         "4\r\n" +
         "                    Total     $  \x1b"
         "5" +
         total + "\r\n" + rule;
}

// Date and time are fixed text, so the comparisons hold only while the fixture's clock stands at
// this moment.
const std::string kFooter =
    "Date: 12-24-2026\r\nTime: 14:05:09\r\n   \x1b"
    "4\r\n\x0eThank You. \x14\r\n" +
    kTildes +
    "\r\n\x1b"
    "a\x02\x1b"
    "5THANK YOU\r\n\x1b"
    "4\x1b"
    "a\x03" +
    kTildes +
    "\r\n\x1b"
    "5\x1b"
    "a\x06";

class PosTabsChecksTest : public PosTabScreenFixture {
 protected:
  // The table starts with status a, which must still stand when nothing was printed. The keys have
  // to carry the tab screen to its end; stopping earlier is a failure, though the caller's checks
  // still run.
  void PrintTab(const std::vector<CheckLineRecord>& lines, const std::vector<std::string>& keys) {
    ShowTab(lines, 'a');
    if (!TabKeys(keys)) ADD_FAILURE() << "the tab screen was not left";
  }
};

TEST_F(PosTabsChecksTest, OneCheckPerPatronFromTheHighestDown) {
  // The highest patron is 4, so four checks come out, and the three k answer the prompts between
  // them. Patron 4's check is printed first with number 1, and patron 1's gets number 4. Patron 2
  // has no lines and still gets a check with zero totals, while the class Z line and the one for
  // patron 0 appear on none.
  PrintTab(
      {MakeTabLine({.description = "Pint",
                    .quantity = 2,
                    .price = 3,
                    .tax = .18f,
                    .amount = 3.18f,
                    .time_stamp = "1902"}),
       MakeTabLine({.description = "Magnum", .price = 100, .tax = 6, .amount = 106, .patron = "3"}),
       MakeTabLine({.description = "Free Shot"}),
       MakeTabLine({.description = "Ketchup", .condiment = "COND"}),
       MakeTabLine(
           {.description = "Wine", .line_class = "Z", .price = 5, .amount = 5, .patron = "4"}),
       MakeTabLine({.description = "Cola", .quantity = 2, .price = 2, .amount = 0}),
       MakeTabLine({.description = "Nobody's", .price = 7, .amount = 7, .patron = "0"})},
      {"P", "k", "k", "k"});
  // Header writes 14:05, but in this tab the stamp 1902 of the Pint line is the opening time on
  // all four checks, so it is put in its place.
  const std::string open = "Opened @ 14:05";
  std::string h1 = Header(4), h2 = Header(3), h3 = Header(2), h4 = Header(1);
  for (std::string* h : {&h1, &h2, &h3, &h4})
    h->replace(h->find(open), open.size(), "Opened @ 19:02");
  const std::string patron4 = h4 + Totals("  0.00", "  0.00", "  0.00") + kFooter;
  // 100.00 is wider than the five columns of the price field and gets a % in front, where 3.00 is
  // filled with a blank.
  const std::string magnum = " 1" + k6 + Desc("Magnum") +
                             "   $  %100.00\r\n\x1b"
                             "5";
  const std::string pint = " 2" + k6 + Desc("Pint") +
                           "   $   3.00\r\n\x1b"
                           "5";
  const std::string free = " 1" + k6 + Desc("Free Shot") + k6 +
                           "\x1b"
                           "4 FREE\r\n\x1b"
                           "5";
  const std::string ketchup = "  " + k6 + Desc("Ketchup") + "\r\n";
  // Cola has a price of 2 but an amount of 0, and prints without the dollar sign. The sub total
  // adds prices, 3 + 2 = 5.00, and the total adds amounts, 3.18 + 0 = 3.18, so neither follows
  // from the other.
  const std::string cola = " 2" + k6 + Desc("Cola") + k6 +
                           " 2.00\r\n\x1b"
                           "5";
  EXPECT_EQ(Spool("CHECK.SPL"), patron4 + h3 + magnum + Totals("100.00", "  6.00", "106.00") +
                                    kFooter + h2 + Totals("  0.00", "  0.00", "  0.00") + kFooter +
                                    h1 + pint + free + ketchup + cola +
                                    Totals("  5.00", "  0.18", "  3.18") + kFooter);
  EXPECT_EQ(Status(2), 'P');
  EXPECT_EQ(st().files.printed_check_number, 4);
  EXPECT_EQ(st().entry.table(), 0) << "the tab screen is left";
}

TEST_F(PosTabsChecksTest, OnePatronIsAskedNoRemovalAndPatronZeroPrintsNothing) {
  // A removal prompt would wait for a key the script does not have.
  PrintTab({MakeTabLine({.description = "Pint", .price = 3, .amount = 3})}, {"p"});
  EXPECT_EQ(Spool("CHECK.SPL"), Header(1) + " 1" + k6 + Desc("Pint") +
                                    "   $   3.00\r\n\x1b"
                                    "5" +
                                    Totals("  3.00", "  0.00", "  3.00") + kFooter);
  EXPECT_EQ(Status(2), 'P');

  Begin(site.setup());
  // The first check is still in the spool; it is emptied so that an empty spool afterwards proves
  // that patron 0's line printed nothing.
  testing::WriteFileBytes(site.Path("CHECK.SPL"), "");
  PrintTab({MakeTabLine({.description = "Pint", .price = 3, .amount = 3, .patron = "0"})}, {"p"});
  EXPECT_EQ(Spool("CHECK.SPL"), "");
  EXPECT_EQ(Status(2), 'a');
}

// A check the printer did not take (reset after 40 bytes, never read) shows the receipt
// printer's warning and is printed again whole, with the same check number; the table is
// marked "P" once a check is taken.
TEST_F(PosTabsChecksTest, ACheckThePrinterDidNotTakeIsPrintedAgainWithItsNumber) {
  const std::vector<CheckLineRecord> tab = {
      MakeTabLine({.description = "Pint", .price = 3, .amount = 3})};
  // This spooled copy is the model for both printers below. Begin starts the numbering again, so
  // each of them is sent check number 1 as well.
  PrintTab(tab, {"p"});
  const std::string check = Spool("CHECK.SPL");
  ASSERT_EQ(check, Header(1) + " 1" + k6 + Desc("Pint") +
                       "   $   3.00\r\n\x1b"
                       "5" +
                       Totals("  3.00", "  0.00", "  3.00") + kFooter);
  using testing::PrinterBehaviour;
  for (PrinterBehaviour first : {PrinterBehaviour::kResetsAfter40, PrinterBehaviour::kNeverReads}) {
    SCOPED_TRACE(static_cast<int>(first));
    // The first connection fails in the given way and the second prints, so one retry and one
    // pause are expected.
    testing::LoopbackPrinter printer({first, PrinterBehaviour::kPrints});
    MapDevice("LPT1", printer.Url());
    SetupBlock block = site.setup();
    block.check_printer = "LPT1";
    Begin(block);
    paused_rows.clear();
    PrintTab(tab, {"p"});
    const std::vector<std::string> tries = printer.Received(2);
    ASSERT_EQ(tries.size(), 2u);
    // A printer that never reads hands over nothing, the other exactly the 40 bytes before its
    // reset. The second try starts again from the first byte, not where the first broke off.
    EXPECT_EQ(tries[0], first == PrinterBehaviour::kNeverReads ? "" : check.substr(0, 40));
    EXPECT_EQ(tries[1], check);
    ASSERT_EQ(paused_rows.size(), 1u);
    EXPECT_EQ(paused_rows[0].substr(2, 40), "WARNING  Receipt Printer May Be Inactive");
    EXPECT_EQ(Text(25, 3, 40), std::string(40, ' ')) << "the warning is gone";
    EXPECT_EQ(Status(2), 'P');
    // Still 1: a number is used up once per check, not once per try.
    EXPECT_EQ(st().files.printed_check_number, 1);
  }
}

TEST(GuestCheckTest, PrintedCheckNumberCyclesTo1AfterTheLast) {
  // The wrap skips 0: 9999 is followed by 1, the same number that follows 0.
  EXPECT_EQ(pos::NextPrintedCheckNumber(0), 1);
  EXPECT_EQ(pos::NextPrintedCheckNumber(9998), 9999);
  EXPECT_EQ(pos::NextPrintedCheckNumber(9999), 1);
}

}  // namespace
}  // namespace velp::pos_test
