// velpreport on a terminal, as a person pages through it: a summary page and the pages of
// each section (the journal's tenders and exceptions, the products over two), the hour chart's
// bars, the keys on row 25, Esc.
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/pty_harness.h"
#include "tests/report_site.h"

namespace velp::report_test {
namespace {

// Full blocks in `row`, each a bar cell of the hour chart.
int Blocks(const std::string& row) {
  int n = 0;
  // The block takes three bytes in UTF-8 and the search goes on from at + 1, inside the block just
  // found. The two bytes left of it cannot begin another match, so each cell counts once.
  for (size_t at = row.find("\u2588"); at != std::string::npos; at = row.find("\u2588", at + 1)) {
    ++n;
  }
  return n;
}

TEST(ReportScreenTest, PagesThroughTheSectionsUntilEsc) {
  ReportSite site;
  // Products 01-25, product n for n.00 at 17, 18 or 19 o'clock: 108.00, 117.00 and 100.00.
  std::vector<CheckLineRecord> tape{Opening(" 150")};
  // The remainder n % 3 picks the hour: product 25 leaves 1 and is sold at 18:00, along with 1, 4,
  // 7 and so on up to 22, which makes that hour's 117.00. The bars checked on page 11 depend on
  // this spread.
  for (int n = 1; n <= 25; ++n) {
    char name[16], time[8];
    std::snprintf(name, sizeof name, "Product %02d", n);
    std::snprintf(time, sizeof time, "%02d00", 17 + n % 3);
    tape.push_back(MakeTapeLine({.tax = " 0",
                                 .amount = " " + std::to_string(n),
                                 .description = name,
                                 .time = time,
                                 .check = n}));
  }
  tape.push_back(Unused());
  site.WriteTape("a122326.TAP", tape);
  // The count 26 is the opening and the 25 products. The unused record written after them is the
  // 27th and lies past the count.
  site.WriteStatus("a122326.TAP", 26);
  site.WriteOperators({{3, "Alex Bartender"}});
  // Checks 1 to 20 (210.00) were cash sales, 21 to 25 (115.00) paid by card, each with a tip
  // of 1.00; the drawer opened once without a sale.
  using K = JournalKind;
  std::vector<std::vector<JournalEntry>> journal{
      {JournalEntry(K::kTapeOpened).Amount(15000).Text("a122326.TAP")}};
  // The journal holds cents where the tape holds dollars: check 7 is " 7" on the tape and 700
  // here. Both sides must stay equal, or the tenders page no longer adds up to the 325.00 of the
  // summary.
  for (int n = 1; n <= 25; ++n) {
    journal.push_back({n <= 20 ? JournalEntry(K::kCashSaleTender).Text("CASH")
                               : JournalEntry(K::kTabPayment).Tip(100).Text("VISA")});
    journal.back()[0].Operator(3).Check(n).Amount(n * 100);
  }
  journal.push_back({JournalEntry(K::kDrawerKick).Operator(3).Reason(DrawerReason::kNoSale)});
  site.WriteJournal("a122326.TAP", journal);
  // Kept from before the program starts, to show at the end that paging through the report leaves
  // the tape's bytes alone.
  const std::string before = testing::ReadFileBytes(site.Path("tapes/a122326.TAP"));

  PtySession s({std::string(VELP_BIN_DIR) + "/velpreport", "tapes/a122326.TAP"}, site.dir());
  ASSERT_TRUE(s.started()) << s.error();
  // The wait comes first because the program draws in its own time; the exact comparisons after it
  // read the screen as it stands at that moment.
  ASSERT_TRUE(s.WaitForRowText(1, "Page 1 of 12")) << s.ScreenText();
  EXPECT_EQ(s.Text(1, 1, 37), "Sales report: a122326.TAP (12-23-26) ");
  EXPECT_EQ(s.Text(3, 1, 8), "Summary ");
  ASSERT_TRUE(s.WaitForRowText(25, "Esc ends"));
  EXPECT_EQ(s.Text(25, 1, 64), "PgDn next page  PgUp page before  Home first  End last  Esc ends");
  // Row 5 is the summary's sales line: 1 + 2 + ... + 25 = 325.00.
  EXPECT_NE(s.Row(5).find("325.00"), std::string::npos) << s.ScreenText();

  // The steps form one walk, so each starts from the page the step before it reached. Eleven
  // sections make twelve pages because the products take two. PgDn on page 12 and PgUp on page 1
  // must stay where they are.
  struct Step {
    const char* key;
    const char* page;
    const char* title;
  } steps[] = {
      {"PgDn", "Page 2 of 12", "Tenders"},
      {"PgDn", "Page 3 of 12", "Tips by operator"},
      {"PgDn", "Page 4 of 12", "Checks left unfinished, in neither drawer figure"},
      {"PgDn", "Page 5 of 12", "Exceptions"},
      {"PgDn", "Page 6 of 12", "Exceptions by operator"},
      {"PgDn", "Page 7 of 12", "Sales by operator"},
      {"PgDn", "Page 8 of 12", "Sales by class"},
      {"PgDn", "Page 9 of 12", "Sales by product, best first"},
      {"PgDn", "Page 10 of 12", "Sales by product, best first (continued)"},
      {"PgDn", "Page 11 of 12", "Sales by hour"},
      {"End", "Page 12 of 12", "Sales by tape"},
      {"PgDn", "Page 12 of 12", "Sales by tape"},
      {"PgUp", "Page 11 of 12", "Sales by hour"},
      {"Home", "Page 1 of 12", "Summary"},
      {"PgUp", "Page 1 of 12", "Summary"},
      {"x", "Page 1 of 12", "Summary"},
      {"End", "Page 12 of 12", "Sales by tape"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.key) + " to " + step.page);
    const std::string key = step.key;
    if (key == "PgDn") s.SendPageDown();
    if (key == "PgUp") s.SendPageUp();
    if (key == "Home") s.SendHome();
    if (key == "End") s.SendEnd();
    if (key == "x") s.SendText("x");
    // A key that must not move is followed by one that must, whose page then tells.
    ASSERT_TRUE(s.WaitForRowText(1, step.page)) << s.ScreenText();
    ASSERT_TRUE(s.WaitForRowText(3, std::string(step.title) + " ")) << s.ScreenText();
    EXPECT_EQ(s.Text(3, 1, 1), std::string(step.title).substr(0, 1));
    const std::string page = step.page;
    if (page == "Page 2 of 12") {
      EXPECT_TRUE(s.WaitForRowText(5, "CASH ")) << s.ScreenText();
      EXPECT_NE(s.Row(5).find("   20 "), std::string::npos) << s.ScreenText();
      EXPECT_NE(s.Row(5).find(" 210.00"), std::string::npos) << s.ScreenText();
      EXPECT_TRUE(s.WaitForRowText(6, "VISA ")) << s.ScreenText();
      EXPECT_NE(s.Row(6).find(" 115.00"), std::string::npos) << s.ScreenText();
    } else if (page == "Page 3 of 12") {
      // Five card payments with a tip of 1.00 each give operator 3 the 5.00 looked for below.
      EXPECT_TRUE(s.WaitForRowText(5, "   3  Alex Bartender ")) << s.ScreenText();
      EXPECT_NE(s.Row(5).find(" 5.00"), std::string::npos) << s.ScreenText();
    } else if (page == "Page 5 of 12") {
      EXPECT_TRUE(s.WaitForRowText(5, "no_sale ")) << s.ScreenText();
      EXPECT_EQ(s.Row(6), std::string(80, ' ')) << "only the kinds that happened";
    } else if (page == "Page 6 of 12") {
      EXPECT_TRUE(s.WaitForRowText(5, "   3  Alex Bartender")) << s.ScreenText();
      EXPECT_TRUE(s.WaitForRowText(6, "      no_sale ")) << s.ScreenText();
    } else if (page == "Page 9 of 12") {
      EXPECT_TRUE(s.WaitForRowText(5, "Product 25 ")) << s.ScreenText();
    } else if (page == "Page 10 of 12") {
      // Page 9 lists products 25 down to 07, nineteen of them, in rows 5 to 23. The six left over
      // fill rows 5 to 10 here, and row 11 must be blank.
      EXPECT_TRUE(s.WaitForRowText(5, "Product 06 ")) << s.ScreenText();
      EXPECT_TRUE(s.WaitForRowText(10, "Product 01 ")) << s.ScreenText();
      EXPECT_EQ(s.Row(11), std::string(80, ' '));
    } else if (page == "Page 11 of 12") {
      // The last of the three hours is awaited before any bar is counted. Bars scale to the
      // busiest hour, which gets 40 cells: 108 / 117 * 40 = 36.9 gives 37, and 100 / 117 * 40 =
      // 34.2 gives 34.
      EXPECT_TRUE(s.WaitForRowText(7, "100.00")) << s.ScreenText();
      EXPECT_EQ(s.Text(5, 1, 2), "17");
      EXPECT_EQ(Blocks(s.Row(5)), 37);
      EXPECT_EQ(Blocks(s.Row(6)), 40) << "18 o'clock is the busiest";
      EXPECT_EQ(Blocks(s.Row(7)), 34);
      EXPECT_NE(s.Row(6).find("117.00"), std::string::npos);
    }
  }
  EXPECT_FALSE(s.exited()) << "only Esc ends";
  s.SendEsc();
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(s.Stderr(), "");
  EXPECT_EQ(testing::ReadFileBytes(site.Path("tapes/a122326.TAP")), before);
}

}  // namespace
}  // namespace velp::report_test

#endif  // VELP_HAVE_VTERM
