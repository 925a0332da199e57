// The owner's journal as the station writes it: each event of the main screen, the utility
// menu, the tab screen and the PAYMENT window typed on a station whose tape has a journal,
// and the records it appended read back (kind, operator, check, table, figures, text), every
// one stamped with the Station Name and the station's clock. A tape without a journal gets
// none, a torn last record is moved aside and said once on row 25, a journal of an unknown
// version is said once and selling goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pos/day/z_out.h"
#include "shared/base/sha256.h"
#include "shared/base/text.h"
#include "shared/records/journal.h"
#include "shared/records/journal_check.h"
#include "shared/records/journal_record.h"
#include "shared/records/status_file.h"
#include "shared/records/tape.h"
#include "tests/journal_invariant.h"
#include "tests/pos_tabs_fixture.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

namespace fs = std::filesystem;
using J = JournalRecord;

constexpr char kJournal[] = "tapes/a122326.JNL";

std::string Money(int64_t cents) {
  const int64_t whole = cents < 0 ? -cents : cents;
  std::string digits = std::to_string(whole % 100);
  if (digits.size() < 2) digits = "0" + digits;
  return (cents < 0 ? "-" : "") + std::to_string(whole / 100) + "." + digits;
}

// A record as the rows below expect it: its kind, operator, check and table, then each figure
// its kind uses with that figure's label, the drawer's reason and the text.
std::string Describe(const J& r) {
  const JournalKindRow* row = FindJournalKind(static_cast<uint16_t>(r.Unsigned(J::kKind)));
  if (row == nullptr) return "unknown kind";
  std::string out = std::string(row->name) + " op" + std::to_string(r.Unsigned(J::kOperator)) +
                    " check" + std::to_string(r.Signed(J::kCheck)) + " table" +
                    std::to_string(r.Signed(J::kTable));
  auto add = [&](std::string_view label, const std::string& value) {
    if (!label.empty()) out += " " + std::string(label) + " " + value;
  };
  add(row->amount, Money(r.Signed(J::kAmount)));
  add(row->tendered, Money(r.Signed(J::kTendered)));
  add(row->tip, Money(r.Signed(J::kTip)));
  add(row->change, Money(r.Signed(J::kChange)));
  add(row->quantity, std::to_string(r.Signed(J::kQuantity)));
  add(row->new_quantity, std::to_string(r.Signed(J::kNewQuantity)));
  if (row->kind == JournalKind::kDrawerKick) {
    add("reason", std::string(DrawerReasonName(static_cast<uint16_t>(r.Unsigned(J::kDetail)))));
  }
  add(row->text, "'" + Trim(r.Text(J::kText)) + "'");
  return out;
}

class PosJournalTest : public PosTabScreenFixture {
 protected:
  PosJournalTest() { MakeTapeJournal(site, "a122326.TAP"); }

  JournalContents Journal() { return ReadJournal(site.Path(kJournal)); }

  // The day's tape without lines, its journal holding only its opening, the drawer's spool
  // empty, and a new station on them.
  void NewDay() {
    Begin(site.setup());  // the station before lets its tape go
    InitialiseTape(site.Path("tapes/a122326.TAP"));
    testing::WriteRecords<StatusRecord>(site.Path("stat.dat"), {NewTapeStatus("a122326.TAP")});
    fs::remove(site.Path(kJournal));
    MakeTapeJournal(site, "a122326.TAP");
    testing::WriteFileBytes(site.Path(TestSite::kDrawerSpool), "");
  }

  // The records after the first `skip` (the tape's opening), described.
  std::vector<std::string> Records(size_t skip = 1) {
    std::vector<std::string> out;
    const JournalContents j = Journal();
    for (size_t i = skip; i < j.records.size(); ++i) out.push_back(Describe(j.records[i]));
    return out;
  }

  // Each record stamped as this station's at its clock, and the whole journal as its check
  // finds it.
  void ExpectStampedAndWhole() {
    const JournalContents j = Journal();
    for (size_t i = 1; i < j.records.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Trim(j.records[i].Text(J::kStation)), "BAR1");
      EXPECT_EQ(j.records[i].Text(J::kTime), "20261224140509");
    }
    EXPECT_EQ(CheckJournal(j).message, "");
  }
};

// Every event of the main screen and the utility menu, each from a station just signed on.
TEST_F(PosJournalTest, EachEventOfTheMainScreenIsJournaledWithItsFigures) {
  const std::string sign_on = "sign_on op3 check1 table0";
  struct Row {
    const char* name;
    std::vector<std::string> keys;
    std::vector<std::string> records;  // after the sign-on
  } rows[] = {
      {"a cash sale, 20 handed over",
       Join({Type("ab"), {kEnterKey}, Type("20"), {kEnterKey, kEscKey}}),
       {"cash_sale op3 check1 table0 due 4.77 tender 'CASH'",
        "drawer op3 check1 table0 reason sale",
        "cash_change op3 check1 table0 due 4.77 given 20.00 change 15.23"}},
      {"a cash sale left at its tender window",
       Join({Type("a"), {kEnterKey, kEscKey}}),
       {"cash_sale op3 check1 table0 due 1.59 tender 'CASH'",
        "drawer op3 check1 table0 reason sale"}},
      {"Enter on an empty entry", {kEnterKey}, {"drawer op3 check1 table0 reason no_sale"}},
      {"a void of two lines, one cancelled before",
       Join({Type("abc"), {F(8), kEscKey}}),
       {"cancel op3 check1 table0 amount 2.28 qty 1 item 'Chips'",
        "void op3 check1 table0 sum 4.77 lines 2",
        "void_line op3 check1 table0 amount 1.59 qty 1 item 'Pint'",
        "void_line op3 check1 table0 amount 3.18 qty 1 item 'Beer'"}},
      {"a void at a table",
       Join({SelectTable(1), Type("ab"), {kEscKey}}),
       {"void op3 check0 table1 sum 4.77 lines 2",
        "void_line op3 check0 table1 amount 1.59 qty 1 item 'Pint'",
        "void_line op3 check0 table1 amount 3.18 qty 1 item 'Beer'"}},
      {"F8 twice on one line",
       Join({Type("a"), {F(8), F(8)}}),
       {"cancel op3 check1 table0 amount 1.59 qty 1 item 'Pint'"}},
      {"a quantity change",
       Join({Type("a"), {ShiftF(4)}, Type("3"), {kEnterKey}, Type("4.5"), {kEnterKey}}),
       {"quantity_change op3 check1 table0 amount 1.59 new_amount 4.50 qty 1 new_qty 3 "
        "item 'Pint'"}},
      {"a special price and a coupon",
       Join({{F(7)}, Type("12.5"), {kEnterKey, ShiftF(7)}, Type("2"), {kEnterKey}}),
       {"special op3 check1 table0 price 12.50 special 12.50 qty 1 item 'Special Price'",
        "coupon op3 check1 table0 amount -2.00 item 'Coupon/Comp/Promo'"}},
      {"the price level changed, then chosen again",
       Join({{F(9)}, Type("62"), {F(9)}, Type("62")}),
       {"price_level op3 check1 table0 level 1 new_level 2"}},
      {"a cash out",
       Join({{F(9)}, Type("320"), {kEnterKey}, Type("float"), {kEnterKey}, Type("y")}),
       {"cash_out op3 check1 table0 amount 20.00 reason 'float'",
        "drawer op3 check1 table0 reason cash_out"}},
      {"an overring",
       Join({{F(9)}, Type("912.5"), {kEnterKey}, Type("rang twice"), {kEnterKey}, Type("y")}),
       {"overring op3 check1 table0 amount -12.50 reason 'rang twice'",
        "drawer op3 check1 table0 reason overring"}},
      {"a sign-off", Join({{ShiftF(5)}, Type("3"), {kEnterKey}}), {"sign_off op3 check1 table0"}},
      {"the drawer lock", {ShiftF(9), kEscKey}, {"drawer_lock op3 check1 table0"}},
      {"the Z-out", Join({Type("a"), {ShiftF(10), "x"}}), {"z_out op3 check1 table0 total 1.59"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NewDay();
    Ring(row.keys);
    std::vector<std::string> expected = {sign_on};
    expected.insert(expected.end(), row.records.begin(), row.records.end());
    EXPECT_EQ(Records(), expected);
    ExpectStampedAndWhole();
  }
}

// The tab screen's events: a payment with what its window took, an empty tab paid, a line
// voided. The payment's records come with the payment itself, from its redo record.
TEST_F(PosJournalTest, EachEventOfTheTabScreenIsJournaledWithItsFigures) {
  const std::vector<CheckLineRecord> lines = {
      MakeTabLine({.description = "Pint", .quantity = 2, .price = 3, .tax = .18f, .amount = 3.18f}),
      MakeTabLine({.description = "Beer", .line_class = "Z", .price = 3, .amount = 3}),
      MakeTabLine({.description = "Burger",
                   .line_class = "f",
                   .price = 8.8f,
                   .tax = .52f,
                   .amount = 9.32f})};
  struct Row {
    const char* name;
    std::vector<CheckLineRecord> tab;
    std::vector<std::string> keys;
    std::vector<std::string> records;  // after the sign-on
  } rows[] = {
      {"a payment by card with a tip and the amount handed over",
       lines,
       Join({{kEnterKey}, Type("bt2"), {kEnterKey}, Type("m50"), {kEnterKey, kEnterKey, kEscKey}}),
       {"tab_payment op3 check1 table2 due 12.50 paid 50.00 tip 2.00 change 37.50 tender 'VISA'",
        "drawer op3 check1 table2 reason payment"}},
      {"a payment at once, the tender as the window starts",
       lines,
       {kEnterKey, kEnterKey, kEscKey},
       {"tab_payment op3 check1 table2 due 12.50 paid 0.00 tip 0.00 change 0.00 tender 'CASH'",
        "drawer op3 check1 table2 reason payment"}},
      {"a quick tender after another tender",
       lines,
       Join({{kEnterKey}, Type("ca"), {F(3), kEnterKey, kEscKey}}),
       {"tab_payment op3 check1 table2 due 12.50 paid 20.00 tip 0.00 change 7.50 tender 'CASH'",
        "drawer op3 check1 table2 reason payment"}},
      {"an empty tab paid",
       {},
       {kEnterKey, kEnterKey, kEscKey},
       {"drawer op3 check0 table2 reason payment"}},
      {"two lines voided, the cursor going on past the one voided before",
       lines,
       {F(8), F(8)},
       {"tab_void op3 check0 table2 amount 3.18 qty 2 item 'Pint'",
        "tab_void op3 check0 table2 amount 9.32 qty 1 item 'Burger'"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NewDay();
    ShowTab(row.tab, 'P');
    TabKeys(row.keys);
    std::vector<std::string> expected = {"sign_on op3 check1 table0"};
    expected.insert(expected.end(), row.records.begin(), row.records.end());
    EXPECT_EQ(Records(), expected);
    ExpectStampedAndWhole();
  }
}

// A waiting-staff station never opens its drawer: its sale (a special price, as it rings no
// product without a table) and its overring are journaled without a drawer record.
TEST_F(PosJournalTest, AStationWithoutADrawerJournalsNoDrawerOpening) {
  SetupBlock setup = site.setup();
  setup.waitress_mode = "Y";
  NewDay();
  Begin(setup);
  Ring(Join({{F(7)},
             Type("5"),
             {kEnterKey, kEnterKey, kEscKey, F(9)},
             Type("92"),
             {kEnterKey},
             Type("x"),
             {kEnterKey},
             Type("y")}));
  EXPECT_EQ(Records(), (std::vector<std::string>{
                           "sign_on op3 check1 table0",
                           "special op3 check1 table0 price 5.00 special 5.00 qty 1 item "
                           "'Special Price'",
                           "cash_sale op3 check1 table0 due 5.00 tender 'CASH'",
                           "overring op3 check2 table0 amount -2.00 reason 'x'",
                       }));
  EXPECT_EQ(site.ReadFile(TestSite::kDrawerSpool), "");
}

// The Z-out's printout ends with what the drawer should hold in cash (the opening cash, the
// cash tenders of the journal, the tape's cash outs and overrings) and the journal's last record
// with its chain value, which is the Z-out's own record.
TEST_F(PosJournalTest, TheZOutPrintsTheDrawersCashAndAnchorsTheJournal) {
  NewDay();
  auto line = [](const char* cls, const char* description, float amount) {
    CheckLineRecord r = CheckLineRecord::Initial();
    r.SetText(CheckLineRecord::kLineClass, cls);
    r.SetText(CheckLineRecord::kDescription, description);
    r.SetDecimal(CheckLineRecord::kAmount, amount);
    return r;
  };
  CheckLineRecord opening = line("P", "Open Tape", 50);
  opening.SetText(CheckLineRecord::kLineCode, "98");
  std::vector<CheckLineRecord> tape = {opening, line("b", "Pint", 12.34f),
                                       line("C", "Cash Out Drawer", 20), line("O", "Overring", -5),
                                       line("Z", "Cash Out Drawer", 7)};
  std::vector<CheckLineRecord> all = tape;
  all.resize(kTapeRecords, CheckLineRecord::Initial());
  testing::WriteRecords(site.Path("tapes/a122326.TAP"), all);
  StatusRecord status = NewTapeStatus("a122326.TAP");
  status.SetInt(StatusRecord::kRecordCount, 5);
  testing::WriteRecords<StatusRecord>(site.Path("stat.dat"), {status});
  const LocalTime when{.year = 2026, .month = 12, .day = 24};
  Journal::Open(site.Path("tapes/a122326.TAP"))
      ->Append(JournalStep({JournalEntry(JournalKind::kCashSaleTender).Amount(1234).Text("CASH"),
                            JournalEntry(JournalKind::kTabPayment).Amount(1000).Text(" cash"),
                            JournalEntry(JournalKind::kTabPayment).Amount(9900).Text(" VISA")},
                           "BAR1", when));
  Ring({ShiftF(10), "p"});
  const JournalContents j = Journal();
  ASSERT_EQ(j.records.size(), 6u);
  EXPECT_EQ(Describe(j.records.back()), "z_out op3 check1 table0 total 27.34");
  const std::string printout = site.ReadFile("CHECK.SPL");
  const std::string chain = HexText(StoredChain(j.records.back().bytes)).substr(0, 16);
  EXPECT_NE(printout.find("Tape     -   A122326.TAP\r\nDrawer   -         47.34\r\n"
                          "Journal  -      6:" +
                          chain + "\r\n \r\n"),
            std::string::npos)
      << printout;
  // A journal of a format this station does not read gives no figures: the lines say "none".
  JournalContents other = Journal();
  other.header->SetUnsigned(JournalHeader::kVersion, 7);
  EXPECT_FALSE(pos::ZOutJournalOf(st(), 5, other).has_value());
  EXPECT_NE(pos::ZOutPrintout("BAR1", {}, 3, 0, "a122326.TAP", std::nullopt)
                .find("Drawer   -      none\r\nJournal  -      none\r\n \r\n"),
            std::string::npos);
}

// An older tape without a journal sells as before, and no journal is made for it.
TEST_F(PosJournalTest, ATapeWithoutAJournalSellsAndGetsNone) {
  NewDay();
  fs::remove(site.Path(kJournal));
  Ring(Join({Type("a"), {kEnterKey}, Type("20"), {kEnterKey, kEscKey, kEnterKey}}));
  EXPECT_FALSE(fs::exists(site.Path(kJournal)));
  EXPECT_EQ(site.ReadFile(TestSite::kDrawerSpool), "\x07\x07\r\n\x07\x07\r\n");
  EXPECT_EQ(TapeCount(), 2);
}

// A journal whose end is torn (a power cut in the middle of a write) or that this station
// cannot write never stops the selling: the torn bytes go to the .torn file beside it before
// the next record, a journal of another version is left as it is, and row 25 says either
// once.
TEST_F(PosJournalTest, AJournalTornOrOfAnotherVersionIsSaidOnceAndSellingGoesOn) {
  const std::string torn(100, '\x5a');
  struct Row {
    const char* name;
    std::function<void(std::string&)> damage;
    std::string said;
  } rows[] = {
      {"a torn last record", [&](std::string& j) { j += torn; },
       "Journal a122326.JNL: a torn record moved to a122326.JNL.torn"},
      {"a journal of version 7", [](std::string& j) { j[8] = 7; },
       "Journal a122326.JNL not written: not a journal this station writes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NewDay();
    fs::remove(site.Path(std::string(kJournal) + ".torn"));
    std::string journal = site.ReadFile(kJournal);
    row.damage(journal);
    testing::WriteFileBytes(site.Path(kJournal), journal);
    Ring({kEnterKey});  // a drawer opened for no sale
    EXPECT_EQ(site.ReadFile(TestSite::kDrawerSpool), "\x07\x07\r\n");
    EXPECT_EQ(Text(25, 3, static_cast<int>(row.said.size())), row.said);
    pos::MainScreenRedraw(st());
    More({kEnterKey});  // another drawer opening, on a screen drawn again
    EXPECT_EQ(Text(25, 1, 80), std::string(80, ' ')) << "said once";
    if (row.said.find("torn") != std::string::npos) {
      EXPECT_EQ(site.ReadFile(std::string(kJournal) + ".torn"), torn);
      EXPECT_EQ(Records(), (std::vector<std::string>{"sign_on op3 check1 table0",
                                                     "drawer op3 check1 table0 reason no_sale",
                                                     "drawer op3 check1 table0 reason no_sale"}));
      EXPECT_EQ(CheckJournal(Journal()).message, "");
    } else {
      EXPECT_EQ(site.ReadFile(kJournal), journal) << "left as it was";
    }
  }
}

}  // namespace
}  // namespace velp::pos_test
