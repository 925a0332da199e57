// One business day end to end, from the station's keys to the owner's figures: `velparse
// velppos` under a stopped faketime clock on a pseudo-terminal, a crew's day rung on the test
// site (the opening, cash sales, a void, a cancel, a quantity change, a special and a coupon,
// two tables paid by card and in cash, a no sale, a cash out, an overring, the price level, a
// station stopped in a sale, the Z-out), then what the owner runs on its tapes: velpreport's
// CSV and page, --verify against the Z-out's printed anchor, and velpsync into SQLite with the
// report read back from the database.
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/pos_entry_site.h"
#include "tests/pos_station_session.h"
#include "tests/pos_tabs_fixture.h"
#include "tests/pos_test_site.h"
#include "tests/pty_harness.h"
#include "tests/report_site.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using report_test::RowsOf;

constexpr char kDayTape[] = "tapes/b122326.TAP";

class OwnerDayTest : public ::testing::Test {
 protected:
  OwnerDayTest() {
    WriteEntryProducts(site);
    site.WriteTables(
        {{5, 10, ' '}, {5, 20, ' '}, {8, 10, ' '}, {8, 20, 'X'}, {11, 10, ' '}, {11, 20, ' '}});
    testing::WriteFileBytes(site.Path("posbar.lib"), site.ReadFile("posbar.lib") + kTabWindows);
  }

  // The station at 19:45 on 23 December 2026, its clock standing.
  std::unique_ptr<PtySession> Start() {
    return StartStation(site,
                        {.env = {"TZ=UTC", "VELP_DEVICE_TIMEOUT=2", "VELP_SUPPORT_PHONE=555-0100",
                                 "FAKETIME_DONT_FAKE_MONOTONIC=1"},
                         .faketime = "2026-12-23 19:45:00"});
  }

  // Whether the line list (rows 4-8) shows `text`, waited for until it does or `shown` fails.
  static bool Listed(PtySession& s, const std::string& text, bool shown = true) {
    return s.WaitUntil([&] {
      std::string rows;
      for (int row = 4; row <= 8; ++row) rows += s.Text(row, 1, 46);
      return (rows.find(text) != std::string::npos) == shown;
    });
  }

  static bool CheckShown(PtySession& s, int check) {
    std::string n = std::to_string(check);
    return s.WaitUntil([&] { return s.Text(2, 58, 4) == std::string(4 - n.size(), ' ') + n; });
  }

  // Enter ends the direct sale; `handed` is typed into the cash sale window (Esc alone when
  // empty), whose change must read `change`; Esc leaves it for the next check.
  static void CashSale(PtySession& s, int next_check, const std::string& handed,
                       const std::string& change) {
    s.SendEnter();
    ASSERT_TRUE(CheckShown(s, next_check)) << s.ScreenText();
    ASSERT_TRUE(s.WaitForQuiet());
    s.SendText(handed);
    s.SendEnter();
    ASSERT_TRUE(s.WaitUntil([&] { return s.Text(15, 58, 9) == change; })) << s.ScreenText();
    s.SendEsc();
    ASSERT_TRUE(s.WaitUntil([&] { return s.Text(15, 58, 9) != change; })) << s.ScreenText();
  }

  static void Utility(PtySession& s, const std::string& option) {
    s.SendFunctionKey(9);
    s.SendText(option);
    ASSERT_TRUE(s.WaitForQuiet());
  }

  // A cash out ("3") or overring ("9") of `amount` for `reason`, accepted with y.
  void DrawerAmount(PtySession& s, const std::string& option, const std::string& amount,
                    const std::string& reason) {
    const size_t spool = site.ReadFile(TestSite::kDrawerSpool).size();
    Utility(s, option);
    s.SendText(amount);
    s.SendEnter();
    s.SendText(reason);
    s.SendEnter();
    ASSERT_TRUE(s.WaitForQuiet());
    s.SendText("y");
    ASSERT_TRUE(s.WaitUntil([&] { return site.ReadFile(TestSite::kDrawerSpool).size() > spool; }))
        << s.ScreenText();
    ASSERT_TRUE(s.WaitForQuiet());
  }

  static void ChooseTable(PtySession& s, const std::string& n) {
    s.SendFunctionKey(10);
    ASSERT_TRUE(s.WaitForRowText(25, "Enter Tab Number")) << s.ScreenText();
    s.SendText(n);
    s.SendEnter();
    ASSERT_TRUE(s.WaitForText("Adding to Tab")) << s.ScreenText();
  }

  static void SendOrder(PtySession& s) {
    s.SendEnter();
    ASSERT_TRUE(s.WaitUntil([&] { return s.Text(2, 7, 26).find("Adding") == std::string::npos; }))
        << s.ScreenText();
  }

  testing::RunResult Run(const std::string& program, const std::vector<std::string>& args) {
    testing::RunOptions options;
    options.cwd = site.dir();
    options.env = {"TZ=UTC"};
    options.unset_env = {"VELP_DRIVE_C", "VELP_DRIVE_G", "PGHOST", "PGPORT", "PGDATABASE"};
    return testing::RunProgram(std::string(VELP_BIN_DIR) + "/" + program, args, options);
  }

  TestSite site;
};

// The cells of the row headed `row` in the page's table `id`, their tags taken off.
std::vector<std::string> PageRow(const std::string& page, const std::string& id,
                                 const std::string& row) {
  const size_t table = page.find("<table id=\"" + id + "\">");
  if (table == std::string::npos) return {"no table " + id};
  const size_t start = page.find("<th scope=\"row\">" + row + "</th>", table);
  if (start == std::string::npos || start > page.find("</table>", table)) return {"no row"};
  const size_t end = page.find("</tr>", start);
  std::vector<std::string> cells;
  for (size_t at = page.find("<td", start); at < end; at = page.find("<td", at + 1)) {
    std::string text;
    bool in_tag = false;
    for (size_t k = page.find('>', at) + 1; k < page.find("</td>", at); ++k) {
      if (page[k] == '<') in_tag = true;
      if (!in_tag) text += page[k];
      if (page[k] == '>') in_tag = false;
    }
    cells.push_back(text);
  }
  return cells;
}

// The day, priced by hand (6 % tax; Pint 1.50 is 1.59 with its tax, Beer 3.00 is 3.18, Chips
// 2.15 is 2.279, Water 1.00 untaxed). Operator 3 rings all of it on BAR1:
//   opening   150.00 on the new tape b122326.TAP
//   check 1   2 Pints 3.18 + 6 Chips 13.674 = 16.854, asked 16.85 (-0.004); 20 handed over
//             gives 3.15 change
//   check 2   Beer 3.18 and Water 1.00 voided with Esc (one void of 4.18), then a Pint 1.59 and
//             a Beer 3.18 cancelled with F8: asked 1.59; 2 handed over, 0.41 change
//   check 3   a Pint whose quantity becomes 3 for 4.50 (a change of 2.91): asked 4.50; 5
//             handed over, 0.50 change
//   check 4   6 Chips 13.674, a special price 4.00, a coupon 1.00 off = 16.674, asked 16.67
//             (-0.004); 20 handed over, 3.33 change
//   check 5   table 1: Chips 2.279 + Pint 1.59 = 3.869, asked 3.87 (+0.001), sent, its check
//             printed, paid by VISA with 10.00 handed over and a tip of 1.50
//   check 6   table 2: a Beer 3.18, paid with 20.00 (F3) as the window's first tender, CASH
//   no sale   Enter with nothing rung
//   cash out  20.00 "Float", and .005 "stamp" twice: each shown as 0.01 (20.02 in all); an
//             overring 3.18 "rang twice"; price level 2 and back to 1
//   check 7   a Pint 1.59 rung when the station is stopped: left unfinished
//   check 8   after the start again: a Water 1.00
// Sales 16.854 + 1.59 + 4.50 + 16.674 + 3.869 + 3.18 + 1.59 + 1.00 = 49.257 (49.26) in 10 lines
// of quantity 21; checks 16.85 + 1.59 + 4.50 + 16.67 + 3.87 + 3.18 + 1.59 + 1.00 = 49.25 (8),
// rounding 49.25 - 49.257 = -0.007 (-0.01).
// Drawer if every check were cash: 150 + (49.25 - 1.59 unfinished) - 20.02 - 3.18 = 174.46.
// Cash tenders: checks 1, 2, 3, 4, 6, 8 = 16.85 + 1.59 + 4.50 + 16.67 + 3.18 + 1.00 = 43.79;
// drawer in cash 150 + 43.79 - 20.02 - 3.18 = 170.59 (174.46 less the VISA check's 3.87), on
// the Z-out's paper and in the report alike.
TEST_F(OwnerDayTest, ADayRungAtTheStationGivesTheOwnersFiguresWorkedOutByHand) {
  auto s = Start();
  ASSERT_TRUE(s->WaitForRowText(25, "Please enter Operator Number")) << s->ScreenText();
  SignOn(*s, "3", "abc");
  ASSERT_TRUE(s->WaitForText("HOME PAGE")) << s->ScreenText();

  // The day's opening with a starting cash of 150.
  Utility(*s, "1");
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(15, 63, 11) == "b122326.TAP"; }))
      << s->ScreenText();
  s->SendText("a150");
  s->SendEnter();
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(18, 67, 7) == " 150.00"; })) << s->ScreenText();
  s->SendText("y");
  ASSERT_TRUE(s->WaitUntil([&] { return site.ReadFile("stat.dat").starts_with("b122326.TAP"); }));
  ASSERT_TRUE(CheckShown(*s, 1)) << s->ScreenText();

  // Check 1.
  s->SendText("2a6c");
  ASSERT_TRUE(Listed(*s, "Chips")) << s->ScreenText();
  CashSale(*s, 2, "20", "     3.15");

  // Check 2: a round voided, then a Pint and a Beer whose line is cancelled.
  s->SendText("bg");
  ASSERT_TRUE(Listed(*s, "Water")) << s->ScreenText();
  s->SendEsc();
  ASSERT_TRUE(Listed(*s, "Water", false)) << s->ScreenText();
  s->SendText("ab");
  ASSERT_TRUE(Listed(*s, "Beer")) << s->ScreenText();
  s->SendFunctionKey(8);
  ASSERT_TRUE(s->WaitForText("CANCELLED ITEM")) << s->ScreenText();
  CashSale(*s, 3, "2", "     0.41");

  // Check 3: the quantity changed.
  s->SendText("a");
  ASSERT_TRUE(Listed(*s, "Pint")) << s->ScreenText();
  s->SendFunctionKey(4, true);
  ASSERT_TRUE(s->WaitForRowText(25, "Enter New Quantity")) << s->ScreenText();
  s->SendText("3");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForRowText(25, "Enter Total Dollars")) << s->ScreenText();
  s->SendText("4.5");
  s->SendEnter();
  ASSERT_TRUE(s->WaitUntil([&] { return s->Row(25).find("Enter") == std::string::npos; }));
  CashSale(*s, 4, "5", "     0.50");

  // Check 4: a special price and a coupon.
  s->SendText("6c");
  ASSERT_TRUE(Listed(*s, "Chips")) << s->ScreenText();
  s->SendFunctionKey(7);
  ASSERT_TRUE(s->WaitForQuiet());
  s->SendText("4");
  s->SendEnter();
  ASSERT_TRUE(Listed(*s, "Special Price")) << s->ScreenText();
  s->SendFunctionKey(7, true);
  ASSERT_TRUE(s->WaitForQuiet());
  s->SendText("1");
  s->SendEnter();
  ASSERT_TRUE(Listed(*s, "Coupon")) << s->ScreenText();
  CashSale(*s, 5, "20", "     3.33");

  // Check 5: table 1 rung, sent, its check printed, paid by VISA with 10 and a tip of 1.50.
  ChooseTable(*s, "1");
  s->SendText("ca");
  ASSERT_TRUE(Listed(*s, "Pint")) << s->ScreenText();
  SendOrder(*s);
  ASSERT_TRUE(s->WaitUntil([&] { return !site.ReadFile("KITCHEN.SPL").empty(); }));
  s->SendFunctionKey(6);
  ASSERT_TRUE(s->WaitForText("OPEN TAB")) << s->ScreenText();
  s->SendText("P");
  ASSERT_TRUE(s->WaitUntil(
      [&] { return site.ReadFile("CHECK.SPL").find("THANK YOU") != std::string::npos; }));
  ASSERT_TRUE(s->WaitForText("HOME PAGE")) << s->ScreenText();
  EXPECT_NE(site.ReadFile("CHECK.SPL").find(" 3.87\r\n"), std::string::npos)
      << site.ReadFile("CHECK.SPL");
  s->SendFunctionKey(6);
  ASSERT_TRUE(s->WaitForText("OPEN TAB")) << s->ScreenText();
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("CASH")) << s->ScreenText();
  s->SendText("b");
  s->SendText("M");
  ASSERT_TRUE(s->WaitForQuiet());
  s->SendText("10");
  s->SendEnter();
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(21, 69, 7) == "  10.00"; })) << s->ScreenText();
  EXPECT_EQ(s->Text(22, 69, 7), "   6.13");
  s->SendText("T");
  ASSERT_TRUE(s->WaitForQuiet());
  s->SendText("1.5");
  s->SendEnter();
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(20, 69, 7) == "   1.50"; })) << s->ScreenText();
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("Check closed and paid")) << s->ScreenText();
  s->SendEsc();
  ASSERT_TRUE(CheckShown(*s, 6)) << s->ScreenText();

  // Check 6: table 2, paid in cash with the window's first tender.
  ChooseTable(*s, "2");
  s->SendText("b");
  ASSERT_TRUE(Listed(*s, "Beer")) << s->ScreenText();
  SendOrder(*s);
  s->SendFunctionKey(6);
  ASSERT_TRUE(s->WaitForText("OPEN TAB")) << s->ScreenText();
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("CASH")) << s->ScreenText();
  s->SendFunctionKey(3);
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(21, 69, 7) == "  20.00"; })) << s->ScreenText();
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("Check closed and paid")) << s->ScreenText();
  s->SendEsc();
  ASSERT_TRUE(CheckShown(*s, 7)) << s->ScreenText();

  // A no sale, a cash out, an overring, the price level changed and back.
  size_t spool = site.ReadFile(TestSite::kDrawerSpool).size();
  s->SendEnter();
  ASSERT_TRUE(s->WaitUntil([&] { return site.ReadFile(TestSite::kDrawerSpool).size() > spool; }));
  DrawerAmount(*s, "3", "20", "Float");
  DrawerAmount(*s, "3", ".005", "stamp");
  DrawerAmount(*s, "3", ".005", "stamp");
  DrawerAmount(*s, "9", "3.18", "rang twice");
  Utility(*s, "6");
  s->SendText("2");
  ASSERT_TRUE(s->WaitForText("PRICE LEVEL 2")) << s->ScreenText();
  Utility(*s, "6");
  s->SendText("1");
  ASSERT_TRUE(s->WaitUntil([&] {
    return s->ScreenText().find("PRICE LEVEL") == std::string::npos;
  })) << s->ScreenText();

  // Check 7: the station stops in the sale.
  s->SendText("a");
  ASSERT_TRUE(Listed(*s, "Pint")) << s->ScreenText();
  ASSERT_TRUE(s->WaitForQuiet());
  s->CloseTerminal();
  s->WaitExit();
  s.reset();

  // Started again: the check left unfinished is said, and check 8 is a sale of its own.
  s = Start();
  ASSERT_TRUE(s->WaitForRowText(25, "Please enter Operator Number")) << s->ScreenText();
  SignOn(*s, "3", "abc");
  ASSERT_TRUE(s->WaitForRowText(25, "Check 7 left unfinished - 1.59 on the tape"))
      << s->ScreenText();
  ASSERT_TRUE(s->WaitForText("HOME PAGE")) << s->ScreenText();
  ASSERT_TRUE(CheckShown(*s, 8)) << s->ScreenText();
  s->SendText("g");
  ASSERT_TRUE(Listed(*s, "Water")) << s->ScreenText();
  CashSale(*s, 9, "1", "     0.00");

  // The Z-out printed; its last line but the blanks anchors the journal.
  const size_t printed = site.ReadFile("CHECK.SPL").size();
  s->SendFunctionKey(10, true);
  ASSERT_TRUE(s->WaitForRowText(25, "Type P to print Z-out information.")) << s->ScreenText();
  s->SendText("p");
  ASSERT_TRUE(s->WaitUntil(
      [&] { return site.ReadFile("CHECK.SPL").find("Journal  -", printed) != std::string::npos; }));
  ASSERT_TRUE(s->WaitForQuiet());
  const std::string z_out = site.ReadFile("CHECK.SPL").substr(printed);
  s->SendFunctionKey(2, true);
  EXPECT_EQ(s->WaitExit(), 0);
  EXPECT_NE(z_out.find("Drawer   -        170.59\r\n"), std::string::npos) << z_out;
  const size_t at = z_out.find("Journal  -") + 10;
  const std::string anchor = z_out.substr(
      z_out.find_first_not_of(' ', at), z_out.find("\r\n", at) - z_out.find_first_not_of(' ', at));

  std::system(("rm -rf /tmp/tday-site; cp -r " + site.dir() + " /tmp/tday-site").c_str());
  // The report of the day's tapes.
  const testing::RunResult csv = Run("velpreport", {"--csv", "tapes"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.err, "");
  EXPECT_EQ(RowsOf(csv.out, {"total", "tender", "tender_unknown", "tip", "unfinished", "exception",
                             "exception_operator"}),
            (Rows{
                {"total", "sales", "12", "25", "49.26"},
                {"total", "tax", "12", "25", "2.40"},
                {"total", "opening", "2", "0", "150.00"},  // a122326.TAP's opening of 0 too
                {"total", "cash_out", "3", "3", "20.02"},
                {"total", "overring", "1", "1", "-3.18"},
                {"total", "cancelled", "1", "1", "3.18"},
                {"total", "drawer", "", "", "174.46"},
                {"total", "checks", "8", "", "49.25"},
                {"total", "rounding", "", "", "-0.01"},
                {"total", "cash_tenders", "6", "", "43.79"},
                {"total", "drawer_cash", "", "", "170.59"},
                {"total", "tips", "1", "", "1.50"},
                {"total", "unfinished", "1", "", "1.59"},
                {"tender", "CASH", "6", "", "43.79"},
                {"tender", "VISA", "1", "", "3.87"},
                {"tender_unknown", "a122326.TAP", "0", "", "0.00"},  // no journal, no check
                {"tip", "3", "1", "", "1.50"},
                {"unfinished", "b122326.TAP 7", "1", "1", "1.59"},
                {"exception", "void", "1", "", "4.18"},
                {"exception", "cancel", "1", "", "3.18"},
                {"exception", "no_sale", "1", "", "0.00"},
                {"exception", "quantity_change", "1", "", "2.91"},
                {"exception", "special", "1", "", "4.00"},
                {"exception", "coupon", "1", "", "1.00"},
                {"exception", "price_level", "2", "", "0.00"},
                {"exception", "overring", "1", "", "3.18"},
                {"exception", "cash_out", "3", "", "20.02"},
                {"exception_operator", "3 void", "1", "", "4.18"},
                {"exception_operator", "3 cancel", "1", "", "3.18"},
                {"exception_operator", "3 no_sale", "1", "", "0.00"},
                {"exception_operator", "3 quantity_change", "1", "", "2.91"},
                {"exception_operator", "3 special", "1", "", "4.00"},
                {"exception_operator", "3 coupon", "1", "", "1.00"},
                {"exception_operator", "3 price_level", "2", "", "0.00"},
                {"exception_operator", "3 overring", "1", "", "3.18"},
                {"exception_operator", "3 cash_out", "3", "", "20.02"},
            }))
      << csv.out;

  // The payments as the owner reads them in the journal: each names the check the tape gave
  // the table's lines (5 and 6), and so does the drawer's opening for it.
  const testing::RunResult listing = Run("velpreport", {"--journal", kDayTape});
  ASSERT_EQ(listing.status, 0) << listing.err;
  std::vector<std::string> payments;
  for (size_t from = 0; from < listing.out.size();) {
    const size_t end = listing.out.find('\n', from);
    const std::string line = listing.out.substr(from, end - from);
    if (line.find("tab_payment") != std::string::npos ||
        line.find("reason payment") != std::string::npos) {
      payments.push_back(line.substr(line.find("op  3")));
    }
    from = end == std::string::npos ? end : end + 1;
  }
  EXPECT_EQ(payments,
            (std::vector<std::string>{
                "op  3 tab_payment     check     5 table  1 due 3.87 paid 10.00 tip 1.50 change "
                "6.13 tender VISA",
                "op  3 drawer          check     5 table  1 reason payment",
                "op  3 tab_payment     check     6 table  2 due 3.18 paid 20.00 tip 0.00 change "
                "16.82 tender CASH",
                "op  3 drawer          check     6 table  2 reason payment"}))
      << listing.out;
  for (const auto& [record, check] : std::vector<std::pair<long, int>>{{10, 5}, {11, 5}, {12, 6}}) {
    SCOPED_TRACE(record);
    EXPECT_EQ(RecordAt(site.ReadFile(kDayTape), record).substr(97, 2),
              (std::string{static_cast<char>(check), '\0'}));
  }

  // --verify against the Z-out's paper: the Z-out's own record is the journal's last.
  EXPECT_EQ(anchor.substr(0, 3), "41:") << z_out;
  const testing::RunResult verified = Run("velpreport", {"--verify", "--anchor", anchor, kDayTape});
  EXPECT_EQ(verified.status, 0) << anchor << "\n" << verified.out << verified.err;

  // The page holds the same figures where an owner reads them.
  const testing::RunResult html = Run("velpreport", {"--html", "day.html", "tapes"});
  ASSERT_EQ(html.status, 0) << html.err;
  const std::string page = site.ReadFile("day.html");
  const struct {
    const char* table;
    const char* row;
    std::vector<std::string> cells;
  } page_rows[] = {
      {"drawer-cash", "Opening cash", {"2", "150.00"}},
      {"drawer-cash", "+ Cash tenders (cash sales, tenders named CASH)", {"6", "43.79"}},
      {"drawer-cash", "− Cash outs", {"3", "20.02"}},
      {"drawer-cash", "+ Overrings (kept negative)", {"1", "-3.18"}},
      {"drawer-cash", "= Drawer should hold in cash", {"", "170.59"}},
      {"drawer", "+ Checks, each as the guest was asked", {"8", "49.25"}},
      {"drawer", "− Checks left unfinished", {"1", "1.59"}},
      {"drawer", "= Drawer should hold", {"", "174.46"}},
      {"unfinished", "b122326.TAP", {"7", "1", "1", "1.59"}},
      {"tenders", "CASH", {"6", "43.79", ""}},
      {"tenders", "VISA", {"1", "3.87", ""}},
  };
  for (const auto& r : page_rows) {
    SCOPED_TRACE(std::string(r.table) + ": " + r.row);
    EXPECT_EQ(PageRow(page, r.table, r.row), r.cells);
  }
  const std::pair<std::string, std::string> headline[] = {{"headline-sales", "49.26"},
                                                          {"headline-checks", "8"},
                                                          {"headline-drawer-cash", "170.59"},
                                                          {"headline-tips", "1.50"}};
  for (const auto& [id, value] : headline) {
    EXPECT_NE(page.find("id=\"" + id + "\">" + value + "<"), std::string::npos) << id;
  }

  // velpsync into SQLite, then again: the second push sends nothing and changes no record.
  const std::string url = "sqlite:" + site.Path("velp.db");
  const testing::RunResult pushed = Run("velpsync", {"push", "--db", url});
  ASSERT_EQ(pushed.status, 0) << pushed.out << pushed.err;
  const std::string stored =
      "SELECT * FROM tape_records; SELECT * FROM journal_records; SELECT * FROM open_tabs; "
      "SELECT name, records, digest, complete FROM tapes; "
      "SELECT name, records, digest, complete, fault FROM journals;";
  const testing::RunResult before = testing::RunProgram("sqlite3", {site.Path("velp.db"), stored});
  ASSERT_EQ(before.status, 0) << before.err;
  const testing::RunResult again = Run("velpsync", {"push", "--db", url});
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_NE(again.out.find(": 0 records of 0 tapes and 0 records of 0 journals sent"),
            std::string::npos)
      << again.out;
  EXPECT_EQ(testing::RunProgram("sqlite3", {site.Path("velp.db"), stored}).out, before.out);

  // The report of the database is the report of the files, byte for byte.
  const testing::RunResult from_db = Run("velpreport", {"--db", url, "--csv"});
  EXPECT_EQ(from_db.status, 0) << from_db.err;
  EXPECT_EQ(from_db.err, "");
  EXPECT_EQ(from_db.out, csv.out);
}

}  // namespace
}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM
