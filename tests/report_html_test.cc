// velpreport --html as an owner uses it: the page written into a file, opened in headless
// Chromium. The DOM the browser builds holds the figures of a hand-made day worked out by
// hand in their places, its hour chart has a bar per hour whose heights follow the amounts,
// every figure of the CSV is on it, it fetches nothing with the network off, screenshots at a
// laptop's and a phone's size are not blank, it prints on A4, tidy finds no fault in it, and
// the file is replaced only by a whole page. The page of a chain, two sites pushed with velpsync
// into SQLite, has a row for each site with the figures of the CSV's site rows and the time of
// its last push.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shared/db/database.h"
#include "tests/report_site.h"
#include "tests/support/browser.h"
#include "tests/support/dom.h"
#include "tests/support/png.h"
#include "tests/sync_site.h"

namespace velp::report_test {
namespace {

namespace fs = std::filesystem;
using testing::Browser;
using testing::BrowserResult;
using testing::Dom;
using Rows = std::vector<std::vector<std::string>>;

// An evening on one tape, the current one, and its journal: opening cash 150.00; check 1
// (17:10, operator 3) two pints with a lime, its quantity changed from one, paid in cash;
// check 2 (19:05, operator 4, table 12) fish and a coffee, paid by VISA with a tip of 2.00;
// check 3 (19:40) a pint in cash; a cash out of 20.00 (operator 2) and a drawer opened without
// a sale; check 4 (20:15) two burgers and a "Big" One, the busiest hour, paid by M/C with a tip
// of 3.00; nachos voided (operator 4); an overring of 5.00 (operator 1); a pint cancelled and
// check 5, a pint rung without a time stamp, in cash; check 6, a pint after midnight, found
// left unfinished; and table 7's tab of two pints, not paid yet.
//
// By hand: sales 8 lines, 10 items, 7.42 + 14.20 + 3.71 + 25.44 + 3.71 + 3.71 = 58.19 in six
// checks; tax 3.29; in cash checks 1, 3 and 5, 14.84, so the drawer should hold 150.00 + 14.84
// - 20.00 - 5.00 = 139.84 in cash, or 150.00 + 58.19 - 3.71 (check 6) - 20.00 - 5.00 = 179.48
// if every check was cash; tips 5.00, both operator 4's.
class HtmlDayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteDay(site);
    fs::create_directory(site.Path("out"));
  }

  static void WriteDay(const ReportSite& s) {
    s.WriteTape("a122326.TAP",
                {Opening(" 150"),
                 MakeTapeLine({.quantity = 2, .tax = " .42", .amount = " 7.42", .time = "1710"}),
                 MakeTapeLine({.tax = " 0",
                               .amount = " 0",
                               .description = "Lime",
                               .time = "1710",
                               .condiment = "COND"}),
                 MakeTapeLine({.cls = "f",
                               .op = 4,
                               .tax = " .66",
                               .amount = " 11.66",
                               .description = "Fish & Chips",
                               .time = "1905",
                               .check = 2,
                               .table = 12}),
                 MakeTapeLine({.cls = "m",
                               .op = 4,
                               .tax = " .14",
                               .amount = " 2.54",
                               .description = "Caf\x82 Cr\x8Ame",
                               .time = "1906",
                               .check = 2,
                               .table = 12}),
                 MakeTapeLine({.time = "1940", .check = 3}), CashOut(),
                 MakeTapeLine({.cls = "F",
                               .op = 4,
                               .quantity = 2,
                               .tax = " 1.14",
                               .amount = " 20.14",
                               .description = "Bar Burger",
                               .time = "2015",
                               .check = 4}),
                 MakeTapeLine({.cls = "d",
                               .op = 4,
                               .tax = " .3",
                               .amount = " 5.3",
                               .description = "The \"Big\" One <XL>",
                               .time = "2016",
                               .check = 4}),
                 Overring(), CancelledPint(5), MakeTapeLine({.time = "    ", .check = 5}),
                 MakeTapeLine({.time = "0030", .check = 6}), Unused()});
    s.WriteStatus("a122326.TAP", 13);
    using K = JournalKind;
    using E = JournalEntry;
    s.WriteJournal(
        "a122326.TAP",
        {{E(K::kTapeOpened).Operator(1).Amount(15000).Text("a122326.TAP")},
         {E(K::kQuantityChange)
              .Operator(3)
              .Check(1)
              .Quantity(1)
              .NewQuantity(2)
              .Amount(371)
              .NewAmount(742)
              .Text("Pint Lager")},
         {E(K::kCashSaleTender).Operator(3).Check(1).Amount(742).Text("CASH")},
         {E(K::kTabPayment)
              .Operator(4)
              .Check(2)
              .Table(12)
              .Amount(1420)
              .Tendered(2000)
              .Tip(200)
              .Change(380)
              .Text("VISA")},
         {E(K::kCashSaleTender).Operator(3).Check(3).Amount(371).Text("CASH")},
         {E(K::kCashOut).Operator(2).Amount(2000).Text("To the safe")},
         {E(K::kDrawerKick).Operator(2).Reason(DrawerReason::kNoSale)},
         {E(K::kTabPayment).Operator(4).Check(4).Amount(2544).Tendered(2844).Tip(300).Text("M/C")},
         {E(K::kVoid).Operator(4).Check(5).Amount(689).Quantity(1),
          E(K::kVoidLine).Operator(4).Check(5).Quantity(1).Amount(689).Text("Nachos")},
         {E(K::kOverring).Operator(1).Amount(-500).Text("Wrong key")},
         {E(K::kCancel).Operator(3).Check(5).Quantity(1).Amount(371).Text("Pint Lager")},
         {E(K::kCashSaleTender).Operator(3).Check(5).Amount(371).Text("CASH")},
         {E(K::kUnfinished).Operator(3).Check(6).Amount(371)}});
    s.WriteOperators(
        {{1, "Maria Manager"}, {2, "Sam Supervisor"}, {3, "Alex Bartender"}, {4, "Jo Server"}});
    s.WriteTab(7, 6,
               {MakeTapeLine({.op = 6, .time = "0040", .table = 7}),
                MakeTapeLine({.op = 6, .time = "0041", .table = 7})});
  }

  // velpreport --html out/day.html on the day's tape: the page's path.
  std::string WritePage() {
    const testing::RunResult r = site.Run({"--html", "out/day.html", "tapes/a122326.TAP"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    return site.Path("out/day.html");
  }

  ReportSite site;
  Browser browser;
};

// The document the browser made of the page at `path`, read back; a test failure, and an
// empty document, when the browser or the reader fails.
Dom DumpedPage(const Browser& browser, const std::string& path, BrowserResult* run) {
  *run = browser.DumpDom(path);
  EXPECT_EQ(run->status, 0) << run->err;
  std::string why;
  std::optional<Dom> dom = Dom::Parse(run->out, &why);
  EXPECT_TRUE(dom.has_value()) << why << "\n" << run->out;
  if (!dom) dom = Dom::Parse("", &why);
  return *dom;
}

Rows TableRows(const Dom& dom, const std::string& id, std::string_view part = "tbody") {
  const Dom::Node* table = dom.ById(id);
  EXPECT_NE(table, nullptr) << "no table " << id;
  return table == nullptr ? Rows{} : dom.Rows(*table, part);
}

std::string TextOf(const Dom& dom, const std::string& id) {
  const Dom::Node* node = dom.ById(id);
  EXPECT_NE(node, nullptr) << "no element " << id;
  return node == nullptr ? "" : dom.Text(*node);
}

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

TEST_F(HtmlDayTest, TheBrowserShowsTheFiguresWorkedOutByHand) {
  ASSERT_FALSE(browser.path().empty()) << "no chromium: scripts/install-deps.sh installs it";
  BrowserResult run;
  const Dom dom = DumpedPage(browser, WritePage(), &run);
  EXPECT_EQ(run.console, std::vector<std::string>{}) << "the page said or was refused something";

  EXPECT_EQ(TextOf(dom, "headline-sales"), "58.19");
  EXPECT_EQ(TextOf(dom, "headline-checks"), "6");
  EXPECT_EQ(TextOf(dom, "headline-drawer-cash"), "139.84");
  EXPECT_EQ(TextOf(dom, "headline-tips"), "5.00");
  EXPECT_EQ(TableRows(dom, "drawer-cash"),
            (Rows{{"Opening cash", "1", "150.00"},
                  {"+ Cash tenders (cash sales, tenders named CASH)", "3", "14.84"},
                  {"\u2212 Cash outs", "1", "20.00"},
                  {"+ Overrings (kept negative)", "1", "-5.00"}}));
  EXPECT_EQ(TableRows(dom, "drawer-cash", "tfoot"),
            (Rows{{"= Drawer should hold in cash", "", "139.84"}}));
  EXPECT_EQ(dom.ById("drawer-cash-incomplete"), nullptr) << "the tape has its journal";
  EXPECT_EQ(TableRows(dom, "drawer"), (Rows{{"Opening cash", "1", "150.00"},
                                            {"+ Checks, each as the guest was asked", "6", "58.19"},
                                            {"\u2212 Checks left unfinished", "1", "3.71"},
                                            {"\u2212 Cash outs", "1", "20.00"},
                                            {"+ Overrings (kept negative)", "1", "-5.00"}}));
  EXPECT_EQ(TableRows(dom, "drawer", "tfoot"), (Rows{{"= Drawer should hold", "", "179.48"}}));
  EXPECT_EQ(TableRows(dom, "unfinished"), (Rows{{"a122326.TAP", "6", "1", "1", "3.71"}}));
  EXPECT_EQ(
      TableRows(dom, "tenders"),
      (Rows{{"CASH", "3", "14.84", ""}, {"M/C", "1", "25.44", ""}, {"VISA", "1", "14.20", ""}}));
  EXPECT_EQ(dom.ById("tenders-unknown"), nullptr);
  EXPECT_EQ(TableRows(dom, "totals"),
            (Rows{{"Sales", "8", "10", "58.19"},
                  {"Tax of the sales", "", "", "3.29"},
                  {"Rounding (checks less sales)", "", "", "0.00"},
                  {"Cancelled lines, not in the sales", "1", "1", "3.71"}}));
  EXPECT_EQ(TableRows(dom, "hours"), (Rows{{"17", "1", "2", "7.42"},
                                           {"19", "3", "3", "17.91"},
                                           {"20", "2", "3", "25.44"},
                                           {"00", "1", "1", "3.71"},
                                           {"no time", "1", "1", "3.71"}}));
  EXPECT_EQ(TableRows(dom, "products"), (Rows{{"Bar Burger", "1", "2", "20.14", ""},
                                              {"Pint Lager", "4", "5", "18.55", ""},
                                              {"Fish & Chips", "1", "1", "11.66", ""},
                                              {"The \"Big\" One <XL>", "1", "1", "5.30", ""},
                                              {"Café Crème", "1", "1", "2.54", ""},
                                              {"Lime", "0", "0", "0.00", ""}}));
  // The operators' sales, tips and exceptions side by side: a column for each kind that
  // happened, the money under the count where the kind holds money.
  EXPECT_EQ(TableRows(dom, "operators", "thead"),
            (Rows{{"No", "Name", "Lines", "Quantity", "Amount", "Tips", "Voids", "Cancels",
                   "No sale", "Quantity changes", "Overrings", "Cash outs"}}));
  EXPECT_EQ(
      TableRows(dom, "operators"),
      (Rows{{"1", "Maria Manager", "", "", "", "", "", "", "", "", "1 5.00", ""},
            {"2", "Sam Supervisor", "", "", "", "", "", "", "1", "", "", "1 20.00"},
            {"3", "Alex Bartender", "4", "5", "18.55", "", "", "1 3.71", "", "1 3.71", "", ""},
            {"4", "Jo Server", "4", "5", "39.64", "2 5.00", "1 6.89", "", "", "", "", ""}}));
  EXPECT_EQ(TableRows(dom, "operators", "tfoot"),
            (Rows{{"", "All operators", "8", "10", "58.19", "2 5.00", "1 6.89", "1 3.71", "1",
                   "1 3.71", "1 5.00", "1 20.00"}}));
  EXPECT_EQ(TableRows(dom, "open-tabs"),
            (Rows{{"7", "6", "(not in PASSWORD.DAT)", "2", "2", "7.42"}}));
  EXPECT_EQ(TableRows(dom, "open-tabs", "tfoot"), (Rows{{"1 tab", "", "", "2", "2", "7.42"}}));
  EXPECT_EQ(TableRows(dom, "classes"), (Rows{{"B", "", "4", "5", "18.55"},
                                             {"D", "", "1", "1", "5.30"},
                                             {"F", "", "2", "3", "31.80"},
                                             {"M", "", "1", "1", "2.54"}}));
  EXPECT_EQ(TableRows(dom, "tapes"), (Rows{{"a122326.TAP", "12-23-26", "6", "8", "10", "58.19"}}));
  EXPECT_EQ(dom.ById("sites-section"), nullptr) << "a page of one site has no sites";

  // The hour chart: a bar per hour with sales in the table's order, each labelled with its
  // hour and amount, standing on one line, as tall as its amount is of the busiest hour's;
  // the busiest hour (20) marked, and its table row with it.
  const Dom::Node* section = dom.ById("hours-section");
  ASSERT_NE(section, nullptr);
  const std::vector<const Dom::Node*> svgs = dom.All(*section, "svg");
  ASSERT_EQ(svgs.size(), 1u);
  std::vector<std::string> hours, amounts, busiest;
  std::vector<double> heights, bases;
  for (const Dom::Node* g : dom.All(*svgs[0], "g")) {
    if (!g->HasClass("bar")) continue;
    const std::vector<const Dom::Node*> rects = dom.All(*g, "rect");
    ASSERT_EQ(rects.size(), 1u);
    heights.push_back(Number(rects[0]->Attribute("height")));
    bases.push_back(Number(rects[0]->Attribute("y")) + heights.back());
    for (const Dom::Node* text : dom.All(*g, "text")) {
      if (text->HasClass("hour")) hours.push_back(dom.Text(*text));
      if (text->HasClass("amount")) amounts.push_back(dom.Text(*text));
    }
    if (g->HasClass("busiest")) busiest.push_back(hours.back());
  }
  EXPECT_EQ(hours, (std::vector<std::string>{"17", "19", "20", "00", "no time"}));
  EXPECT_EQ(amounts, (std::vector<std::string>{"7.42", "17.91", "25.44", "3.71", "3.71"}));
  EXPECT_EQ(busiest, std::vector<std::string>{"20"});
  ASSERT_EQ(heights.size(), amounts.size());
  const double tallest = *std::max_element(heights.begin(), heights.end());
  ASSERT_GT(tallest, 50);
  for (size_t i = 0; i < heights.size(); ++i) {
    SCOPED_TRACE(hours[i]);
    EXPECT_NEAR(heights[i] / tallest, Number(amounts[i]) / 25.44, 0.002);
    EXPECT_NEAR(bases[i], bases[0], 0.01);
  }
  std::vector<std::string> busiest_rows;
  for (const Dom::Node* tr : dom.All(*dom.ById("hours"), "tr")) {
    if (tr->HasClass("busiest")) busiest_rows.push_back(dom.Text(*dom.All(*tr, "th").at(0)));
  }
  EXPECT_EQ(busiest_rows, std::vector<std::string>{"20"});

  // The products' bars: each as long as its amount is of the best product's.
  const std::vector<const Dom::Node*> bars = dom.All(*dom.ById("products"), "rect");
  const std::vector<double> product_amounts = {20.14, 18.55, 11.66, 5.30, 2.54, 0};
  ASSERT_EQ(bars.size(), product_amounts.size());
  const double longest = Number(bars[0]->Attribute("width"));
  ASSERT_GT(longest, 0);
  for (size_t i = 0; i < bars.size(); ++i) {
    EXPECT_NEAR(Number(bars[i]->Attribute("width")) / longest, product_amounts[i] / 20.14, 0.002)
        << "product " << i;
  }
}

// Where the page shows each row of the CSV: the table and its part, the row (found by the
// columns, named by their headings, that hold its key joined by a blank; a total's by its
// label there), and the columns of the lines, the quantity and the amount ("" for a figure the
// page does not show there). A column `both` holds the lines with the amount under them, or
// the lines alone for a figure that holds no money.
struct Place {
  const char* section;
  const char* key;  // a total's key; "" for every row of the section
  const char* table;
  const char* part;
  std::vector<std::string> row;
  const char* label;  // a total's row: the text in its key column
  const char* lines = "";
  const char* quantity = "";
  const char* amount = "";
  const char* both = "";
};

// A total of the tables whose rows are labelled in their first column, headed "".
Place Total(const char* key, const char* table, const char* label, const char* lines,
            const char* quantity, const char* part = "tbody") {
  return {"total", key, table, part, {""}, label, lines, quantity, "Amount"};
}

const std::vector<Place> kPlaces = {
    Total("sales", "totals", "Sales", "Lines", "Quantity"),
    Total("tax", "totals", "Tax of the sales", "", ""),
    Total("opening", "drawer", "Opening cash", "Count", ""),
    Total("cash_out", "drawer", "\u2212 Cash outs", "Count", ""),
    Total("overring", "drawer", "+ Overrings (kept negative)", "Count", ""),
    Total("cancelled", "totals", "Cancelled lines, not in the sales", "Lines", "Quantity"),
    Total("drawer", "drawer", "= Drawer should hold", "", "", "tfoot"),
    Total("checks", "drawer", "+ Checks, each as the guest was asked", "Count", ""),
    Total("rounding", "totals", "Rounding (checks less sales)", "", ""),
    Total("cash_tenders", "drawer-cash", "+ Cash tenders (cash sales, tenders named CASH)", "Count",
          ""),
    Total("drawer_cash", "drawer-cash", "= Drawer should hold in cash", "", "", "tfoot"),
    Total("unfinished", "drawer", "\u2212 Checks left unfinished", "Count", ""),
    {"total", "tips", "operators", "tfoot", {"Name"}, "All operators", "", "", "", "Tips"},
    {"open_tab", "", "open-tabs", "tbody", {"Table"}, "", "Lines", "Quantity", "Amount"},
    {"tender", "", "tenders", "tbody", {"Tender"}, "", "Checks", "", "Amount"},
    {"tender_unknown", "", "tenders-unknown", "tbody", {"Tape"}, "", "Checks", "", "Amount"},
    {"tip", "", "operators", "tbody", {"No"}, "", "", "", "", "Tips"},
    {"unfinished", "", "unfinished", "tbody", {"Tape", "Check"}, "", "Lines", "Quantity", "Amount"},
    {"operator", "", "operators", "tbody", {"No"}, "", "Lines", "Quantity", "Amount"},
    {"class", "", "classes", "tbody", {"Class"}, "", "Lines", "Quantity", "Amount"},
    {"product", "", "products", "tbody", {"Product"}, "", "Lines", "Quantity", "Amount"},
    {"hour", "", "hours", "tbody", {"Hour"}, "", "Lines", "Quantity", "Amount"},
    {"tape", "", "tapes", "tbody", {"Tape"}, "", "Lines", "Quantity", "Amount"},
};

// The headings of the exceptions' columns, by the kind's key.
const std::map<std::string, std::string> kExceptionColumns = {
    {"void", "Voids"},
    {"cancel", "Cancels"},
    {"no_sale", "No sale"},
    {"quantity_change", "Quantity changes"},
    {"special", "Special prices"},
    {"coupon", "Coupons"},
    {"price_level", "Price levels"},
    {"overring", "Overrings"},
    {"cash_out", "Cash outs"}};

// The cells of a table's part by the headings of its columns, row by row.
std::vector<std::map<std::string, std::string>> CellsByHeading(const Dom& dom,
                                                               const std::string& table,
                                                               const std::string& part) {
  std::vector<std::map<std::string, std::string>> rows;
  const Rows heads = TableRows(dom, table, "thead");
  if (heads.size() != 1) return rows;
  for (const std::vector<std::string>& cells : TableRows(dom, table, part)) {
    std::map<std::string, std::string> row;
    for (size_t i = 0; i < cells.size() && i < heads[0].size(); ++i) row[heads[0][i]] = cells[i];
    rows.push_back(row);
  }
  return rows;
}

// The page in a browser without a network still shows every figure the CSV gives, to the
// cent, and nothing in it could fetch anything: its Content-Security-Policy allows nothing
// but its own style, the browser refused nothing, and no element points outside the page.
// The day's tapes are this evening's and one of the day before without a journal.
TEST_F(HtmlDayTest, EveryFigureOfTheCsvIsOnThePageWhichFetchesNothing) {
  ASSERT_FALSE(browser.path().empty()) << "no chromium: scripts/install-deps.sh installs it";
  SCOPED_TRACE(browser.isolated() ? "in a network namespace without a network"
                                  : "host names resolving to nothing");
  site.WriteTape("a122226.TAP", {Opening(" 100"), MakeTapeLine({.time = "1800"}), Unused()});
  const testing::RunResult csv = site.Run({"--csv", "tapes"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto csv_rows = ReadCsv(csv.out);
  ASSERT_TRUE(csv_rows.has_value());
  const testing::RunResult written = site.Run({"--html", "out/day.html", "tapes"});
  ASSERT_EQ(written.status, 0) << written.err;
  BrowserResult run;
  const Dom dom = DumpedPage(browser, site.Path("out/day.html"), &run);

  std::map<std::string, std::set<std::string>> keys_of_table;
  for (size_t i = 1; i < csv_rows->size(); ++i) {
    const std::vector<std::string>& row = (*csv_rows)[i];
    SCOPED_TRACE(row[0] + "," + row[1]);
    if (row[0] == "total" && row[1] == "drawer_cash_incomplete") {
      const Dom::Node* note = dom.ById("drawer-cash-incomplete");
      ASSERT_NE(note, nullptr);
      const std::vector<const Dom::Node*> spans = dom.All(*note, "span");
      ASSERT_EQ(spans.size(), 2u);
      EXPECT_EQ(dom.Text(*spans[0]), row[2]);
      EXPECT_EQ(dom.Text(*spans[1]), row[4]);
      continue;
    }
    Place place;
    std::string key = row[1];
    if (row[0] == "exception" || row[0] == "exception_operator") {
      const bool all = row[0] == "exception";
      const std::string kind = all ? key : key.substr(key.find(' ') + 1);
      ASSERT_TRUE(kExceptionColumns.contains(kind)) << kind;
      place = {row[0].c_str(),
               "",
               "operators",
               all ? "tfoot" : "tbody",
               {all ? "Name" : "No"},
               all ? "All operators" : "",
               "",
               "",
               "",
               kExceptionColumns.at(kind).c_str()};
      key = key.substr(0, key.find(' '));
    } else {
      const auto it = std::find_if(kPlaces.begin(), kPlaces.end(), [&](const Place& p) {
        return row[0] == p.section && (*p.key == '\0' || row[1] == p.key);
      });
      if (it == kPlaces.end()) {
        ADD_FAILURE() << "a figure the page does not show";
        continue;
      }
      place = *it;
    }
    if (row[0] == "hour" && key == "none") key = "no time";
    if (*place.label != '\0') {
      key = place.label;
    } else {
      keys_of_table[place.table].insert(key);
    }
    int found = 0;
    for (std::map<std::string, std::string>& cells : CellsByHeading(dom, place.table, place.part)) {
      std::string row_key;
      for (const std::string& heading : place.row) {
        row_key += (row_key.empty() ? "" : " ") + cells[heading];
      }
      if (row_key != key) continue;
      ++found;
      if (*place.lines != '\0') {
        EXPECT_EQ(cells[place.lines], row[2]);
      }
      if (*place.quantity != '\0') {
        EXPECT_EQ(cells[place.quantity], row[3]);
      }
      if (*place.amount != '\0') {
        EXPECT_EQ(cells[place.amount], row[4]);
      }
      if (*place.both != '\0') {
        const std::string& cell = cells[place.both];
        EXPECT_TRUE(cell == row[2] + " " + row[4] || (cell == row[2] && row[4] == "0.00")) << cell;
      }
    }
    EXPECT_EQ(found, 1);
  }
  for (const auto& [table, keys] : keys_of_table) {
    EXPECT_EQ(TableRows(dom, table).size(), keys.size()) << table << ": rows the CSV has not";
  }
  EXPECT_EQ(TextOf(dom, "headline-sales"), (*csv_rows)[1][4]);

  EXPECT_EQ(run.console, std::vector<std::string>{}) << "the browser refused a load";
  std::vector<std::string> policies;
  for (const Dom::Node* meta : dom.All(dom.root(), "meta")) {
    const std::string equiv = meta->Attribute("http-equiv");
    EXPECT_NE(equiv, "refresh");
    if (equiv == "Content-Security-Policy") policies.push_back(meta->Attribute("content"));
  }
  ASSERT_EQ(policies.size(), 1u);
  std::stringstream directives(policies[0]);
  std::string directive;
  std::set<std::string> names;
  while (std::getline(directives, directive, ';')) {
    std::stringstream words(directive);
    std::string name, source;
    words >> name;
    names.insert(name);
    while (words >> source) {
      const bool own_style = name == "style-src" && source.starts_with("'sha256-");
      EXPECT_TRUE(source == "'none'" || own_style) << name << " allows " << source;
    }
  }
  EXPECT_TRUE(names.contains("default-src")) << policies[0];
  const std::set<std::string> kFetching = {"script", "link",  "iframe", "frame", "object",
                                           "embed",  "img",   "image",  "base",  "form",
                                           "audio",  "video", "source", "track", "use"};
  const std::set<std::string> kPointing = {"src",        "href",       "srcset",  "action",
                                           "formaction", "data",       "poster",  "background",
                                           "ping",       "xlink:href", "manifest"};
  for (const Dom::Node* element : dom.All(dom.root())) {
    EXPECT_FALSE(kFetching.contains(element->tag)) << "<" << element->tag << ">";
    for (const auto& [name, value] : element->attributes) {
      EXPECT_FALSE(kPointing.contains(name)) << "<" << element->tag << " " << name << "=" << value;
      EXPECT_FALSE(name == "style") << "an inline style the policy refuses";
    }
    if (element->tag == "style") {
      const std::string css = dom.Text(*element);
      EXPECT_EQ(css.find("url("), std::string::npos);
      EXPECT_EQ(css.find("@import"), std::string::npos);
    }
  }
}

// A screenshot at a laptop's window and at a phone's is a picture of that size with more
// than one colour in it.
TEST_F(HtmlDayTest, ScreenshotsAtALaptopAndAPhoneAreNotBlank) {
  ASSERT_FALSE(browser.path().empty()) << "no chromium: scripts/install-deps.sh installs it";
  const std::string page = WritePage();
  struct Size {
    const char* name;
    int width, height;
  } sizes[] = {{"laptop", 1280, 900}, {"phone", 360, 800}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.name);
    const std::string png = site.Path(std::string("out/") + size.name + ".png");
    const BrowserResult run = browser.Screenshot(page, png, size.width, size.height);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.console, std::vector<std::string>{});
    std::string why;
    const std::optional<testing::Picture> picture = testing::ReadPng(png, &why);
    ASSERT_TRUE(picture.has_value()) << why;
    EXPECT_EQ(picture->width, static_cast<uint32_t>(size.width));
    EXPECT_EQ(picture->height, static_cast<uint32_t>(size.height));
    EXPECT_GT(picture->Colours().size(), 1u);
  }
}

// Printed, every page of the PDF is A4 (595 x 842 points), not the browser's default Letter.
TEST_F(HtmlDayTest, ThePagePrintsOnA4) {
  ASSERT_FALSE(browser.path().empty()) << "no chromium: scripts/install-deps.sh installs it";
  const std::string pdf = site.Path("out/day.pdf");
  const BrowserResult run = browser.PrintToPdf(WritePage(), pdf);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string bytes = testing::ReadFileBytes(pdf);
  int pages = 0;
  for (size_t at = bytes.find("/MediaBox"); at != std::string::npos;
       at = bytes.find("/MediaBox", at + 1)) {
    std::stringstream box(bytes.substr(bytes.find('[', at) + 1, 60));
    double left = -1, bottom = -1, width = 0, height = 0;
    box >> left >> bottom >> width >> height;
    EXPECT_EQ(left, 0);
    EXPECT_EQ(bottom, 0);
    EXPECT_NEAR(width, 595.3, 1.0) << "page " << pages + 1;
    EXPECT_NEAR(height, 841.9, 1.0) << "page " << pages + 1;
    ++pages;
  }
  EXPECT_GE(pages, 1);
}

// A chain of two sites, each pushed with velpsync into one SQLite database; every tape opens
// with 150.00 (StationDir::WriteTape).
//   The Harbour, station TILL 1: a122226.TAP, from before journals: check 1, two pints (7.42).
//     The current a122326.TAP and its journal: check 2, a pint (3.71) in cash; check 3 at table
//     12, a burger (10.07) by VISA with a tip of 1.00; a cash out of 20.00.
//   The Quay, station TILL 1: a122326.TAP and its journal: check 1, a glass of wine (5.30) in
//     cash; check 2 at table 3, two pints (7.42) by M/C.
//
// By hand: the Harbour 3 lines, 4 items, 21.20; CASH 1 check 3.71, VISA 1 10.07, the tenders of
// check 1 (7.42) unknown; its drawer in cash 300.00 + 3.71 - 20.00 = 283.71, if every check was
// cash 300.00 + 21.20 - 20.00 = 301.20. The Quay 2 lines, 3 items, 12.72; CASH 1 5.30, M/C 1
// 7.42; its drawer in cash 150.00 + 5.30 = 155.30, if all cash 162.72. The chain 5 lines, 7
// items, 33.92; CASH 2 9.01; drawer in cash 439.01, if all cash 463.92.
class Chain {
 public:
  Chain() {
    using K = JournalKind;
    using E = JournalEntry;
    harbour.WriteTape("a122226.TAP", {TwoPints()});
    harbour.WriteTape("a122326.TAP", {MakeTapeLine({.check = 2}), BarBurger(3), CashOut()});
    harbour.WriteJournal("a122326.TAP",
                         {{E(K::kTapeOpened).Operator(1).Amount(15000).Text("a122326.TAP")},
                          {E(K::kCashSaleTender).Operator(3).Check(2).Amount(371).Text("CASH")},
                          {E(K::kTabPayment)
                               .Operator(4)
                               .Check(3)
                               .Table(12)
                               .Amount(1007)
                               .Tendered(1107)
                               .Tip(100)
                               .Text("VISA")},
                          {E(K::kCashOut).Operator(2).Amount(2000).Text("Ice")}});
    harbour.WriteStatus("a122326.TAP", 4, 4);
    quay.WriteTape(
        "a122326.TAP",
        {MakeTapeLine(
             {.op = 5, .price = " 5", .tax = " .3", .amount = " 5.3", .description = "Wine"}),
         MakeTapeLine({.op = 5,
                       .quantity = 2,
                       .price = " 7",
                       .tax = " .42",
                       .amount = " 7.42",
                       .check = 2,
                       .table = 3})});
    quay.WriteJournal(
        "a122326.TAP",
        {{E(K::kTapeOpened).Operator(1).Amount(15000).Text("a122326.TAP")},
         {E(K::kCashSaleTender).Operator(5).Check(1).Amount(530).Text("CASH")},
         {E(K::kTabPayment).Operator(5).Check(2).Table(3).Amount(742).Tendered(742).Text("M/C")}});
    quay.WriteStatus("a122326.TAP", 3, 3);
    for (const sync_test::StationDir* station : {&harbour, &quay}) {
      const testing::RunResult r =
          sync_test::RunSync(*engine, station->dir(), {"push", "--db", url});
      EXPECT_EQ(r.status, 0) << r.err;
    }
  }

  // velpreport --db with the chain's database and `args`, in the Harbour's directory.
  testing::RunResult Report(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {"--db", url};
    all.insert(all.end(), args.begin(), args.end());
    testing::RunOptions options;
    options.cwd = harbour.dir();
    options.env = {"TZ=UTC"};
    options.unset_env = {"VELP_DRIVE_C", "VELP_DRIVE_G"};
    return testing::RunProgram(std::string(VELP_BIN_DIR) + "/velpreport", all, options);
  }

  // The time the database keeps of the site's last push, and that time set by hand.
  std::string LastPush(const std::string& site) const {
    return engine->Connect(url)
        ->Run("SELECT last_push FROM sites WHERE name = $1", {site})
        .at(0)
        .Text(0);
  }
  // nullopt: as a push killed before it finished leaves a site's first.
  void SetLastPush(const std::string& site, const std::optional<std::string>& at) const {
    engine->Connect(url)->Run("UPDATE sites SET last_push = $2 WHERE name = $1",
                              {site, at ? db::Value(*at) : db::Value()});
  }

  std::unique_ptr<sync_test::Engine> engine = sync_test::MakeEngine("sqlite");
  const std::string url = engine->NewDatabase();
  sync_test::StationDir harbour{"THE HARBOUR", "TILL 1"};
  sync_test::StationDir quay{"THE QUAY", "TILL 1"};
};

// The page of a chain has, after the open tabs, a row for each site with its figures worked out
// by hand and the time of its last push, and a last row of the chain's; each of the CSV's site
// rows is in it, figure for figure, and nothing else is. A page of one of its sites has none.
TEST(HtmlChainTest, EachSiteHasItsRowWithTheCsvsFiguresAndItsLastPush) {
  Browser browser;
  ASSERT_FALSE(browser.path().empty()) << "no chromium: scripts/install-deps.sh installs it";
  const Chain chain;
  chain.SetLastPush("THE QUAY", "2026-12-24T01:05:00Z");
  const std::string harbour_push = chain.LastPush("THE HARBOUR");
  const testing::RunResult page = chain.Report({"--html", "chain.html"});
  ASSERT_EQ(page.status, 0) << page.err;
  EXPECT_EQ(page.out + page.err, "");
  BrowserResult run;
  const Dom dom = DumpedPage(browser, chain.harbour.Path("chain.html"), &run);
  EXPECT_EQ(run.console, std::vector<std::string>{});

  EXPECT_EQ(TableRows(dom, "sites", "thead"),
            (Rows{{"Site, last push", "Lines", "Quantity", "Sales", "CASH", "M/C", "VISA",
                   "Tenders unknown", "Drawer in cash", "Drawer if all cash"}}));
  ASSERT_EQ(harbour_push.size(), 20u) << harbour_push;
  // "2026-12-24T01:05:00Z" reads "12-24-26 01:05", with the page's other dates.
  const std::string shown_push = harbour_push.substr(5, 2) + "-" + harbour_push.substr(8, 2) + "-" +
                                 harbour_push.substr(2, 2) + " " + harbour_push.substr(11, 5);
  EXPECT_EQ(TableRows(dom, "sites"),
            (Rows{{"THE HARBOUR pushed " + shown_push + " UTC", "3", "4", "21.20", "1 3.71", "",
                   "1 10.07", "1 7.42", "283.71", "301.20"},
                  {"THE QUAY pushed 12-24-26 01:05 UTC", "2", "3", "12.72", "1 5.30", "1 7.42", "",
                   "", "155.30", "162.72"}}));
  EXPECT_EQ(TableRows(dom, "sites", "tfoot"),
            (Rows{{"All sites", "5", "7", "33.92", "2 9.01", "1 7.42", "1 10.07", "1 7.42",
                   "439.01", "463.92"}}));
  std::vector<std::string> times;
  for (const Dom::Node* time : dom.All(*dom.ById("sites"), "time")) {
    times.push_back(time->Attribute("datetime"));
  }
  EXPECT_EQ(times, (std::vector<std::string>{harbour_push, "2026-12-24T01:05:00Z"}));
  std::vector<std::string> sections;
  for (const Dom::Node* section : dom.All(dom.root(), "section")) {
    sections.push_back(section->Attribute("id"));
  }
  const auto at = [&](const char* id) {
    return std::find(sections.begin(), sections.end(), id) - sections.begin();
  };
  EXPECT_EQ(at("sites-section"), at("open-tabs-section") + 1) << ::testing::PrintToString(sections);

  // Every site row of the CSV, in the cell of its site's row and the column of its figure.
  const testing::RunResult csv = chain.Report({"--csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::optional<Rows> csv_rows = ReadCsv(csv.out);
  ASSERT_TRUE(csv_rows.has_value());
  std::vector<std::string> sites;
  for (const std::vector<std::string>& row : *csv_rows) {
    if (row[0] == "site") sites.push_back(row[1]);
  }
  // The page's rows by site, in the CSV's order of the sites.
  const std::vector<std::map<std::string, std::string>> page_rows =
      CellsByHeading(dom, "sites", "tbody");
  ASSERT_EQ(page_rows.size(), sites.size()) << "a row per site of the CSV";
  std::map<std::string, std::map<std::string, std::string>> cells;  // by site, by heading
  for (size_t i = 0; i < sites.size(); ++i) {
    EXPECT_TRUE(page_rows[i].at("Site, last push").starts_with(sites[i] + " pushed "));
    cells[sites[i]] = page_rows[i];
  }
  size_t filled = 0;  // the tenders' cells the CSV's rows fill
  for (const std::vector<std::string>& row : *csv_rows) {
    if (!row[0].starts_with("site")) continue;
    SCOPED_TRACE(row[0] + "," + row[1]);
    std::string site = row[1], tender;
    for (const std::string& name : sites) {
      if (row[1].starts_with(name + " ")) site = name, tender = row[1].substr(name.size() + 1);
    }
    ASSERT_TRUE(cells.contains(site));
    std::map<std::string, std::string>& at_site = cells[site];
    if (row[0] == "site") {
      EXPECT_EQ(at_site["Lines"] + " " + at_site["Quantity"] + " " + at_site["Sales"],
                row[2] + " " + row[3] + " " + row[4]);
    } else if (row[0] == "site_tender") {
      EXPECT_EQ(at_site[tender], row[2] + " " + row[4]);
      ++filled;
    } else if (row[0] == "site_tender_unknown") {
      EXPECT_EQ(at_site["Tenders unknown"], row[2] + " " + row[4]);
      ++filled;
    } else if (row[0] == "site_drawer") {
      EXPECT_EQ(at_site["Drawer if all cash"], row[4]);
    } else if (row[0] == "site_drawer_cash") {
      EXPECT_EQ(at_site["Drawer in cash"], row[4]);
    } else {
      ADD_FAILURE() << "a site row the page does not show";
    }
  }
  size_t shown = 0;
  for (const auto& [site, row] : cells) {
    for (const auto& [heading, cell] : row) {
      const bool tender = heading != "Site, last push" && heading != "Lines" &&
                          heading != "Quantity" && heading != "Sales" &&
                          !heading.starts_with("Drawer");
      shown += tender && !cell.empty() ? 1 : 0;
    }
  }
  EXPECT_EQ(shown, filled) << "a tender's cell the CSV has no row of";

  // A site whose first push did not finish: its row says so, its figures as the database holds
  // them.
  chain.SetLastPush("THE QUAY", std::nullopt);
  ASSERT_EQ(chain.Report({"--html", "unfinished.html"}).status, 0);
  const std::string unfinished = testing::ReadFileBytes(chain.harbour.Path("unfinished.html"));
  EXPECT_NE(unfinished.find("<tr><th scope=\"row\">THE QUAY<br><span class=\"money\">no push "
                            "finished yet</span></th><td class=\"n\">2</td>"),
            std::string::npos)
      << unfinished;

  const testing::RunResult one = chain.Report({"--site", "THE QUAY", "--html", "quay.html"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(testing::ReadFileBytes(chain.harbour.Path("quay.html")).find("sites-section"),
            std::string::npos)
      << "a page of one site has no sites";
}

// tidy finds no error and no warning in the page of an empty day, of a day of one site, of a
// day whose tenders are unknown, nor in that of a chain.
TEST_F(HtmlDayTest, TidyFindsNothingWrongInThePages) {
  const std::string tidy = testing::FindOnPath("tidy");
  ASSERT_FALSE(tidy.empty()) << "no tidy: scripts/install-deps.sh installs it";
  ReportSite empty;
  empty.WriteTape("a122426.TAP", {Opening(" 100", "0900"), Unused(), Unused()});
  ReportSite unjournaled;
  unjournaled.WriteTape("a122226.TAP", {Opening(" 100"), MakeTapeLine({}), Unused()});
  const Chain chain;
  struct Case {
    const char* name;
    std::string dir;  // where the page is written
    std::function<testing::RunResult()> write;
  } cases[] = {{"an empty day", empty.dir(),
                [&] {
                  return empty.Run({"--html", "day.html", "tapes"});
                }},
               {"a day of one site", site.dir(),
                [&] {
                  return site.Run({"--html", "day.html", "tapes/a122326.TAP"});
                }},
               {"a day without a journal", unjournaled.dir(),
                [&] {
                  return unjournaled.Run({"--html", "day.html", "tapes"});
                }},
               {"a chain", chain.harbour.dir(), [&] {
                  return chain.Report({"--html", "day.html"});
                }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::RunResult r = c.write();
    ASSERT_EQ(r.status, 0) << r.err;
    const testing::RunResult checked =
        testing::RunProgram(tidy, {"-errors", "-q", "day.html"}, c.dir);
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.out + checked.err, "");
  }
}

// FILE, as a Linux path or a DOS name, is replaced by a new file once the page is whole: the
// old file's bytes stay as they were for whoever has it open, and nothing else is left
// beside it.
TEST_F(HtmlDayTest, TheFileIsReplacedByAWholePage) {
  struct Case {
    const char* name;
    std::string typed;
  } cases[] = {{"a Linux path", "out/day.html"}, {"a DOS name", "C:\\OUT\\day.html"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFileBytes(site.Path("out/day.html"), "the page of yesterday");
    const int old = open(site.Path("out/day.html").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old, 0);
    const testing::RunResult r = site.Run({"--html", c.typed, "tapes/a122326.TAP"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(testing::ReadFd(old), "the page of yesterday");
    close(old);
    const std::string page = testing::ReadFileBytes(site.Path("out/day.html"));
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>")) << page.substr(0, 100);
    EXPECT_TRUE(page.ends_with("</html>\n"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(site.Path("out"))) {
      names.push_back(entry.path().filename());
    }
    EXPECT_EQ(names, std::vector<std::string>{"day.html"});
  }
}

// Bad input and a FILE that cannot be written end with one line naming the file, and the
// page that was there stays as it was, with nothing beside it.
TEST_F(HtmlDayTest, BadInputAndAnUnwritableFileLeaveThePageThatWasThere) {
  testing::WriteRecords(site.Path("tapes/cut.TAP"), std::vector<CheckLineRecord>{Opening(" 1")},
                        "abc");
  testing::TempDir elsewhere("velp-report-elsewhere");
  fs::create_directory_symlink(elsewhere.path(), site.Path("share"));
  fs::create_directory(site.Path("out/folder.html"));
  const std::string usage =
      "velpreport: usage: velpreport [--csv | --print DEVICE | --html FILE] [--from MMDDYY] "
      "[--to MMDDYY] TAPE...\n";
  struct Row {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;
  } rows[] = {
      {"a tape that is not whole records",
       {"--html", "out/day.html", "tapes/a122326.TAP", "tapes/cut.TAP"},
       1,
       "velpreport: tapes/cut.TAP: 111 bytes, not a whole number of 108-byte records\n"},
      {"a folder that is not there",
       {"--html", "nowhere/day.html", "tapes/a122326.TAP"},
       1,
       "velpreport: nowhere/day.html: error 76 (path not found)\n"},
      {"a folder in the file's place",
       {"--html", "out/folder.html", "tapes/a122326.TAP"},
       1,
       "velpreport: out/folder.html: error 75 (path/file access error)\n"},
      {"a link out of the site",
       {"--html", "share/day.html", "tapes/a122326.TAP"},
       1,
       "velpreport: share/day.html (a link out of the site, to " + elsewhere.path() +
           "/day.html): error 75 (path/file access error)\n"},
      {"no file named",
       {"tapes/a122326.TAP", "--html"},
       2,
       "velpreport: --html needs the file to write\n" + usage},
      {"a page and CSV at once",
       {"--html", "out/day.html", "--csv", "tapes/a122326.TAP"},
       2,
       "velpreport: --csv and --html: choose one\n" + usage},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::WriteFileBytes(site.Path("out/day.html"), "the page of yesterday");
    const testing::RunResult r = site.Run(row.args);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.err, row.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(testing::ReadFileBytes(site.Path("out/day.html")), "the page of yesterday");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(site.Path("out"))) {
      names.insert(entry.path().filename());
    }
    EXPECT_EQ(names, (std::set<std::string>{"day.html", "folder.html"}));
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  }
}

}  // namespace
}  // namespace velp::report_test
