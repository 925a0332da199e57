// A kitchen printer on the network that drops the ticket, end to end: the station on a
// pseudo-terminal sends table 1 to a loopback printer that resets the connection after 40
// bytes. Row 25 asks to check the kitchen printer while the lines stay unsent; after a key the
// ticket goes again under the REPRINT heading, the printer takes it, and only then are the
// lines marked sent.
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/records/checkline_record.h"
#include "tests/pos_entry_site.h"
#include "tests/pos_station_session.h"
#include "tests/pos_tabs_fixture.h"
#include "tests/pos_test_site.h"
#include "tests/pty_harness.h"
#include "tests/support/loopback_printer.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

using R = CheckLineRecord;

TEST(KitchenPrinterEndToEndTest, ATicketThePrinterDroppedIsAnnouncedAgainAndOnlyThenSent) {
  TestSite site;
  WriteEntryProducts(site);
  site.WriteTables(
      {{5, 10, ' '}, {5, 20, ' '}, {8, 10, ' '}, {8, 20, ' '}, {11, 10, ' '}, {11, 20, ' '}});
  CheckLineRecord header = CheckLineRecord::EmptyTabHeader();
  header.SetInt(R::kOperator, 3);
  header.SetInt(R::kProductPage, 3);
  testing::WriteRecords<R>(site.Path("PROD/tab1.chk"),
                           {header, MakeTabLine({.description = "Fries", .line_class = "f"})});
  SetupBlock setup = site.setup();
  setup.kitchen_printer = "LPT2";
  site.WriteSetup(setup);
  testing::LoopbackPrinter printer(
      {testing::PrinterBehaviour::kResetsAfter40, testing::PrinterBehaviour::kPrints});
  auto sent = [&] {
    return testing::RecordAt<R>(site.ReadFile("PROD/tab1.chk"), 2).Text(R::kSent)[0] == 'P';
  };

  auto s = StartSignedOnStation(
      site,
      {.env = {"TZ=UTC", "VELP_DEVICE_TIMEOUT=2", "VELP_DEVICE_LPT2=" + printer.Url(),
               "FAKETIME_DONT_FAKE_MONOTONIC=1"},
       .faketime = "2026-12-24 14:05:09"},
      "HOME PAGE");
  s->SendFunctionKey(10);
  ASSERT_TRUE(s->WaitForText("Enter Tab Number")) << s->ScreenText();
  s->SendText("1");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("Adding to Tab")) << s->ScreenText();
  s->SendEnter();
  ASSERT_TRUE(s->WaitForRowText(25, "Please Check Kitchen Printer - Then Press ENTER"))
      << s->ScreenText();
  EXPECT_NE(s->Row(25).find("57"), std::string::npos) << s->Row(25);
  EXPECT_FALSE(sent()) << "marked while the printer had not taken it";
  const std::vector<std::string> first = printer.Received(1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].size(), 40u);

  s->SendEnter();
  ASSERT_TRUE(s->WaitUntil([&] { return sent(); })) << s->ScreenText();
  const std::vector<std::string> tries = printer.Received(2);
  ASSERT_EQ(tries.size(), 2u);
  const std::string heading =
      "\x1b"
      "4REPRINT\r\nTABLE     1\r\nSENT 12-24-2026 14:05:09\r\n\x1b"
      "5";
  ASSERT_TRUE(tries[1].starts_with(heading)) << tries[1];
  EXPECT_TRUE(tries[1].substr(heading.size()).starts_with(first[0]))
      << "the same ticket, from its start";
  EXPECT_NE(tries[1].find("Fries"), std::string::npos);
  ASSERT_TRUE(s->WaitForText("HOME PAGE")) << s->ScreenText();
  // The warning is cleared once the ticket is taken, a moment after its lines are marked.
  EXPECT_TRUE(s->WaitUntil([&] { return s->Row(25).find("Kitchen") == std::string::npos; }))
      << s->Row(25);
  s->SendFunctionKey(2, true);
  EXPECT_EQ(s->WaitExit(), 0);
}

}  // namespace
}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM
