// Enter with a table selected: the kitchen ticket and the order printer lines, compared byte for
// byte with the spools, the sent markers and the table's status; a printer that does not take
// its job, and a send that was stopped, printed again under the repeat heading.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pos/core/handlers.h"
#include "shared/records/checkline_record.h"
#include "shared/records/tab_file.h"
#include "shared/records/ticket_redo.h"
#include "tests/pos_tabs_fixture.h"
#include "tests/support/loopback_printer.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

using R = CheckLineRecord;

const std::string kHeader = std::string(" \r\nBAR1\r\n12-24-2026\r\n14:05:09\r\nTABLE     1\r\n") +
                            "Operator  3\r\nALICE" + std::string(25, ' ') + "\r\n \r\n";

std::string Food(const std::string& quantity, const std::string& name) {
  return quantity + testing::RecordBytes(MakeTabLine({.description = name})).substr(60, 20) +
         "\r\n\x1b"
         "5";
}
std::string Blank(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "\r\n";
  return out;
}

// What goes before a job printed again: sent at the fixture's 14:05:09, for table 1.
const std::string kRepeatHeading =
    "\x1b"
    "4REPRINT\r\nTABLE     1\r\nSENT 12-24-2026 14:05:09\r\n\x1b"
    "5";
constexpr char kStatusRequest[] = "\x10\x04\x02";

class PosTabsSendTest : public PosTabsFixture {
 protected:
  // Table 1: Fries and Soup, neither sent; `fries_sent` marks the Fries.
  void WriteFriesAndSoup(bool fries_sent = false) {
    CheckLineRecord fries = MakeTabLine({.description = "Fries", .line_class = "f"});
    if (fries_sent) fries.SetText(R::kSent, "P");
    WriteTab(1, {fries, MakeTabLine({.description = "Soup", .line_class = "F"})});
  }
  // Their kitchen ticket as the send prints it.
  static std::string FriesAndSoup() {
    return kHeader + Food(" 1 ", "Fries") + Food(" 1 ", "Soup") + Blank(6) + Blank(10);
  }
  bool Sent(long r) { return TabRecord(1, r).Text(R::kSent)[0] == 'P'; }
  bool SendStopped() { return std::filesystem::exists(TabPath(1) + ".tkt"); }
  // Whether row 25 showed the kitchen printer's warning with error `number`.
  bool WarnedOfTheKitchenPrinter(int number) {
    const std::string warning =
        "   " + std::to_string(number) + "  " + std::string(pos::kCheckKitchenPrinter);
    for (const std::string& row : backend().presented_prompt_lines()) {
      if (row.substr(2, warning.size()) == warning) return true;
    }
    return false;
  }
};

TEST_F(PosTabsSendTest, FoodLinesPrintOnOneKitchenTicketOnce) {
  // Chips, Ketchup (a condiment under it), a Pint, two Chips; Enter sends.
  Ring(Join({SelectTable(1), {"c", "h", "a", "2", "c", kEnterKey}}));
  const std::string ticket = kHeader + Food(" 1 ", "Chips") +
                             Food(
                                 "   \x1b"
                                 "4",
                                 "Ketchup") +
                             Food(" 2 ", "Chips") + Blank(5) + Blank(10);
  EXPECT_EQ(Spool("KITCHEN.SPL"), ticket);
  EXPECT_EQ(Spool("ORDER.SPL"), "") << "waitress mode N prints no other line";
  EXPECT_EQ(TabRecord(1, 2).Text(R::kSent), "P     ");
  EXPECT_EQ(TabRecord(1, 3).Text(R::kSent), "P     ");
  EXPECT_EQ(TabRecord(1, 4).Text(R::kSent), "      ") << "the Pint stays unsent";
  EXPECT_EQ(TabRecord(1, 5).Text(R::kSent), "P     ");
  EXPECT_EQ(Status(1), 'a');
  EXPECT_EQ(st().entry.table(), 0);
  EXPECT_EQ(Text(2, 7, 26), std::string(14, ' ') + "THE TEST BAR") << "the main screen redrawn";

  // A second send prints nothing; one more food line prints alone on a ticket of its own.
  More(Join({SelectTable(1), {kEnterKey}}));
  EXPECT_EQ(Spool("KITCHEN.SPL"), ticket);
  More(Join({SelectTable(1), {"c", kEnterKey}}));
  EXPECT_EQ(Spool("KITCHEN.SPL"), ticket + kHeader + Food(" 1 ", "Chips") + Blank(7) + Blank(10));
}

TEST_F(PosTabsSendTest, TheBlankLinesFillEightRowsThenTen) {
  struct Case {
    int food_lines;
    int blanks;
  };
  for (const Case& c : {Case{8, 10}, Case{9, 10}, Case{16, 10}, Case{1, 17}}) {
    SCOPED_TRACE(c.food_lines);
    testing::WriteFileBytes(site.Path("KITCHEN.SPL"), "");
    std::vector<CheckLineRecord> lines(
        c.food_lines, MakeTabLine({.description = "Soup", .line_class = "F", .quantity = 2}));
    WriteTab(1, lines);
    Begin(site.setup());
    Ring(Join({SelectTable(1), {kEnterKey}}));
    std::string expected = kHeader;
    for (int i = 0; i < c.food_lines; ++i) expected += Food(" 2 ", "Soup");
    EXPECT_EQ(Spool("KITCHEN.SPL"), expected + Blank(c.blanks));
  }
}

TEST_F(PosTabsSendTest, WaitressModePrintsOtherLinesOnTheOrderPrinter) {
  SetupBlock block = site.setup();
  block.waitress_mode = "Y";
  WriteTab(1, {MakeTabLine({.description = "Pint", .quantity = 2, .price = 3, .amount = 3.18f}),
               MakeTabLine({.description = "Water", .line_class = "m", .quantity = 0}),
               MakeTabLine({.description = "Chips", .line_class = "f", .amount = 2.28f})});
  Begin(block);
  Ring(Join({SelectTable(1), {kEnterKey}}));
  const std::string pint =
      testing::RecordBytes(MakeTabLine({.description = "Pint"})).substr(60, 20);
  const std::string water =
      testing::RecordBytes(MakeTabLine({.description = "Water"})).substr(60, 20);
  EXPECT_EQ(Spool("ORDER.SPL"), "14:05:09  2  " + pint +
                                    "  1 \r\n\x1b"
                                    "5" +
                                    "\x1b"
                                    "414:05:09  0  " +
                                    water +
                                    "  1 \r\n\x1b"
                                    "5");
  EXPECT_EQ(Spool("KITCHEN.SPL"), kHeader + Food(" 1 ", "Chips") + Blank(7) + Blank(10));
  for (long r = 2; r <= 4; ++r) EXPECT_EQ(TabRecord(1, r).Text(R::kSent), "P     ") << r;
}

TEST_F(PosTabsSendTest, ATabWithoutLinesFreesTheTable) {
  SetStatus(1, 'a');
  Ring(Join({SelectTable(1), {kEnterKey}}));
  EXPECT_EQ(Status(1), ' ');
  EXPECT_EQ(st().entry.table(), 0);
  EXPECT_EQ(Spool("KITCHEN.SPL"), "");
}

TEST_F(PosTabsSendTest, ADamagedTabIsReportedAndLeftAsItWas) {
  WriteTab(1, {MakeTabLine({.description = "Chips", .line_class = "f"})});
  std::string bytes = site.ReadFile("PROD/tab1.chk");
  bytes[8] = 40;  // next free record 40 in a tab of two records
  testing::WriteFileBytes(TabPath(1), bytes);
  Ring(Join({SelectTable(1), {kEnterKey}}));
  EXPECT_EQ(site.ReadFile("PROD/tab1.chk"), bytes);
  EXPECT_EQ(Status(1), ' ');
  EXPECT_EQ(Spool("KITCHEN.SPL"), "");
  EXPECT_NE(Shown(25, 1, 79).find("Damaged tab header in c:\\PROD\\tab1.chk"), std::string::npos)
      << Shown(25, 1, 79);
}

TEST_F(PosTabsSendTest, ATabHeldByAnotherStationIsWaitedFor) {
  // Another station has the tab open (the tab screen, payment or an append) until this one
  // has waited once; then the send goes on.
  WriteTab(1, {MakeTabLine({.description = "Chips", .line_class = "f"})});
  std::optional<RecordFile> other = OpenTabFile(TabPath(1));
  std::vector<std::string> rows;
  st().handlers.set_pause([&] {
    rows.push_back(backend().presented().RowText(25));
    other.reset();
  });
  Ring(Join({SelectTable(1), {kEnterKey}}));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].substr(2, 27), "Tab in use..... Please Wait");
  EXPECT_EQ(Spool("KITCHEN.SPL"), kHeader + Food(" 1 ", "Chips") + Blank(7) + Blank(10));
  EXPECT_EQ(TabRecord(1, 2).Text(R::kSent), "P     ");
}

TEST_F(PosTabsSendTest, ASendLeavesNoStoppedStepBehind) {
  WriteFriesAndSoup();
  Ring(Join({SelectTable(1), {kEnterKey}}));
  EXPECT_EQ(Spool("KITCHEN.SPL"), FriesAndSoup());
  EXPECT_TRUE(Sent(2) && Sent(3));
  EXPECT_FALSE(SendStopped());
}

// A kitchen printer that does not take the ticket is a printer fault: the warning with the
// error, a key, and the ticket again, now after the repeat heading; the lines stay unsent
// until a printer has taken it. The station ends with the warning up (a kill, a power cut):
// its next start prints the ticket again and marks the lines.
TEST_F(PosTabsSendTest, AKitchenPrinterThatDoesNotTakeTheTicketWarnsAndTheLinesStayUnsent) {
  using testing::PrinterBehaviour;
  struct Row {
    const char* name;
    PrinterBehaviour behaviour;
    const char* option;
    uint8_t status;
    int error;
  } rows[] = {
      {"resets at once", PrinterBehaviour::kResetsAtOnce, "", 0, kErrDeviceIo},
      {"resets after 40 bytes", PrinterBehaviour::kResetsAfter40, "", 0, kErrDeviceIo},
      {"never reads", PrinterBehaviour::kNeverReads, "", 0, kErrDeviceTimeout},
      {"no status answer", PrinterBehaviour::kPrints, "status", 0, kErrDeviceTimeout},
      {"paper out", PrinterBehaviour::kAnswers, "status", testing::kStatusPaperOut, kErrOutOfPaper},
      {"cover open", PrinterBehaviour::kAnswers, "status", testing::kStatusCoverOpen,
       kErrDeviceFault},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteFriesAndSoup();
    const bool status = *row.option != '\0';
    const std::string request = status ? kStatusRequest : "";
    testing::LoopbackPrinter printer(
        {row.behaviour, row.behaviour,
         status ? PrinterBehaviour::kAnswers : PrinterBehaviour::kPrints},
        row.status);
    MapDevice("LPT2", printer.Url(row.option));
    SetupBlock block = site.setup();
    block.kitchen_printer = "LPT2";
    Begin(block);
    Ring(Join({SelectTable(1), {kEnterKey, "x"}}));  // ends at the second warning
    EXPECT_TRUE(WarnedOfTheKitchenPrinter(row.error));
    EXPECT_FALSE(Sent(2) || Sent(3));
    EXPECT_TRUE(SendStopped());
    const std::vector<std::string> tries = printer.Received(2);
    ASSERT_EQ(tries.size(), 2u);
    EXPECT_TRUE((FriesAndSoup() + request).starts_with(tries[0])) << tries[0];
    EXPECT_TRUE((kRepeatHeading + FriesAndSoup() + request).starts_with(tries[1])) << tries[1];

    printer.set_status(testing::kStatusReady);
    Begin(block);
    RunStationWith({});
    EXPECT_EQ(printer.Received(3).at(2), kRepeatHeading + FriesAndSoup() + request);
    EXPECT_TRUE(Sent(2) && Sent(3));
    EXPECT_FALSE(SendStopped());
  }
}

TEST_F(PosTabsSendTest, OnceTheKitchenPrinterTakesTheRepeatTheLinesAreSent) {
  WriteFriesAndSoup();
  testing::LoopbackPrinter printer(
      {testing::PrinterBehaviour::kResetsAfter40, testing::PrinterBehaviour::kPrints});
  MapDevice("LPT2", printer.Url());
  SetupBlock block = site.setup();
  block.kitchen_printer = "LPT2";
  Begin(block);
  Ring(Join({SelectTable(1), {kEnterKey, "x"}}));
  EXPECT_TRUE(WarnedOfTheKitchenPrinter(kErrDeviceIo));
  EXPECT_EQ(printer.Received(2), (std::vector<std::string>{
                                     FriesAndSoup().substr(0, 40),
                                     kRepeatHeading + FriesAndSoup(),
                                 }));
  EXPECT_TRUE(Sent(2) && Sent(3));
  EXPECT_FALSE(SendStopped());
  EXPECT_EQ(Text(25, 3, 60), std::string(60, ' ')) << "the warning is gone";
  EXPECT_EQ(st().entry.table(), 0);
  // Sent lines are never printed again.
  More(Join({SelectTable(1), {kEnterKey}}));
  EXPECT_EQ(printer.Received(2).size(), 2u);
}

// A send stopped after its record was on disk: at start-up, or when a station next opens the
// tab, its ticket is printed again under the heading while no line is marked (nobody knows
// what reached the printer); once one is marked the printer had taken it, and only the marks
// are finished. A record whose tab moved on since (paid or sorted: a new generation) is
// dropped. Enter then finds every line sent, or sends those still unsent as a new ticket.
TEST_F(PosTabsSendTest, AStoppedSendIsSettledOnceAtStartUpOrWhenItsTabIsOpened) {
  struct Row {
    const char* name;
    bool at_start_up;
    bool fries_sent;
    int generation;
    std::string printed;
  } rows[] = {
      {"at start-up, none marked", true, false, 0, kRepeatHeading + FriesAndSoup()},
      {"at start-up, Fries marked", true, true, 0, ""},
      {"at the open, none marked", false, false, 0, kRepeatHeading + FriesAndSoup()},
      {"at the open, Fries marked", false, true, 0, ""},
      {"the tab moved on since", true, false, 1, FriesAndSoup()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::WriteFileBytes(site.Path("KITCHEN.SPL"), "");
    WriteFriesAndSoup(row.fries_sent);
    TicketRecord ticket;
    ticket.table = 1;
    ticket.generation = row.generation;
    ticket.repeat_heading = kRepeatHeading;
    ticket.jobs = {{TicketPrinter::kKitchen, "KITCHEN.SPL", FriesAndSoup()}};
    for (long r : {2, 3}) {
      ticket.lines.push_back({r, MakeTabLine({.description = r == 2 ? "Fries" : "Soup",
                                              .line_class = r == 2 ? "f" : "F"})});
    }
    Begin(site.setup());
    if (row.at_start_up) {
      WriteTicketRecord(TabPath(1), ticket);
      RunStationWith(Join({kSignOn, SelectTable(1), {kEnterKey}}));
    } else {
      StartSignedOn(3);
      WriteTicketRecord(TabPath(1), ticket);
      More(Join({SelectTable(1), {kEnterKey}}));
    }
    EXPECT_EQ(Spool("KITCHEN.SPL"), row.printed);
    EXPECT_TRUE(Sent(2) && Sent(3));
    EXPECT_FALSE(SendStopped());
  }
}

// The order printer has no handler of its own: a line it did not take ends the station with
// the general error, the line unsent; the next start prints it again under the heading.
TEST_F(PosTabsSendTest, AnOrderPrinterLineNotTakenEndsTheStationAndIsPrintedAgainAtTheStart) {
  WriteTab(1, {MakeTabLine({.description = "Pint", .price = 3, .amount = 3})});
  testing::LoopbackPrinter printer(
      {testing::PrinterBehaviour::kResetsAtOnce, testing::PrinterBehaviour::kPrints});
  MapDevice("LPT3", printer.Url());
  SetupBlock block = site.setup();
  block.waitress_mode = "Y";
  block.order_printer = "LPT3";
  Begin(block);
  EXPECT_NE(RunStationWith(Join({kSignOn, SelectTable(1), {kEnterKey}})), -1) << "it ended";
  EXPECT_NE(Shown(25, 1, 79).find("General Error #  57"), std::string::npos) << Shown(25, 1, 79);
  EXPECT_FALSE(Sent(2));
  EXPECT_TRUE(SendStopped());

  Begin(block);
  RunStationWith({});
  const std::string pint =
      testing::RecordBytes(MakeTabLine({.description = "Pint"})).substr(60, 20);
  EXPECT_EQ(printer.Received(2).at(1), kRepeatHeading + "14:05:09  1  " + pint +
                                           "  1 \r\n\x1b"
                                           "5");
  EXPECT_TRUE(Sent(2));
  EXPECT_FALSE(SendStopped());
}

}  // namespace
}  // namespace velp::pos_test
