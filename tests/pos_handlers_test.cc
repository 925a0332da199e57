// The station's error handlers, the message line and the drawer routine.
#include <gtest/gtest.h>

#include <string>

#include "pos/core/drawer.h"
#include "pos/core/handlers.h"
#include "shared/base/errors.h"
#include "shared/screen/screen.h"
#include "tests/pos_fixture.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

using pos::Handler;
using pos::ProgramEnd;

// Runs operations that fail on purpose through the station's handlers and checks what each handler
// does: repeat the operation, wait, or end with ProgramEnd. Row 25 is read from the model with
// Text and Attr, or from the last presented screen with Shown and paused_rows.
class PosHandlersTest : public PosFixture {
 protected:
  // The base constructor has already built a station before the phone is set, so it is built again
  // here with the number in place for the messages below.
  PosHandlersTest() {
    station_site.support_phone = "555-0100";
    MakeStation(site.setup());
  }

  // Runs an operation that fails with `errors` in turn, then returns 42.
  int RunFailing(std::vector<ErrorNumber> errors, int* tries) {
    // Captured by reference, so it keeps its place across the repeats Run makes. With two errors,
    // attempts 1 and 2 throw and attempt 3 returns 42, leaving tries at 3.
    size_t next = 0;
    return st().handlers.Run([&] {
      ++*tries;
      if (next < errors.size()) throw Error(errors[next++], "test file");
      return 42;
    });
  }
};

TEST_F(PosHandlersTest, HeldFileWaitsShowsTabInUseAndRepeats) {
  int tries = 0;
  EXPECT_EQ(RunFailing({kErrFileHeld, kErrFileHeld}, &tries), 42);
  EXPECT_EQ(tries, 3);
  // The fixture's pause only counts and copies row 25, so the test takes no real waiting time: one
  // pause for each held-file failure.
  ASSERT_EQ(pauses, 2);
  // The message was on the presented screen while the station paused.
  EXPECT_EQ(paused_rows[0].substr(2, 27), "Tab in use..... Please Wait");
  // The model's row is already blank in its normal colour again, while the presented screen still
  // holds the message in its own, as nothing has been presented since.
  EXPECT_EQ(Attr(25, 3), MakeAttribute(7, 0));
  EXPECT_EQ(Text(25, 3, 50), std::string(50, ' '));
  EXPECT_EQ(backend().presented().at(25, 3).attr, MakeAttribute(4, 0));
}

TEST_F(PosHandlersTest, GeneralErrorEndsWithTheMessageLine) {
  int tries = 0;
  try {
    RunFailing({kErrFileNotFound}, &tries);
    FAIL() << "the program did not end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.message(), "General Error #  53 -  Contact Tech Support: 555-0100.");
  }
  EXPECT_EQ(tries, 1);
  // The error number and its blanks fill columns 3 to 9 in one attribute, and the message starts
  // at column 10 in another. The text is 61 characters, so the other 14 of the 75 columns must be
  // blank.
  const std::string text = "   53  General Error #  53 -  Contact Tech Support: 555-0100.";
  EXPECT_EQ(Text(25, 3, text.size()), text);
  EXPECT_EQ(Text(25, 3 + text.size(), 75 - text.size()), std::string(75 - text.size(), ' '));
  for (int col = 3; col < 10; ++col) EXPECT_EQ(Attr(25, col), MakeAttribute(20, 0)) << col;
  EXPECT_EQ(Attr(25, 10), MakeAttribute(15, 0));
  EXPECT_EQ(Attr(25, 3 + static_cast<int>(text.size()) - 1), MakeAttribute(15, 0));
}

TEST_F(PosHandlersTest, HandlersRepeatOrEndByErrorNumber) {
  struct Row {
    const char* name;
    Handler handler;
    std::vector<ErrorNumber> errors;
    bool ends;
    const char* row25;  // from column 3, when not null
  };
  // The same error ends differently by handler: 24 is repeated under the time-out handler but ends
  // the station under the general one, and a held file (70) is waited for by the time-out handler
  // but ends under the drawer handler.
  const Row rows[] = {
      {"time-out repeats the output",
       Handler::kPrinterTimeout,
       {kErrDeviceTimeout, kErrDeviceTimeout},
       false,
       nullptr},
      {"time-out handler waits on a held file",
       Handler::kPrinterTimeout,
       {kErrFileHeld},
       false,
       nullptr},
      {"time-out handler ends on 57",
       Handler::kPrinterTimeout,
       {kErrDeviceIo},
       true,
       "   57  General Error #  57 -  Contact Tech Support: 555-0100."},
      {"general handler ends on 24",
       Handler::kGeneral,
       {kErrDeviceTimeout},
       true,
       "   24  General Error #  24 -  Contact Tech Support: 555-0100."},
      {"receipt printer warns and repeats",
       Handler::kReceiptPrinter,
       {kErrDeviceUnavailable, kErrDeviceUnavailable},
       false,
       "WARNING  Receipt Printer May Be Inactive"},
      {"drawer handler ends",
       Handler::kDrawer,
       {kErrDeviceUnavailable},
       true,
       "   68  Please Check Cash Drawer                          "},
      {"drawer handler ends on a held file too",
       Handler::kDrawer,
       {kErrFileHeld},
       true,
       "   70  Please Check Cash Drawer"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh station for each row, so no handler or row 25 text carries over from the row before.
    MakeStation(site.setup());
    st().handlers.Install(row.handler);
    int tries = 0;
    bool ended = false;
    try {
      EXPECT_EQ(RunFailing(row.errors, &tries), 42);
    } catch (const ProgramEnd&) {
      ended = true;
    }
    EXPECT_EQ(ended, row.ends);
    if (!row.ends) {
      // Each listed error costs one attempt and the success one more.
      EXPECT_EQ(tries, static_cast<int>(row.errors.size()) + 1);
    }
    if (row.row25) {
      EXPECT_EQ(Text(25, 3, std::string(row.row25).size()), row.row25);
    }
  }
}

TEST(ProgramEnd, TheStderrLineDropsTheBlanksThatPadRowTwentyFive) {
  EXPECT_EQ(ProgramEnd(pos::kCheckCashDrawer, "DRAWER.TXT: error 75").StderrText(),
            "Please Check Cash Drawer (DRAWER.TXT: error 75)");
  // Without a detail there are no parentheses either.
  EXPECT_EQ(ProgramEnd(pos::kCheckCashDrawer).StderrText(), "Please Check Cash Drawer");
}

TEST_F(PosHandlersTest, KitchenPrinterWaitsForAnyKeyThenRepeats) {
  st().handlers.Install(Handler::kKitchenPrinter);
  // A single key that is not Enter: having it used up shows that the handler read exactly one key,
  // and that any key will do.
  Keys({"x"});
  int tries = 0;
  EXPECT_EQ(RunFailing({kErrDeviceIo}, &tries), 42);
  EXPECT_EQ(tries, 2);
  EXPECT_EQ(backend().keys_left(), 0u);
  EXPECT_EQ(Shown(25, 3, 57), "   57  Please Check Kitchen Printer - Then Press ENTER . ");
  EXPECT_EQ(Text(25, 3, 75), std::string(75, ' '));
}

TEST_F(PosHandlersTest, DrawerWritesTheCodeTwiceAndALineEnd) {
  pos::OpenDrawer(st());
  pos::OpenDrawer(st());
  // The second opening adds to the spool rather than replacing it, so the four bytes appear twice.
  EXPECT_EQ(site.ReadFile(TestSite::kDrawerSpool), std::string("\x07\x07\r\n\x07\x07\r\n"));
  EXPECT_EQ(st().handlers.active(), Handler::kGeneral);
}

TEST_F(PosHandlersTest, AHandlerScopePutsTheHandlerBeforeItBack) {
  st().handlers.Install(Handler::kPrinterTimeout);
  {
    pos::HandlerScope outer(st().handlers, Handler::kKitchenPrinter);
    EXPECT_EQ(st().handlers.active(), Handler::kKitchenPrinter);
    try {
      pos::HandlerScope inner(st().handlers, Handler::kDrawer);
      EXPECT_EQ(st().handlers.active(), Handler::kDrawer);
      // The return type is spelled out because a body that only throws would deduce void. The
      // drawer handler turns the Error into a ProgramEnd, which unwinds through the inner scope.
      st().handlers.Run([]() -> int { throw Error(kErrDeviceUnavailable, "test device"); });
    } catch (const ProgramEnd&) {
    }
    EXPECT_EQ(st().handlers.active(), Handler::kKitchenPrinter) << "left by the program end";
  }
  EXPECT_EQ(st().handlers.active(), Handler::kPrinterTimeout);
}

TEST_F(PosHandlersTest, DrawerRestoresTheHandlerItFound) {
  // A handler other than the general one, so putting back the one found can be told from a plain
  // reset to general.
  st().handlers.Install(Handler::kPrinterTimeout);
  pos::OpenDrawer(st());
  EXPECT_EQ(site.ReadFile(TestSite::kDrawerSpool), std::string("\x07\x07\r\n"));
  EXPECT_EQ(st().handlers.active(), Handler::kPrinterTimeout);
}

TEST_F(PosHandlersTest, WaitressStationNeverOpensTheDrawer) {
  SetupBlock block = site.setup();
  block.waitress_mode = "Y";
  block.drawer_device = "LPT3";  // unmapped: would end the program if it were opened
  // The block is a copy, so the changes count only once a station is built from it.
  MakeStation(block);
  pos::OpenDrawer(st());
  EXPECT_EQ(site.ReadFile(TestSite::kDrawerSpool), "");
}

TEST_F(PosHandlersTest, DrawerThatCannotBeOpenedEndsTheProgram) {
  SetupBlock block = site.setup();
  block.drawer_device = "LPT3";
  MakeStation(block);
  EXPECT_THROW(pos::OpenDrawer(st()), ProgramEnd);
  EXPECT_EQ(Text(25, 3, 57), "   68  Please Check Cash Drawer                          ");
}

}  // namespace
}  // namespace velp::pos_test
