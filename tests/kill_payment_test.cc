// A payment stopped at each of its stages, from the redo record on disk to stat.dat written,
// and completed by the next open of the tab: the tape holds each paid line once, the tab is
// empty, the table free and the check number moved on, whatever stage it stopped at. A redo
// record cut short or damaged changes nothing; one that comes back after the payment was done
// changes nothing either.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "shared/base/errors.h"
#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"
#include "shared/records/payment_redo.h"
#include "shared/records/redo_file.h"
#include "shared/records/status_record.h"
#include "shared/records/tab_file.h"
#include "shared/records/table_record.h"
#include "shared/records/tape.h"
#include "tests/old_payment_record.h"
#include "tests/temp_site_fixture.h"
#include "tests/test_util.h"

namespace velp {
namespace {

namespace fs = std::filesystem;
using R = CheckLineRecord;

constexpr char kTab[] = "PROD/tab2.chk";
constexpr char kTape[] = "a122326.TAP";

R Line(const std::string& description, const std::string& line_class) {
  R r = R::Initial();
  r.SetText(R::kDescription, description);
  r.SetText(R::kLineClass, line_class);
  r.SetText(R::kAmount, " 3");
  return r;
}

// Table 2's tab of three lines (one voided) on a tape of 3 records, check number 7.
class PaymentRedoTest : public testing::TempSiteFixture {
 protected:
  void SetUp() override {
    // A tape of 3 records: its opening and two lines of the checks before.
    InitialiseTape(kTape);
    {
      RecordFile tape = OpenTape(kTape);
      for (long r : {2L, 3L}) tape.Write(r, Line("Wine", "b").span());
    }
    WriteSiteStatus(kTape, 3, 7);
    std::vector<TableRecord> tables(3);
    for (TableRecord& t : tables) t.SetText(TableRecord::kStatus, " ");
    tables[1].SetText(TableRecord::kStatus, "a");
    testing::WriteRecords<TableRecord>(dir_ + "/Tables.dat", tables);
    R header = R::EmptyTabHeader();
    header.SetInt(R::kOperator, 3);
    header.SetInt(R::kProductPage, 5);
    testing::WriteRecords<R>(dir_ + "/" + kTab,
                             {header, Line("Pint", "b"), Line("Beer", "Z"), Line("Chips", "f")});
  }

  std::map<std::string, std::string> Files() { return FilesIn(dir_); }
  static std::map<std::string, std::string> FilesIn(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const char* name : {kTape, "stat.dat", "Tables.dat", kTab}) {
      files[name] = testing::ReadFileBytes(dir + "/" + name);
    }
    return files;
  }

  // The tab opened as a payment holds it: locked, without replaying anything.
  RecordFile Tab() { return RecordFile::Open(kTab, R::kSize, {.write = true, .durable = true}); }

  PaymentRecord Plan() {
    RecordFile tab = Tab();
    return PlanPayment(tab, {.tab_dos_path = "PROD\\tab2.chk",
                             .tape_dos_path = kTape,
                             .table_dos_path = "Tables.dat",
                             .table = 2,
                             .check_number = 7});
  }

  // The payment of `payment` to its end, as the station makes it.
  void PayWhole(const PaymentRecord& payment) {
    RecordFile tab = Tab();
    WritePaymentRecord(tab.path(), payment);
    ApplyPayment(payment, tab);
    RemovePaymentRecord(tab.path());
  }

  // The tab as the next station opens it.
  void OpenAsTheNextStationDoes() { OpenTabFile("PROD\\tab2.chk").Close(); }

  std::string RedoPath() { return TabPaymentPath(dir_ + "/" + kTab); }
};

TEST_F(PaymentRedoTest, AStoppedPaymentIsCompletedOnceFromEveryStage) {
  const std::map<std::string, std::string> before = Files();
  const PaymentRecord payment = Plan();
  PayWhole(payment);
  const std::map<std::string, std::string> paid = Files();
  {
    // What the payment wrote, byte for byte.
    const std::string tape = paid.at(kTape);
    for (long r = 4; r <= 6; ++r) {
      R line;
      std::copy_n(tape.begin() + (r - 1) * R::kSize, R::kSize, line.bytes.begin());
      EXPECT_EQ(line.Int(R::kCheckNumber), 7);
      EXPECT_EQ(line.Int(R::kTable), 2);
    }
    EXPECT_EQ(tape.substr(6 * R::kSize), before.at(kTape).substr(6 * R::kSize));
    StatusRecord s;
    std::copy_n(paid.at("stat.dat").begin(), StatusRecord::kSize, s.bytes.begin());
    EXPECT_EQ(s.Int(StatusRecord::kRecordCount), 6);
    EXPECT_EQ(s.Int(StatusRecord::kCheckNumber), 8);
    EXPECT_EQ(paid.at("Tables.dat")[TableRecord::kSize + 4], ' ');
    R header;
    std::copy_n(paid.at(kTab).begin(), R::kSize, header.bytes.begin());
    EXPECT_EQ(header.Int(R::kProductPage), 2);
    EXPECT_EQ(TabHeader(header).Generation(), 1);
  }

  // A kill after the redo record leaves the files of the first `done` steps written, in the
  // order the payment writes them (the tape's first line alone, then all of them).
  const std::string first_line_only = before.at(kTape).substr(0, 3 * R::kSize) +
                                      paid.at(kTape).substr(3 * R::kSize, R::kSize) +
                                      before.at(kTape).substr(4 * R::kSize);
  struct Row {
    const char* name;
    std::map<std::string, std::string> written;
  } rows[] = {
      {"the redo record alone", {}},
      {"the tape's first line", {{kTape, first_line_only}}},
      {"the lines", {{kTape, paid.at(kTape)}}},
      {"the lines and the tab", {{kTape, paid.at(kTape)}, {kTab, paid.at(kTab)}}},
      {"all but stat.dat",
       {{kTape, paid.at(kTape)}, {kTab, paid.at(kTab)}, {"Tables.dat", paid.at("Tables.dat")}}},
      {"all of it", paid},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& [name, bytes] : before) testing::WriteFileBytes(dir_ + "/" + name, bytes);
    {
      RecordFile tab = Tab();
      WritePaymentRecord(tab.path(), payment);
    }
    for (const auto& [name, bytes] : row.written) testing::WriteFileBytes(dir_ + "/" + name, bytes);
    OpenAsTheNextStationDoes();
    EXPECT_EQ(Files(), paid);
    EXPECT_FALSE(fs::exists(RedoPath()));
    OpenAsTheNextStationDoes();
    EXPECT_EQ(Files(), paid) << "a second open changes nothing";
  }
}

TEST_F(PaymentRedoTest, ARedoRecordCutShortOrDamagedIsDroppedAndNothingIsWritten) {
  const std::map<std::string, std::string> before = Files();
  const PaymentRecord payment = Plan();
  WritePaymentRecord(dir_ + "/" + kTab, payment);
  const std::string whole = testing::ReadFileBytes(RedoPath());
  std::vector<std::string> bad;
  for (size_t n = 0; n < whole.size(); n += 7) bad.push_back(whole.substr(0, n));
  for (size_t at : {size_t{0}, size_t{9}, whole.size() / 2, whole.size() - 1}) {
    std::string changed = whole;
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    bad.push_back(changed);
  }
  for (const std::string& redo : bad) {
    SCOPED_TRACE(redo.size());
    testing::WriteFileBytes(RedoPath(), redo);
    OpenAsTheNextStationDoes();
    EXPECT_EQ(Files(), before);
    EXPECT_FALSE(fs::exists(RedoPath()));
  }
}

// A removal that a power cut undid brings the record back after stat.dat counted the lines:
// a line rung on the tab since stays, and the tape is not written again.
TEST_F(PaymentRedoTest, ARedoRecordThatComesBackAfterThePaymentChangesNothing) {
  const PaymentRecord payment = Plan();
  {
    RecordFile tab = Tab();
    ApplyPayment(payment, tab);
    R header;
    tab.ReadRequired(1, header.span());
    header.SetInt(R::kProductPage, 3);
    tab.Write(2, Line("Wine", "b").span());
    tab.Write(1, header.span());
    WritePaymentRecord(tab.path(), payment);
  }
  const std::map<std::string, std::string> after = Files();
  OpenAsTheNextStationDoes();
  EXPECT_EQ(Files(), after);
  EXPECT_FALSE(fs::exists(RedoPath()));
}

// The export reads a tab without its lock: with a payment record beside it, it opens the tab
// for update first, so the payment is completed before the tab is read.
TEST_F(PaymentRedoTest, TheExportOfAStoppedPaymentSeesTheTabPaid) {
  const PaymentRecord payment = Plan();
  PayWhole(payment);
  const std::map<std::string, std::string> paid = Files();
  SetUp();
  WritePaymentRecord(dir_ + "/" + kTab, payment);
  const testing::RunResult run =
      testing::RunProgram(std::string(VELP_BIN_DIR) + "/velpconv", {"c:\\PROD\\tab2.chk"}, dir_);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Files(), paid) << "completed before the export read the tab";
  EXPECT_FALSE(fs::exists(RedoPath()));
}

// A site copied or restored to another directory completes the payment it holds into its own
// files: the record names them through the site's drives, and the old directory is not touched.
TEST_F(PaymentRedoTest, ASiteCopiedElsewhereCompletesAStoppedPaymentIntoItsOwnFiles) {
  const PaymentRecord payment = Plan();
  PayWhole(payment);
  const std::map<std::string, std::string> paid = Files();
  SetUp();
  WritePaymentRecord(dir_ + "/" + kTab, payment);
  const std::map<std::string, std::string> stopped = Files();
  const std::string record = testing::ReadFileBytes(RedoPath());

  testing::TempDir copy("velp-pay-copy");
  fs::copy(dir_, copy.path(), fs::copy_options::recursive);
  {
    testing::ScopedCwd cwd(copy.path());
    Site there;
    there.directory = copy.path();
    ScopedSite installed(there);
    OpenAsTheNextStationDoes();
  }
  EXPECT_EQ(FilesIn(copy.path()), paid);
  EXPECT_FALSE(fs::exists(TabPaymentPath(copy.path() + "/" + kTab)));
  EXPECT_EQ(Files(), stopped) << "the old directory's files are as they were";
  EXPECT_EQ(testing::ReadFileBytes(RedoPath()), record);
}

// What a station does with a record it did not write itself: an older station's, with absolute
// paths, is completed when they all lie inside the site, and refused otherwise; a record of an
// unknown format, another station's, or one for another tape is refused. A refused record is
// left beside the tab, named in the error, and nothing is written.
TEST_F(PaymentRedoTest, ARecordThisStationCannotCompleteIsRefusedAndLeft) {
  const std::map<std::string, std::string> before = Files();
  const PaymentRecord payment = Plan();
  PayWhole(payment);
  const std::map<std::string, std::string> paid = Files();
  testing::TempDir elsewhere("velp-pay-old-site");
  fs::copy(dir_, elsewhere.path(), fs::copy_options::recursive);
  auto old_format = [&](const std::string& dir) {
    PaymentRecord p = payment;
    p.tape_path = fs::absolute(dir + "/" + kTape).string();
    p.status_path = fs::absolute(dir + "/stat.dat").string();
    p.table_path = fs::absolute(dir + "/Tables.dat").string();
    return testing::OldPaymentRecord(p);
  };
  auto resealed = [&](const PaymentRecord& p, char version) {
    WritePaymentRecord(dir_ + "/" + kTab, p);
    std::string body;
    EXPECT_TRUE(redo::Unseal(testing::ReadFileBytes(RedoPath()), &body));
    body[7] = version;
    return redo::Seal(body);
  };
  PaymentRecord other_station = payment;
  other_station.station = "BAR2";
  PaymentRecord other_tape = payment;
  other_tape.tape_opening.SetText(CheckLineRecord::kTimeStamp, "0800");
  PaymentRecord past_the_lines = payment;
  past_the_lines.first = 10;  // unused records between the tape's lines and the payment's
  PaymentRecord linux_path = payment;
  linux_path.tape_path = fs::absolute(elsewhere.path() + "/" + kTape).string();
  struct Row {
    const char* name;
    std::string record;
    int error;  // 0: completed
    std::string named;
  } rows[] = {
      {"an older record of files inside the site", old_format(dir_), 0, ""},
      {"an older record of another directory's files", old_format(elsewhere.path()), kErrAccess,
       "outside the site"},
      {"a record of a format this program does not know", resealed(payment, '7'), kErrAccess,
       "format this program does not know"},
      {"another station's payment", resealed(other_station, '2'), kErrFileHeld, "station BAR2"},
      {"a payment to another tape", resealed(other_tape, '2'), kErrAccess,
       "is not the tape the payment was made to"},
      {"a record naming a tape outside the site by its Linux path", resealed(linux_path, '2'),
       kErrAccess, "outside the site"},
      {"a payment whose lines would not follow the tape's", resealed(past_the_lines, '2'),
       kErrAccess, "lines end before record 9"},
  };
  site_.station_name = "BAR1";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& [name, bytes] : before) testing::WriteFileBytes(dir_ + "/" + name, bytes);
    testing::WriteFileBytes(RedoPath(), row.record);
    if (row.error == 0) {
      OpenAsTheNextStationDoes();
      EXPECT_EQ(Files(), paid);
      EXPECT_FALSE(fs::exists(RedoPath()));
      continue;
    }
    try {
      OpenAsTheNextStationDoes();
      ADD_FAILURE() << "completed";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), row.error) << e.what();
      EXPECT_NE(std::string(e.what()).find(row.error == kErrFileHeld ? kTab : "tab2.chk.pay"),
                std::string::npos)
          << e.what();
      EXPECT_NE(std::string(e.what()).find(row.named), std::string::npos) << e.what();
    }
    EXPECT_EQ(Files(), before) << "nothing written";
    EXPECT_EQ(testing::ReadFileBytes(RedoPath()), row.record) << "the record is left";
    EXPECT_EQ(PaymentOfAnotherStation(dir_ + "/" + kTab), row.error == kErrFileHeld);
  }
  EXPECT_EQ(FilesIn(elsewhere.path()), paid) << "the other directory is not touched";
}

}  // namespace
}  // namespace velp
