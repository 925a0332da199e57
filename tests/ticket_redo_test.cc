// The send's redo record as any opener of a tab finds it: a whole one printed again through
// the opener's printer and its lines marked, one cut short or changed dropped unprinted, one of
// a format this program does not know refused and left.
#include "shared/records/ticket_redo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/base/errors.h"
#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"
#include "shared/records/redo_file.h"
#include "shared/records/tab_file.h"
#include "tests/temp_site_fixture.h"
#include "tests/test_util.h"

namespace velp {
namespace {

namespace fs = std::filesystem;
using R = CheckLineRecord;
using namespace velp::testing;

R Line(const std::string& description, const std::string& line_class, const std::string& sent) {
  R r = R::EmptyTabHeader();
  r.SetText(R::kDescription, description);
  r.SetText(R::kLineClass, line_class);
  r.SetText(R::kSent, sent);
  return r;
}

// tab12.chk in a fresh site (drive C): Fries unsent, a Pint already sent, Soup and a Cola unsent.
// The send's record names the Fries and the Soup for the kitchen and the Cola for the order
// printer, each on a spool of the site.
class TicketRedoTest : public testing::TempSiteFixture {
 protected:
  TicketRedoTest() {
    R header = R::EmptyTabHeader();
    header.SetInt(R::kProductPage, 6);
    tab_ = {header, Line("Fries", "f", ""), Line("Pint", "b", "P"), Line("Soup", "F", ""),
            Line("Cola", "b", "")};
    WriteRecords<R>(tab_path_, tab_);
    ticket_.table = 12;
    ticket_.repeat_heading = "REPRINT\r\n";
    ticket_.jobs = {{TicketPrinter::kKitchen, "KITCHEN.SPL", " 1 Fries\r\n 1 Soup\r\n"},
                    {TicketPrinter::kOrder, "c:\\ORDER.SPL", " 1 Cola\r\n"}};
    ticket_.lines = {{2, tab_[1]}, {4, tab_[3]}, {5, tab_[4]}};
  }

  // Opens the tab as every reader does; the jobs printed again are noted, not printed.
  void OpenTab() {
    RecordFile tab = OpenTabFile(dos_path_, false, [&](const TicketJob& job, const std::string& h) {
      reprinted_.push_back(job.device + ": " + h + job.text);
    });
    tab.Close();
  }
  std::string Sent(long r) { return RecordAt<R>(ReadFileBytes(tab_path_), r).Text(R::kSent); }
  bool Stopped() { return fs::exists(TicketRecordPath(tab_path_)); }

  const std::string dos_path_ = "c:\\PROD\\tab12.chk";
  const std::string tab_path_ = dir_ + "/PROD/tab12.chk";
  std::vector<R> tab_;
  TicketRecord ticket_;
  std::vector<std::string> reprinted_;
};

TEST_F(TicketRedoTest, AWholeRecordIsPrintedAgainOnceAndItsLinesMarked) {
  WriteTicketRecord(tab_path_, ticket_);
  EXPECT_EQ(TabsWithTickets(dir_ + "/PROD"), std::vector<std::string>{tab_path_});
  OpenTab();
  EXPECT_EQ(reprinted_, (std::vector<std::string>{"KITCHEN.SPL: REPRINT\r\n 1 Fries\r\n 1 Soup\r\n",
                                                  "c:\\ORDER.SPL: REPRINT\r\n 1 Cola\r\n"}));
  for (long r : {2, 3, 4, 5}) EXPECT_EQ(Sent(r), "P     ") << r;
  EXPECT_FALSE(Stopped());
  EXPECT_TRUE(TabsWithTickets(dir_ + "/PROD").empty());
  OpenTab();
  EXPECT_EQ(reprinted_.size(), 2u) << "settled once";
}

TEST_F(TicketRedoTest, WithoutAPrinterOfItsOwnTheOpenerPrintsToTheDevicesTheRecordNames) {
  WriteTicketRecord(tab_path_, ticket_);
  OpenTabFile(dos_path_).Close();
  EXPECT_EQ(ReadFileBytes(dir_ + "/KITCHEN.SPL"), "REPRINT\r\n 1 Fries\r\n 1 Soup\r\n");
  EXPECT_EQ(ReadFileBytes(dir_ + "/ORDER.SPL"), "REPRINT\r\n 1 Cola\r\n");
  EXPECT_EQ(Sent(4), "P     ");
  EXPECT_FALSE(Stopped());
}

// What the tab shows decides: a line marked means every job was taken (only the marks are
// finished); a line changed, or a new generation, means the record outlived its send.
TEST_F(TicketRedoTest, TheTabSaysWhetherTheSendNeedsPrintingAgain) {
  struct Row {
    const char* name;
    long record;     // the record changed before the open (0: none)
    R line;          // what it holds then
    int generation;  // of the header
    size_t reprints;
    bool marked;
  } rows[] = {
      {"as the send found it", 0, {}, 0, 2, true},
      {"Soup marked", 4, Line("Soup", "F", "P"), 0, 0, true},
      {"Soup voided", 4, Line("Soup", "Z", ""), 0, 0, false},
      {"another line in its place", 2, Line("Chips", "f", ""), 0, 0, false},
      {"paid or sorted since", 0, {}, 1, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<R> tab = tab_;
    if (row.record > 0) tab[static_cast<size_t>(row.record - 1)] = row.line;
    for (int g = 0; g < row.generation; ++g) TabHeader(tab[0]).NextGeneration();
    WriteRecords<R>(tab_path_, tab);
    WriteTicketRecord(tab_path_, ticket_);
    reprinted_.clear();
    OpenTab();
    EXPECT_EQ(reprinted_.size(), row.reprints);
    EXPECT_EQ(Sent(5), row.marked ? "P     " : "      ");
    EXPECT_FALSE(Stopped());
  }
}

TEST_F(TicketRedoTest, ARecordCutShortOrChangedIsDroppedUnprinted) {
  WriteTicketRecord(tab_path_, ticket_);
  const std::string whole = ReadFileBytes(TicketRecordPath(tab_path_));
  const std::string tab = ReadFileBytes(tab_path_);
  std::vector<std::string> damaged;
  for (size_t n = 0; n < whole.size(); ++n) damaged.push_back(whole.substr(0, n));
  for (size_t at = 0; at < whole.size(); ++at) {
    damaged.push_back(whole);
    damaged.back()[at] = static_cast<char>(damaged.back()[at] ^ 0x20);
  }
  for (const std::string& bytes : damaged) {
    WriteFileBytes(TicketRecordPath(tab_path_), bytes);
    OpenTab();
    ASSERT_TRUE(reprinted_.empty()) << bytes.size() << " bytes";
    ASSERT_EQ(ReadFileBytes(tab_path_), tab);
    ASSERT_FALSE(Stopped());
  }
}

TEST_F(TicketRedoTest, ARecordOfAnotherFormatIsRefusedAndLeft) {
  std::string body = "VELPTICK";
  redo::PutLE(&body, 2, 4);
  const std::string bytes = redo::Seal(body + "of a later program");
  WriteFileBytes(TicketRecordPath(tab_path_), bytes);
  const std::string tab = ReadFileBytes(tab_path_);
  try {
    OpenTab();
    ADD_FAILURE() << "opened";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kErrAccess);
    EXPECT_TRUE(fs::equivalent(e.where(), TicketRecordPath(tab_path_))) << e.where();
  }
  EXPECT_EQ(ReadFileBytes(TicketRecordPath(tab_path_)), bytes);
  EXPECT_EQ(ReadFileBytes(tab_path_), tab);
  EXPECT_TRUE(reprinted_.empty());
}

}  // namespace
}  // namespace velp
