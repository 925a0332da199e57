// A payment stopped at one site and found by a station of another directory: a site copied or
// restored elsewhere, started there on a pseudo-terminal, completes the payment into its own
// tape, stat.dat, tab and table file, and the directory it was copied from keeps its bytes. A
// record an older station left, naming the files of a directory outside the site, is refused:
// the station ends with the general error naming the record, and the record and every file
// stay as they were.
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shared/io/recordfile.h"
#include "shared/io/site.h"
#include "shared/records/checkline_record.h"
#include "shared/records/payment_redo.h"
#include "shared/records/status_record.h"
#include "tests/old_payment_record.h"
#include "tests/pos_entry_site.h"
#include "tests/pos_station_session.h"
#include "tests/pos_tabs_fixture.h"
#include "tests/pos_test_site.h"
#include "tests/pty_harness.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

namespace fs = std::filesystem;
using R = CheckLineRecord;

constexpr char kTab[] = "PROD/tab1.chk";
constexpr char kPay[] = "PROD/tab1.chk.pay";
constexpr char kTape[] = "tapes/a122326.TAP";

// Every file under `dir`, by its path inside it.
std::map<std::string, std::string> FilesUnder(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) {
      files[fs::relative(e.path(), dir).string()] = testing::ReadFileBytes(e.path().string());
    }
  }
  return files;
}

// `to`'s files replaced by `from`'s.
void CopySite(const TestSite& from, const TestSite& to) {
  for (const auto& e : fs::directory_iterator(to.dir())) fs::remove_all(e.path());
  fs::copy(from.dir(), to.dir(), fs::copy_options::recursive);
}

class PaymentSiteCopyTest : public ::testing::Test {
 protected:
  PaymentSiteCopyTest() {
    WriteEntryProducts(paying);
    paying.WriteTables(
        {{5, 10, 'P'}, {5, 20, ' '}, {8, 10, ' '}, {8, 20, ' '}, {11, 10, ' '}, {11, 20, ' '}});
    testing::WriteFileBytes(paying.Path("posbar.lib"), paying.ReadFile("posbar.lib") + kTabWindows);
    testing::WriteFileBytes(paying.Path("TABHELP.SCR"), paying.ReadFile("help1.scr"));
    R header = R::EmptyTabHeader();
    header.SetInt(R::kOperator, 3);
    header.SetInt(R::kProductPage, 4);  // the next free record: two lines
    testing::WriteRecords<R>(
        paying.Path(kTab),
        {header, MakeTabLine({.description = "Pint", .price = 3, .amount = 3}),
         MakeTabLine({.description = "Chips", .line_class = "f", .price = 2.5, .amount = 2.5})});
  }

  // The paying station killed as it syncs the payment's redo record: the record is whole, and
  // nothing else of the payment is written.
  void StopAPayment() {
    const std::vector<std::string> argv = {"strace",
                                           "-f",
                                           "-o",
                                           paying.Path("strace.log"),
                                           "-P",
                                           paying.Path(kPay),
                                           "-e",
                                           "trace=fdatasync",
                                           "-e",
                                           "inject=fdatasync:signal=KILL:when=1",
                                           std::string(VELP_BIN_DIR) + "/velparse",
                                           "velppos"};
    PtySession s(argv, PtyOptions{.working_dir = paying.dir(), .env = {"VELP_DEVICE_TIMEOUT=2"}});
    ASSERT_TRUE(s.WaitForText("Press any key")) << s.ScreenText();
    s.SendText("x");
    ASSERT_TRUE(s.WaitForRowText(25, "Please enter Operator Number")) << s.ScreenText();
    SignOn(s, "3", "abc");
    s.SendFunctionKey(6);
    ASSERT_TRUE(s.WaitForText("OPEN TAB")) << s.ScreenText();
    s.SendEnter();
    ASSERT_TRUE(s.WaitForText("CASH")) << s.ScreenText();
    s.SendEnter();
    s.WaitExit();
    ASSERT_NE(paying.ReadFile("strace.log").find("+++ killed by SIGKILL"), std::string::npos);
    fs::remove(paying.Path("strace.log"));
    ASSERT_TRUE(fs::exists(paying.Path(kPay)));
  }

  static std::vector<R> Records(const TestSite& site, const std::string& name) {
    return testing::RecordsOf<R>(site.ReadFile(name));
  }

  StatusRecord Status(const TestSite& site) {
    StatusRecord status;
    const std::string bytes = site.ReadFile("stat.dat");
    std::copy_n(bytes.begin(), StatusRecord::kSize, status.bytes.begin());
    return status;
  }

  TestSite paying;
  TestSite copied;
};

TEST_F(PaymentSiteCopyTest, ACopiedSiteCompletesTheStoppedPaymentIntoItsOwnFiles) {
  StopAPayment();
  const std::map<std::string, std::string> left = FilesUnder(paying.dir());
  const StatusRecord before = Status(paying);
  CopySite(paying, copied);

  auto s = StartStation(copied, {.env = {"VELP_DEVICE_TIMEOUT=2"}});
  ASSERT_TRUE(s->WaitForRowText(25, "Please enter Operator Number")) << s->ScreenText();
  SignOn(*s, "3", "abc");
  ASSERT_TRUE(s->WaitForText("HOME PAGE")) << s->ScreenText();
  s->SendFunctionKey(2, true);
  EXPECT_EQ(s->WaitExit(), 0) << s->Stderr();

  // The copied site: the tab's lines on its tape under the check number, the tab empty, the
  // table free, stat.dat moved on, the record gone.
  const std::vector<R> tape = Records(copied, kTape);
  const long first = before.Int(StatusRecord::kRecordCount) + 1;
  const int check = before.Int(StatusRecord::kCheckNumber);
  ASSERT_GT(tape.size(), static_cast<size_t>(first + 1));
  const std::vector<R> tab = Records(paying, kTab);
  for (long i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    R expected = tab[static_cast<size_t>(1 + i)];
    expected.SetInt(R::kTable, 1);
    expected.SetInt(R::kCheckNumber, check);
    EXPECT_EQ(tape[static_cast<size_t>(first - 1 + i)].bytes, expected.bytes);
  }
  EXPECT_EQ(Status(copied).Int(StatusRecord::kRecordCount), first + 1);
  EXPECT_EQ(Status(copied).Int(StatusRecord::kCheckNumber), check + 1);
  EXPECT_EQ(TabHeader(Records(copied, kTab)[0]).NextFree(), 2);
  EXPECT_EQ(copied.ReadFile("Tables.dat")[4], ' ');
  EXPECT_FALSE(fs::exists(copied.Path(kPay)));
  // The directory it was copied from, byte for byte as the stop left it.
  EXPECT_EQ(FilesUnder(paying.dir()), left);
}

TEST_F(PaymentSiteCopyTest, AnOlderRecordOfFilesOutsideTheSiteIsRefusedNamedAndLeft) {
  StopAPayment();
  // The record a station of the first format would have left: the paying site's files by
  // their absolute paths.
  PaymentRecord payment;
  {
    testing::ScopedCwd cwd(paying.dir());
    Site site;
    site.directory = paying.dir();
    ScopedSite installed(site);
    RecordFile tab = RecordFile::Open(kTab, R::kSize, {});
    payment = PlanPayment(tab, {.tab_dos_path = "c:\\PROD\\tab1.chk",
                                .tape_dos_path = "C:\\TAPES\\a122326.TAP",
                                .table_dos_path = "Tables.dat",
                                .table = 1,
                                .check_number = Status(paying).Int(StatusRecord::kCheckNumber)});
  }
  payment.tape_path = paying.Path(kTape);
  payment.status_path = paying.Path("stat.dat");
  payment.table_path = paying.Path("Tables.dat");
  CopySite(paying, copied);
  testing::WriteFileBytes(copied.Path(kPay), testing::OldPaymentRecord(payment));
  const std::map<std::string, std::string> paying_files = FilesUnder(paying.dir());
  const std::map<std::string, std::string> copied_files = FilesUnder(copied.dir());

  auto s = StartStation(copied, {.env = {"VELP_DEVICE_TIMEOUT=2", "VELP_SUPPORT_PHONE=555-0100"}});
  EXPECT_NE(s->WaitExit(), 0);
  EXPECT_NE(s->Stderr().find("velppos: General Error #  75 -  Contact Tech Support: 555-0100."),
            std::string::npos)
      << s->Stderr();
  EXPECT_NE(s->Stderr().find("tab1.chk.pay (names " + paying.Path(kTape) + ", outside the site)"),
            std::string::npos)
      << s->Stderr();
  EXPECT_EQ(FilesUnder(copied.dir()), copied_files) << "the record is left, nothing written";
  EXPECT_EQ(FilesUnder(paying.dir()), paying_files);
}

}  // namespace
}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM
