// velpreport --html as an owner uses it: the page written into a file, opened in headless
// Chromium. The DOM the browser builds holds the figures of a hand-made day worked out by
// hand in their places, its hour chart has a bar per hour whose heights follow the amounts,
// every figure of the CSV is on it, it fetches nothing with the network off, screenshots at a
// laptop's and a phone's size are not blank, it prints on A4, tidy finds no fault in it, and
// the file is replaced only by a whole page.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/report_site.h"
#include "tests/support/browser.h"
#include "tests/support/dom.h"
#include "tests/support/png.h"

namespace velp::report_test {
namespace {

namespace fs = std::filesystem;
using testing::Browser;
using testing::BrowserResult;
using testing::Dom;
using Rows = std::vector<std::vector<std::string>>;

// An evening on one tape, the current one: opening cash 150.00; check 1 (17:10, operator 3)
// two pints with a lime; check 2 (19:05, operator 4, table 12) fish and a coffee; check 3
// (19:40) a pint; a cash out of 20.00; check 4 (20:15) two burgers and a "Big" One, the
// busiest hour; an overring of 5.00; a pint cancelled; check 5 a pint rung without a time
// stamp; check 6 a pint after midnight; and table 7's tab of two pints, not paid yet.
//
// By hand: sales 8 lines, 10 items, 7.42 + 14.20 + 3.71 + 25.44 + 3.71 + 3.71 = 58.19 in six
// checks; tax 3.29; the drawer 150.00 + 58.19 - 20.00 - 5.00 = 183.19.
class HtmlDayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteDay(site);
    fs::create_directory(site.Path("out"));
  }

  static void WriteDay(const ReportSite& s) {
    s.WriteTape(
        "a122326.TAP",
        {Opening(" 150"),
         MakeLine({.quantity = 2, .tax = " .42", .amount = " 7.42", .time = "1710"}),
         MakeLine({.tax = " 0",
                   .amount = " 0",
                   .description = "Lime",
                   .time = "1710",
                   .condiment = "COND"}),
         MakeLine({.cls = "f",
                   .op = 4,
                   .tax = " .66",
                   .amount = " 11.66",
                   .description = "Fish & Chips",
                   .time = "1905",
                   .check = 2,
                   .table = 12}),
         MakeLine({.cls = "m",
                   .op = 4,
                   .tax = " .14",
                   .amount = " 2.54",
                   .description = "Caf\x82 Cr\x8Ame",
                   .time = "1906",
                   .check = 2,
                   .table = 12}),
         MakeLine({.time = "1940", .check = 3}),
         MakeLine({.cls = "C",
                   .op = 2,
                   .tax = "0",
                   .amount = " 20",
                   .description = "Cash Out Drawer",
                   .time = "2000",
                   .code = "  "}),
         MakeLine({.cls = "F",
                   .op = 4,
                   .quantity = 2,
                   .tax = " 1.14",
                   .amount = " 20.14",
                   .description = "Bar Burger",
                   .time = "2015",
                   .check = 4}),
         MakeLine({.cls = "d",
                   .op = 4,
                   .tax = " .3",
                   .amount = " 5.3",
                   .description = "The \"Big\" One <XL>",
                   .time = "2016",
                   .check = 4}),
         MakeLine({.cls = "O",
                   .op = 1,
                   .tax = "0",
                   .amount = "-5",
                   .description = "Overring",
                   .time = "2100",
                   .code = "  "}),
         MakeLine({.cls = "Z", .time = "2110", .code = "05", .check = 5}),
         MakeLine({.time = "    ", .check = 5}), MakeLine({.time = "0030", .check = 6}), Unused()});
    s.WriteStatus("a122326.TAP", 13);
    s.WriteOperators(
        {{1, "Maria Manager"}, {2, "Sam Supervisor"}, {3, "Alex Bartender"}, {4, "Jo Server"}});
    s.WriteTab(7, 6,
               {MakeLine({.op = 6, .time = "0040", .table = 7}),
                MakeLine({.op = 6, .time = "0041", .table = 7})});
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
  EXPECT_EQ(TextOf(dom, "headline-drawer"), "183.19");
  EXPECT_EQ(TableRows(dom, "drawer"), (Rows{{"Opening cash", "1", "150.00"},
                                            {"+ Checks, each as the guest was asked", "6", "58.19"},
                                            {"\u2212 Cash outs", "1", "20.00"},
                                            {"+ Overrings (kept negative)", "1", "-5.00"}}));
  EXPECT_EQ(TableRows(dom, "drawer", "tfoot"), (Rows{{"= Drawer should hold", "", "183.19"}}));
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
  EXPECT_EQ(TableRows(dom, "operators"), (Rows{{"3", "Alex Bartender", "4", "5", "18.55", ""},
                                               {"4", "Jo Server", "4", "5", "39.64", ""}}));
  EXPECT_EQ(TableRows(dom, "open-tabs"),
            (Rows{{"7", "6", "(not in PASSWORD.DAT)", "2", "2", "7.42"}}));
  EXPECT_EQ(TableRows(dom, "open-tabs", "tfoot"), (Rows{{"1 tab", "", "", "2", "2", "7.42"}}));
  EXPECT_EQ(TableRows(dom, "classes"), (Rows{{"B", "", "4", "5", "18.55"},
                                             {"D", "", "1", "1", "5.30"},
                                             {"F", "", "2", "3", "31.80"},
                                             {"M", "", "1", "1", "2.54"}}));
  EXPECT_EQ(TableRows(dom, "tapes"), (Rows{{"a122326.TAP", "12-23-26", "6", "8", "10", "58.19"}}));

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

// Where the page shows each row of the CSV: the table, the columns of the key (-1: a total,
// found by its label), lines, quantity and amount (-1: not shown).
struct Place {
  const char* section;
  const char* key;  // for a total; "" for every row of the section
  const char* table;
  const char* label;  // a total's row on the page
  int key_column, lines, quantity, amount;
  const char* part = "tbody";
};

const Place kPlaces[] = {
    {"total", "sales", "totals", "Sales", -1, 1, 2, 3},
    {"total", "tax", "totals", "Tax of the sales", -1, -1, -1, 3},
    {"total", "opening", "drawer", "Opening cash", -1, 1, -1, 2},
    {"total", "cash_out", "drawer", "\u2212 Cash outs", -1, 1, -1, 2},
    {"total", "overring", "drawer", "+ Overrings (kept negative)", -1, 1, -1, 2},
    {"total", "cancelled", "totals", "Cancelled lines, not in the sales", -1, 1, 2, 3},
    {"total", "drawer", "drawer", "= Drawer should hold", -1, -1, -1, 2, "tfoot"},
    {"total", "checks", "drawer", "+ Checks, each as the guest was asked", -1, 1, -1, 2},
    {"total", "rounding", "totals", "Rounding (checks less sales)", -1, -1, -1, 3},
    {"open_tab", "", "open-tabs", "", 0, 3, 4, 5},
    {"operator", "", "operators", "", 0, 2, 3, 4},
    {"class", "", "classes", "", 0, 2, 3, 4},
    {"product", "", "products", "", 0, 1, 2, 3},
    {"hour", "", "hours", "", 0, 1, 2, 3},
    {"tape", "", "tapes", "", 0, 3, 4, 5},
};

const Place* PlaceOf(const std::vector<std::string>& row) {
  for (const Place& p : kPlaces) {
    if (row[0] == p.section && (*p.key == '\0' || row[1] == p.key)) return &p;
  }
  return nullptr;
}

// The page in a browser without a network still shows every figure the CSV gives, to the
// cent, and nothing in it could fetch anything: its Content-Security-Policy allows nothing
// but its own style, the browser refused nothing, and no element points outside the page.
TEST_F(HtmlDayTest, EveryFigureOfTheCsvIsOnThePageWhichFetchesNothing) {
  ASSERT_FALSE(browser.path().empty()) << "no chromium: scripts/install-deps.sh installs it";
  SCOPED_TRACE(browser.isolated() ? "in a network namespace without a network"
                                  : "host names resolving to nothing");
  const testing::RunResult csv = site.Run({"--csv", "tapes/a122326.TAP"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto csv_rows = ReadCsv(csv.out);
  ASSERT_TRUE(csv_rows.has_value());
  BrowserResult run;
  const Dom dom = DumpedPage(browser, WritePage(), &run);

  std::map<std::string, size_t> rows_of_table;
  for (size_t i = 1; i < csv_rows->size(); ++i) {
    const std::vector<std::string>& row = (*csv_rows)[i];
    SCOPED_TRACE(row[0] + "," + row[1]);
    const Place* place = PlaceOf(row);
    if (place == nullptr) {
      ADD_FAILURE() << "a figure the page does not show";
      continue;
    }
    if (place->key_column >= 0) ++rows_of_table[place->table];
    std::string key = row[1];
    if (place->section == std::string("hour") && key == "none") key = "no time";
    int found = 0;
    for (const std::vector<std::string>& cells : TableRows(dom, place->table, place->part)) {
      const std::string& first = cells[static_cast<size_t>(std::max(place->key_column, 0))];
      if (first != (place->key_column >= 0 ? key : std::string(place->label))) continue;
      ++found;
      if (place->lines >= 0) {
        EXPECT_EQ(cells[static_cast<size_t>(place->lines)], row[2]);
      }
      if (place->quantity >= 0) {
        EXPECT_EQ(cells[static_cast<size_t>(place->quantity)], row[3]);
      }
      EXPECT_EQ(cells[static_cast<size_t>(place->amount)], row[4]);
    }
    EXPECT_EQ(found, 1);
  }
  for (const auto& [table, count] : rows_of_table) {
    EXPECT_EQ(TableRows(dom, table).size(), count) << table << ": rows the CSV has not";
  }
  EXPECT_EQ(TextOf(dom, "headline-sales"), "58.19");
  EXPECT_EQ(TextOf(dom, "headline-drawer"), "183.19");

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

// tidy finds no error and no warning in the page of an empty day, nor in that of a day.
TEST_F(HtmlDayTest, TidyFindsNothingWrongInThePages) {
  const std::string tidy = testing::FindOnPath("tidy");
  ASSERT_FALSE(tidy.empty()) << "no tidy: scripts/install-deps.sh installs it";
  ReportSite empty;
  empty.WriteTape("a122426.TAP", {Opening(" 100", "0900"), Unused(), Unused()});
  struct Case {
    const char* name;
    const ReportSite& site;
    std::vector<std::string> tapes;
  } cases[] = {{"an empty day", empty, {"tapes"}},
               {"a day of one site", site, {"tapes/a122326.TAP"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--html", "day.html"};
    args.insert(args.end(), c.tapes.begin(), c.tapes.end());
    const testing::RunResult r = c.site.Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const testing::RunResult checked =
        testing::RunProgram(tidy, {"-errors", "-q", "day.html"}, c.site.dir());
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
