// What the station shows when a printer stops taking output or the disk is full: the device
// warning while a guest check waits for its printer, and the general error, with the words
// "disk full", when a spool or a record file cannot grow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pos/core/handlers.h"
#include "shared/base/errors.h"
#include "tests/pos_fixture.h"

namespace velp::pos_test {
namespace {

using pos::Handler;
using pos::ProgramEnd;

constexpr char kWarning[] = "WARNING  Receipt Printer May Be Inactive";

class DeviceWarningTest : public PosFixture {
 protected:
  DeviceWarningTest() {
    station_site.support_phone = "555-0100";
    MakeStation(site.setup());
  }

  // Runs an operation that fails with `errors` in turn under `handler`, then succeeds.
  // Returns whether the program ended; `tries` counts the runs.
  bool RunFailing(Handler handler, std::vector<ErrorNumber> errors, int* tries) {
    st().handlers.Install(handler);
    size_t next = 0;
    try {
      st().handlers.Run([&] {
        ++*tries;
        if (next < errors.size()) throw Error(errors[next++], "PROD/tab1.chk");
      });
      return false;
    } catch (const ProgramEnd&) {
      return true;
    }
  }
};

TEST_F(DeviceWarningTest, APrinterThatTakesNothingShowsTheWarningUntilItTakesTheOutput) {
  int tries = 0;
  EXPECT_FALSE(
      RunFailing(Handler::kPrinterTimeout, {kErrDeviceTimeout, kErrDeviceTimeout}, &tries));
  EXPECT_EQ(tries, 3);
  // Shown while the station waited on the printer, gone once the output went through.
  EXPECT_EQ(Shown(25, 3, 40), kWarning);
  EXPECT_EQ(Attr(25, 3), MakeAttribute(7, 0));
  EXPECT_EQ(Text(25, 3, 40), std::string(40, ' '));
}

TEST_F(DeviceWarningTest, AFullDiskEndsWithTheGeneralErrorUnderEveryHandler) {
  const std::string message = "   61  General Error #  61 -  Contact Tech Support: 555-0100.";
  for (Handler handler : {Handler::kGeneral, Handler::kPrinterTimeout, Handler::kReceiptPrinter,
                          Handler::kKitchenPrinter}) {
    SCOPED_TRACE(static_cast<int>(handler));
    MakeStation(site.setup());
    int tries = 0;
    EXPECT_TRUE(RunFailing(handler, {kErrDiskFull}, &tries));
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(Text(25, 3, message.size() + 12), message + " (disk full)");
    EXPECT_EQ(Attr(25, 3 + static_cast<int>(message.size()) + 1), MakeAttribute(15, 0));
  }
  // A support number so long that the words would not fit leaves them off.
  station_site.support_phone = std::string(20, '5');
  MakeStation(site.setup());
  int tries = 0;
  EXPECT_TRUE(RunFailing(Handler::kGeneral, {kErrDiskFull}, &tries));
  EXPECT_EQ(Text(25, 72, 9), "555.     ");
}

}  // namespace
}  // namespace velp::pos_test
