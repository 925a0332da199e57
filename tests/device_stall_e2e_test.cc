// A check printer that takes nothing, end to end: the station on a pseudo-terminal prints a
// guest check to a FIFO whose buffer is full and nobody reads. It shows the device warning
// once the printer's deadline has passed, and when the printer takes output again the check
// comes out exactly as it does on a spool, once, and the warning goes.
#ifdef VELP_HAVE_VTERM

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "shared/records/checkline_record.h"
#include "tests/pos_entry_site.h"
#include "tests/pos_station_session.h"
#include "tests/pos_tabs_fixture.h"
#include "tests/pos_test_site.h"
#include "tests/pty_harness.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

using R = CheckLineRecord;

class DeviceStallEndToEndTest : public ::testing::Test {
 protected:
  DeviceStallEndToEndTest() {
    WriteEntryProducts(site);
    testing::WriteFileBytes(site.Path("posbar.lib"), site.ReadFile("posbar.lib") + kTabWindows);
    CheckLineRecord header = CheckLineRecord::EmptyTabHeader();
    header.SetInt(R::kOperator, 3);
    header.SetInt(R::kProductPage, 3);
    tab_ = {header, MakeTabLine({.description = "Pint", .price = 3, .amount = 3})};
  }

  // Writes table 1's tab (open, not printed), starts the station with its clock standing at
  // 14:05:09, signs 3 on and prints the tab's checks (P on the tab screen).
  std::unique_ptr<PtySession> StartAndPrint(std::vector<std::string> env) {
    testing::WriteRecords(site.Path("PROD/tab1.chk"), tab_);
    site.WriteTables(
        {{5, 10, 'a'}, {5, 20, ' '}, {8, 10, ' '}, {8, 20, 'X'}, {11, 10, ' '}, {11, 20, ' '}});
    env.insert(env.end(), {"TZ=UTC", "VELP_DEVICE_TIMEOUT=0.3", "FAKETIME_DONT_FAKE_MONOTONIC=1"});
    auto s =
        StartSignedOnStation(site, {.env = env, .faketime = "2026-12-24 14:05:09"}, "HOME PAGE");
    s->SendFunctionKey(6);
    EXPECT_TRUE(s->WaitForText("OPEN TAB")) << s->ScreenText();
    s->SendText("P");
    return s;
  }

  TestSite site;
  std::vector<CheckLineRecord> tab_;
};

TEST_F(DeviceStallEndToEndTest, AFullFifoAsCheckPrinterWarnsAndTheCheckComesOutOnce) {
  // The check as a spool receives it.
  std::string spooled;
  {
    auto s = StartAndPrint({});
    ASSERT_TRUE(s->WaitForText("HOME PAGE")) << s->ScreenText();
    spooled = site.ReadFile("CHECK.SPL");
    s->SendFunctionKey(2, true);
    ASSERT_EQ(s->WaitExit(), 0);
  }
  ASSERT_NE(spooled.find("Pint"), std::string::npos) << spooled;

  // The printer: a FIFO whose buffer the test fills, then reads nothing from.
  const std::string fifo = site.Path("printer.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const int filler = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(filler, 0);
  size_t filled = 0;
  const std::string block(4096, 'f');
  for (ssize_t n; (n = write(filler, block.data(), block.size())) > 0;) {
    filled += static_cast<size_t>(n);
  }
  close(filler);
  SetupBlock setup = site.setup();
  setup.check_printer = "LPT1";
  site.WriteSetup(setup);

  auto s = StartAndPrint({"VELP_DEVICE_LPT1=" + fifo});
  ASSERT_TRUE(s->WaitForRowText(25, "WARNING  Receipt Printer May Be Inactive")) << s->ScreenText();
  EXPECT_EQ(site.ReadFile("Tables.dat")[4], 'a') << "no check is printed yet";

  // The printer takes output again.
  std::string printed;
  ASSERT_TRUE(s->WaitUntil([&] {
    char buf[8192];
    for (ssize_t n; (n = read(reader, buf, sizeof buf)) > 0;) {
      printed.append(buf, static_cast<size_t>(n));
    }
    return printed.size() >= filled + spooled.size() &&
           s->ScreenText().find("HOME PAGE") != std::string::npos;
  })) << printed.size()
      << " bytes\n"
      << s->ScreenText();
  close(reader);
  EXPECT_EQ(printed.substr(0, filled), std::string(filled, 'f'));
  EXPECT_EQ(printed.substr(filled), spooled);
  EXPECT_EQ(s->Row(25).find("WARNING"), std::string::npos) << s->Row(25);
  EXPECT_EQ(site.ReadFile("Tables.dat")[4], 'P');
  s->SendFunctionKey(2, true);
  EXPECT_EQ(s->WaitExit(), 0);
}

}  // namespace
}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM
