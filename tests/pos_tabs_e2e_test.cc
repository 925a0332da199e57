// A table sale end to end: `velparse velppos` under a stopped clock on a pseudo-terminal, from
// the first item to payment, keys typed as a person types them; the kitchen and check printer
// spools, the tape, stat.dat, the tab and the table file compared byte for byte.
#ifdef VELP_HAVE_VTERM

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shared/records/checkline_record.h"
#include "shared/records/status_record.h"
#include "tests/pos_entry_site.h"
#include "tests/pos_station_session.h"
#include "tests/pos_tabs_fixture.h"
#include "tests/pos_test_site.h"
#include "tests/pty_harness.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

using R = CheckLineRecord;

// Drives a station process through its screen and judges it by the screen and the files it leaves.
// The constructor lays out the site, a test may then change setup, tabs or table file, and
// StartSignedOn comes last, so the station starts on finished files. From there keys alternate
// with waits on screen text or file contents, because the process runs on its own and a key or a
// file read that came too early would race it. The tests end by making the station exit and
// checking for status 0.
std::string Desc(const std::string& name) { return name + std::string(20 - name.size(), ' '); }

class PosTabsEndToEndTest : public ::testing::Test {
 protected:
  PosTabsEndToEndTest() {
    WriteEntryProducts(site);
    site.WriteTables(
        {{5, 10, ' '}, {5, 20, ' '}, {8, 10, ' '}, {8, 20, 'X'}, {11, 10, ' '}, {11, 20, ' '}});
    // The windows go behind the library's own text. The waits for "OPEN TAB", "CASH" and "Check
    // closed and paid" depend on them, as kTabWindows draws these words.
    testing::WriteFileBytes(site.Path("posbar.lib"), site.ReadFile("posbar.lib") + kTabWindows);
  }

  // Starts the station at 14:05:09 on 24 December 2026 (the clock stands) and signs 3 on.
  std::unique_ptr<PtySession> StartSignedOn(std::vector<std::string> env = {}) {
    // The monotonic clock is left running while the wall clock stands, so that timeouts measured
    // on it can still run out.
    env.insert(env.end(), {"TZ=UTC", "VELP_DEVICE_TIMEOUT=2", "FAKETIME_DONT_FAKE_MONOTONIC=1"});
    return StartSignedOnStation(site, {.env = env, .faketime = "2026-12-24 14:05:09"}, "HOME PAGE");
  }

  // A failed ASSERT returns from this helper only, not from the test that called it. Waiting for
  // the prompt before typing keeps the digits out of the main screen's key handling.
  void ChooseTable(PtySession& s, const std::string& n) {
    s.SendFunctionKey(10);
    ASSERT_TRUE(s.WaitForRowText(25, "Enter Tab Number")) << s.ScreenText();
    s.SendText(n);
    s.SendEnter();
    ASSERT_TRUE(s.WaitForText("Adding to Tab")) << s.ScreenText();
  }

  // Polls until the cells equal `text` exactly. Blanks count, so "   1" also proves that the three
  // columns before the digit are empty. It returns the result instead of asserting, which lets the
  // caller add the screen to the message.
  bool ShowsAt(PtySession& s, int row, int col, const std::string& text) {
    return s.WaitUntil([&] { return s.Text(row, col, static_cast<int>(text.size())) == text; });
  }

  // Reads the file anew on every call, so the result is a snapshot. Records count from 1, and in a
  // tab file record 1 is the header and the first line is record 2.
  CheckLineRecord Record(const std::string& file, long n) {
    CheckLineRecord r;
    const std::string rec = RecordAt(site.ReadFile(file), n);
    std::copy(rec.begin(), rec.end(), r.bytes.begin());
    return r;
  }

  // Belongs to the fixture, so it outlives the session held in a test body's local variable.
  TestSite site;
};

TEST_F(PosTabsEndToEndTest, ATableSaleFromTheFirstItemToPayment) {
  auto s = StartSignedOn();
  ChooseTable(*s, "1");
  s->SendText("chca");  // Chips, Ketchup under them, Chips, a Pint
  // The newest item shows on row 8, so the Pint there means that the keys before it have been
  // taken too.
  ASSERT_TRUE(ShowsAt(*s, 8, 10, "Pint")) << s->ScreenText();
  s->SendEnter();
  // A spool that is no longer empty proves only that printing has begun. The wait for quiet after
  // it lets the ticket finish before the bytes are compared.
  ASSERT_TRUE(s->WaitUntil([&] { return !site.ReadFile("KITCHEN.SPL").empty(); }));
  ASSERT_TRUE(s->WaitForQuiet());
  const std::string line_end = "\r\n";
  // The ticket holds both Chips and the Ketchup but not the Pint. Desc pads names to 20 columns
  // and needs a name no longer than that. The escape byte and the digit after it are separate
  // literals because a hex escape swallows every hex digit that follows: "\x1b5" would be read as
  // one escape.
  std::string ticket = " \r\nBAR1\r\n12-24-2026\r\n14:05:09\r\nTABLE     1\r\nOperator  3\r\n" +
                       Desc("ALICE") + std::string(10, ' ') + "\r\n \r\n" + " 1 " + Desc("Chips") +
                       "\r\n\x1b"
                       "5" +
                       "   \x1b"
                       "4" +
                       Desc("Ketchup") +
                       "\r\n\x1b"
                       "5" +
                       " 1 " + Desc("Chips") +
                       "\r\n\x1b"
                       "5";
  for (int i = 0; i < 15; ++i) ticket += line_end;
  EXPECT_EQ(site.ReadFile("KITCHEN.SPL"), ticket);
  // Byte 4 of a table record is its status, and table 1 is the first record, so index 4 of the
  // file is table 1's status.
  EXPECT_EQ(site.ReadFile("Tables.dat")[4], 'a');
  // 14 blanks and the 12 letters of the name fill the 26 columns, so a remnant of the "Adding to
  // Tab" banner would show up here.
  EXPECT_EQ(s->Text(2, 7, 26), std::string(14, ' ') + "THE TEST BAR") << s->ScreenText();

  // A second send prints nothing.
  ChooseTable(*s, "1");
  s->SendEnter();
  // This send leaves no new spool bytes to wait for, so the banner's disappearance is the sign
  // that it is over.
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(2, 7, 26).find("Adding") == std::string::npos; }));
  EXPECT_EQ(site.ReadFile("KITCHEN.SPL"), ticket);

  // The tab screen: the Pint to patron 3, then the checks.
  s->SendFunctionKey(6);
  ASSERT_TRUE(s->WaitForText("OPEN TAB")) << s->ScreenText();
  ASSERT_TRUE(ShowsAt(*s, 3, 32, "   1")) << s->ScreenText();
  // Tab lines start at row 8: Chips 8, Ketchup 9, Chips 10, Pint 11.
  ASSERT_TRUE(ShowsAt(*s, 11, 14, "Pint")) << s->ScreenText();
  s->SendText("L");
  ASSERT_TRUE(s->WaitForRowText(25, "Splitting check mode is ON"));
  // Three steps down take the cursor bar from row 8 to the Pint on row 11.
  s->SendDown();
  s->SendDown();
  s->SendDown();
  // In split mode a digit sets the patron of the line under the bar; outside it, a digit starts
  // typing another tab's number.
  s->SendText("3");
  ASSERT_TRUE(ShowsAt(*s, 11, 9, "3")) << s->ScreenText();
  // Split mode has to be off again first, because P is refused while it is on.
  s->SendText("L");
  s->SendText("P");
  ASSERT_TRUE(s->WaitForText("REMOVE CHECK FROM PRINTER...")) << s->ScreenText();
  EXPECT_EQ(s->Text(18, 49, 28), "Printing Table:  1 Patron: 3");
  // The answer must not be "a": as the last key read before leaving, that would keep table 1
  // current.
  s->SendText("k");
  ASSERT_TRUE(s->WaitForText("Patron: 2")) << s->ScreenText();
  s->SendText("k");
  ASSERT_TRUE(s->WaitForText("HOME PAGE")) << s->ScreenText();
  const std::string checks = site.ReadFile("CHECK.SPL");
  // Equal positions mean that no other check number comes earlier. Both searches cannot have
  // failed together, since the assertions on checks 2 and 3 below need the same leading text.
  EXPECT_EQ(checks.find("  Check No:  1 Opened @ 14:05"), checks.find("  Check No:  "))
      << "the first check printed is number 1";
  const size_t second = checks.find("  Check No:  2 ");
  const size_t third = checks.find("  Check No:  3 ");
  // These must stop the test on failure: substr throws when its start is npos.
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(third, std::string::npos);
  // The two positions cut the spool into three checks, one for each patron from 3 down to 1.
  EXPECT_NE(checks.substr(0, second).find(" 1      " + Desc("Pint") + "   $   1.50"),
            std::string::npos)
      << "patron 3 first";
  EXPECT_NE(checks.substr(second, third - second).find("Sub Total $    0.00"), std::string::npos)
      << "patron 2 has no lines";
  EXPECT_NE(checks.substr(third).find(" 1      " + Desc("Chips") + "   $   2.15\r\n"),
            std::string::npos);
  EXPECT_EQ(site.ReadFile("Tables.dat")[4], 'P');

  // Payment: F3 hands over 20.00; Enter closes the check.
  const std::string open_tab = site.ReadFile("PROD/tab1.chk");
  s->SendFunctionKey(6);
  ASSERT_TRUE(s->WaitForText("OPEN TAB")) << s->ScreenText();
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("CASH")) << s->ScreenText();
  s->SendFunctionKey(3);
  ASSERT_TRUE(ShowsAt(*s, 21, 69, "  20.00")) << s->ScreenText();
  // The goods are 2.15 + 2.15 + 1.50 = 5.80 and 6 % tax adds .348, so 20.00 - 6.148 = 13.852 shows
  // as 13.85.
  EXPECT_EQ(s->Text(22, 69, 7), "  13.85");
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("Check closed and paid")) << s->ScreenText();
  s->SendEsc();
  ASSERT_TRUE(ShowsAt(*s, 2, 58, "   2")) << s->ScreenText();

  const std::string tape = std::string("tapes/") + TestSite::kTapeName;
  // Record 1 is the header in both files and the tape had no sales yet, so the four lines keep
  // their record numbers 2 to 5.
  for (long r = 2; r <= 5; ++r) {
    SCOPED_TRACE(r);
    std::string expected = RecordAt(open_tab, r);
    // Closing stamps the check number at byte 97 and the table at byte 100, low byte first; the
    // other bytes must match the tab as it was before payment. The explicit length 2 keeps the
    // zero byte, which would otherwise end the string.
    expected.replace(97, 2, std::string("\x01\0", 2));
    expected.replace(100, 2, std::string("\x01\0", 2));
    EXPECT_EQ(RecordAt(site.ReadFile(tape), r), expected);
    EXPECT_EQ(RecordAt(site.ReadFile("PROD/tab1.chk"), r),
              testing::RecordBytes(CheckLineRecord::Initial()))
        << "a paid line does not stay in the tab as a sale";
  }
  StatusRecord status;
  const std::string stat = site.ReadFile("stat.dat");
  std::copy(stat.begin(), stat.begin() + 15, status.bytes.begin());
  // The tape's header and four lines make 5 records, and the next check is number 2.
  EXPECT_EQ(status.Int(StatusRecord::kRecordCount), 5);
  EXPECT_EQ(status.Int(StatusRecord::kCheckNumber), 2);
  // The header field holds the next free record, so 2 means that the tab has no lines.
  EXPECT_EQ(Record("PROD/tab1.chk", 1).Int(R::kProductPage), 2);
  EXPECT_EQ(site.ReadFile("Tables.dat")[4], ' ');
  EXPECT_EQ(site.ReadFile(TestSite::kDrawerSpool), "\x07\x07\r\n");

  // The freed table is no open tab any more: F6 finds none and comes straight back.
  s->SendFunctionKey(6);
  // Finding no tab gives no new text to wait for, so the test waits for the output to settle.
  ASSERT_TRUE(s->WaitForQuiet());
  EXPECT_EQ(s->ScreenText().find("OPEN TAB"), std::string::npos) << s->ScreenText();
  s->SendFunctionKey(2, true);
  EXPECT_EQ(s->WaitExit(), 0);
}

// A tab number of a table the table file does not hold is refused on the tab screen: the
// shown tab's checks are printed and it is paid, and the table file ends as it began.
TEST_F(PosTabsEndToEndTest, ATabNumberPastTheTableFileIsRefused) {
  // Setup and table file agree on three tables, so 8 is beyond both. Tab 8 nevertheless exists
  // with a line of its own: were it opened, "Wine" would replace "Pint" on the screen.
  SetupBlock block = site.setup();
  block.number_of_tables = 3;
  site.WriteSetup(block);
  site.WriteTables({{5, 10, 'a'}, {5, 20, ' '}, {8, 10, ' '}});
  const std::string tables = site.ReadFile("Tables.dat");
  CheckLineRecord header = CheckLineRecord::EmptyTabHeader();
  header.SetInt(R::kOperator, 3);
  // The next free record is 3: the header and one line are in use.
  header.SetInt(R::kProductPage, 3);
  const std::vector<CheckLineRecord> pint{
      header, MakeTabLine({.description = "Pint", .price = 3, .amount = 3})};
  testing::WriteRecords(site.Path("PROD/tab1.chk"), pint);
  const std::vector<CheckLineRecord> wine{
      header, MakeTabLine({.description = "Wine", .price = 5, .amount = 5})};
  testing::WriteRecords(site.Path("PROD/tab8.chk"), wine);
  const std::string tab8 = site.ReadFile("PROD/tab8.chk");

  auto s = StartSignedOn();
  // The first pass prints the check and the second opens payment. F6 finds table 1 both times,
  // since a table with status 'P' still counts as open.
  for (const char* command : {"P", "\r"}) {
    SCOPED_TRACE(command);
    s->SendFunctionKey(6);
    ASSERT_TRUE(s->WaitForText("OPEN TAB")) << s->ScreenText();
    ASSERT_TRUE(ShowsAt(*s, 3, 32, "   1")) << s->ScreenText();
    s->SendText("8");  // table 3 + 5
    s->SendEnter();
    ASSERT_TRUE(s->WaitForQuiet());
    EXPECT_EQ(s->Text(3, 32, 4), "   1") << s->ScreenText();
    EXPECT_EQ(s->Text(8, 14, 4), "Pint");
    s->SendText(command);
  }
  ASSERT_TRUE(s->WaitForText("CASH")) << s->ScreenText();
  s->SendFunctionKey(3);
  ASSERT_TRUE(ShowsAt(*s, 21, 69, "  20.00")) << s->ScreenText();
  s->SendEnter();
  ASSERT_TRUE(s->WaitForText("Check closed and paid")) << s->ScreenText();
  s->SendEsc();
  ASSERT_TRUE(s->WaitForText("HOME PAGE")) << s->ScreenText();

  // The whole file is compared, so a status written for table 8 would show as a changed or
  // additional byte. Only table 1's status may differ, from 'a' to free.
  std::string freed = tables;
  freed[4] = ' ';
  EXPECT_EQ(site.ReadFile("Tables.dat"), freed);
  EXPECT_EQ(site.ReadFile("PROD/tab8.chk"), tab8);
  EXPECT_NE(site.ReadFile("CHECK.SPL").find(" 1      " + Desc("Pint") + "   $   3.00"),
            std::string::npos);
  s->SendFunctionKey(2, true);
  EXPECT_EQ(s->WaitExit(), 0);
}

// A FIFO that nobody reads plays the absent printer: a writer cannot complete an ordinary open on
// it until a reader appears.
TEST_F(PosTabsEndToEndTest, ACheckPrinterThatIsNotThereIsWarnedAboutUntilItIs) {
  const std::string fifo = site.Path("printer.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  SetupBlock block = site.setup();
  block.check_printer = "LPT1";
  site.WriteSetup(block);
  CheckLineRecord header = CheckLineRecord::EmptyTabHeader();
  header.SetInt(R::kOperator, 3);
  header.SetInt(R::kProductPage, 3);
  testing::WriteRecords(site.Path("PROD/tab1.chk"),
                        std::vector<CheckLineRecord>{
                            header, MakeTabLine({.description = "Pint", .price = 3, .amount = 3})});
  std::string tables = site.ReadFile("Tables.dat");
  // F6 looks for an open table, so the tab written directly also needs its status set.
  tables[4] = 'a';
  testing::WriteFileBytes(site.Path("Tables.dat"), tables);

  auto s = StartSignedOn({"VELP_DEVICE_LPT1=" + fifo});
  s->SendFunctionKey(6);
  ASSERT_TRUE(s->WaitForText("OPEN TAB")) << s->ScreenText();
  s->SendText("P");
  ASSERT_TRUE(s->WaitForRowText(25, "WARNING  Receipt Printer May Be Inactive")) << s->ScreenText();
  // The table is not marked as printed while the check is still waiting for its printer.
  EXPECT_EQ(site.ReadFile("Tables.dat")[4], 'a');

  // The printer comes: the check is printed and the warning goes.
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  // A nonblocking open for reading succeeds at once even without a writer, and from here on the
  // station has a reader.
  ASSERT_GE(fd, 0);
  std::string printed;
  // No key is sent here, so the station has to retry by itself. A read gives 0 without a writer
  // and -1 when nothing is ready, so only positive counts are appended. The end of the check and
  // the status 'P' are both awaited, since one can come before the other.
  ASSERT_TRUE(s->WaitUntil([&] {
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) printed.append(buf, static_cast<size_t>(n));
    return printed.find("THANK YOU\r\n") != std::string::npos &&
           site.ReadFile("Tables.dat")[4] == 'P';
  })) << printed;
  // Closed only once the check is complete, because a writer to a FIFO without a reader gets an
  // error.
  close(fd);
  EXPECT_NE(printed.find(" 1      " + Desc("Pint") + "   $   3.00"), std::string::npos);
  ASSERT_TRUE(s->WaitForText("HOME PAGE")) << s->ScreenText();
  EXPECT_EQ(s->Row(25).find("WARNING"), std::string::npos);
  s->SendFunctionKey(2, true);
  EXPECT_EQ(s->WaitExit(), 0);
}

TEST_F(PosTabsEndToEndTest, AKitchenPrinterThatFailsIsCheckedAndTheTicketGoesOnOnce) {
  const std::string fifo = site.Path("kitchen.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  SetupBlock block = site.setup();
  block.kitchen_printer = "LPT2";
  site.WriteSetup(block);
  auto s = StartSignedOn({"VELP_DEVICE_LPT2=" + fifo});
  ChooseTable(*s, "1");
  s->SendText("c");
  ASSERT_TRUE(ShowsAt(*s, 8, 10, "Chips")) << s->ScreenText();
  s->SendEnter();
  ASSERT_TRUE(s->WaitForRowText(25, "Please Check Kitchen Printer - Then Press ENTER . "))
      << s->ScreenText();
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  // The reader is opened before this Enter, so the repeated attempt finds the printer there.
  s->SendEnter();
  std::string printed;
  ASSERT_TRUE(s->WaitUntil([&] {
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) printed.append(buf, static_cast<size_t>(n));
    // The byte count alone could be met by part of a ticket; the banner must also be gone, which
    // shows that the send is over.
    return printed.size() >= 17 * 2 && s->Text(2, 7, 26).find("Adding") == std::string::npos;
  })) << printed;
  close(fd);
  // The first and last positions agree when there is no second header, so the retry did not begin
  // another ticket.
  EXPECT_EQ(printed.find("TABLE     1\r\n"), printed.rfind("TABLE     1\r\n"))
      << "one header: " << printed;
  EXPECT_NE(printed.find(" 1 " + Desc("Chips") + "\r\n"), std::string::npos) << printed;
  EXPECT_EQ(s->Row(25).find("Kitchen"), std::string::npos);
  // Record 2 is the Chips line, marked as sent after the retry.
  EXPECT_EQ(Record("PROD/tab1.chk", 2).Text(R::kSent), "P     ");
  s->SendFunctionKey(2, true);
  EXPECT_EQ(s->WaitExit(), 0);
}

}  // namespace
}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM
