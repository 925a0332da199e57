// Symbolic links in a site: a file that a link takes out of the site's directories is refused
// by every writer, naming it and where it leads, and the file elsewhere keeps its bytes; a link
// to another place of the site, and a drive whose directory is itself a link (a mounted share),
// are written as a plain file is. The resolver alone, each writer of the site's files, the
// tab sorter as a program and the station on a pseudo-terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "operators/operator_file.h"
#include "shared/base/errors.h"
#include "shared/io/file_replacement.h"
#include "shared/io/site.h"
#include "shared/io/site_bounds.h"
#include "shared/records/checkline_record.h"
#include "shared/records/operator_record.h"
#include "shared/records/status_file.h"
#include "shared/records/status_record.h"
#include "shared/records/tab_file.h"
#include "shared/records/table_record.h"
#include "shared/records/tape.h"
#include "tablebuilder/builder.h"
#include "tabsorter/sort.h"
#include "tapeexport/export.h"
#include "tests/support/line_record.h"
#include "tests/support/site_records.h"
#include "tests/test_util.h"

#ifdef VELP_HAVE_VTERM
#include "tests/pos_entry_site.h"
#include "tests/pos_station_session.h"
#include "tests/pos_tabs_fixture.h"
#include "tests/pos_test_site.h"
#include "tests/pty_harness.h"
#endif

namespace velp {
namespace {

namespace fs = std::filesystem;
using R = CheckLineRecord;

// The error `f` throws; its number is 0 when it throws none.
Error ErrorFrom(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e;
  }
  return Error(static_cast<ErrorNumber>(0), "");
}

// The tree every case starts from, in a temporary directory T: the site T/site (the current
// directory), a folder of it T/site/store, a directory outside T/outside, and T/share, a link
// to T/share-real, as drive G.
class SiteLinksTest : public ::testing::Test {
 protected:
  SiteLinksTest() {
    for (const char* dir : {"site/store", "outside", "share-real"}) fs::create_directories(At(dir));
    fs::create_directory_symlink(At("share-real"), At("share"));
    site_.drives.Set('G', At("share"));
  }

  std::string At(const std::string& name) const { return tmp_.path() + "/" + name; }
  std::string InSite(const std::string& name) const { return At("site/" + name); }

  testing::TempDir tmp_{"velp-links"};
  testing::ScopedCwd cwd_{[this] {
    fs::create_directories(tmp_.path() + "/site");
    return tmp_.path() + "/site";
  }()};
  velp::Site site_;
  ScopedSite installed_{site_};
};

TEST_F(SiteLinksTest, WhereAWriteLandsAndWhichLinksAreRefused) {
  for (const char* file :
       {"site/plain.dat", "site/store/file", "outside/file", "share-real/file"}) {
    testing::WriteFileBytes(At(file), "x");
  }
  const auto link = [&](const std::string& target, const std::string& name) {
    fs::create_symlink(target, InSite(name));
  };
  link("store/file", "in.lnk");
  link("in.lnk", "chain.lnk");
  link("store/none", "dangling-in.lnk");
  link(At("outside/file"), "out.lnk");
  link("../outside/file", "up.lnk");
  link("out.lnk", "chain-out.lnk");
  link(At("outside/none"), "dangling-out.lnk");
  link(At("share/file"), "to-drive.lnk");
  fs::create_directory_symlink(At("outside"), InSite("OUTDIR"));
  fs::create_directory_symlink("store", InSite("INDIR"));
  fs::create_symlink(At("site/store/file"), At("outside/back.lnk"));

  struct Row {
    const char* name;
    std::string path;
    std::string lands;  // where the write lands; "" when it is refused
  } rows[] = {
      {"a plain file", "plain.dat", InSite("plain.dat")},
      {"a file not there yet", "new.dat", InSite("new.dat")},
      {"a link to a folder of the site", "in.lnk", InSite("store/file")},
      {"a link to such a link", "chain.lnk", InSite("store/file")},
      {"a link to a file of the site not there yet", "dangling-in.lnk", InSite("store/none")},
      {"a folder linked within the site", "INDIR/file", InSite("store/file")},
      {"a link into drive G, itself a link", "to-drive.lnk", At("share-real/file")},
      {"a file of drive G named through its link", At("share/file"), At("share-real/file")},
      {"a file named outside the site", At("outside/file"), At("outside/file")},
      {"a link named outside the site", At("outside/back.lnk"), InSite("store/file")},
      {"a link out of the site", "out.lnk", ""},
      {"a relative link out of the site", "up.lnk", ""},
      {"a link to a link out of the site", "chain-out.lnk", ""},
      {"a link out of the site to no file", "dangling-out.lnk", ""},
      {"a file in a folder that links out", "OUTDIR/file", ""},
      {"a new file in a folder that links out", "OUTDIR/new", ""},
      {"a link out of the site named by its full path", InSite("out.lnk"), ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (!row.lands.empty()) {
      EXPECT_EQ(SiteWriteTarget(row.path), row.lands);
      continue;
    }
    const Error e = ErrorFrom([&] { SiteWriteTarget(row.path); });
    EXPECT_EQ(e.number(), kErrAccess);
    EXPECT_EQ(e.where().rfind(row.path + " (a link out of the site, to " + At("outside/"), 0), 0u)
        << e.where();
  }
}

// One writer of a site file: the file it writes, what the file holds before, and the write,
// given the DOS folder the file is named in ("" for the site directory, "G:\" for drive G).
struct Writer {
  const char* name;
  std::string file;
  std::string before;
  std::function<void(const std::string& folder)> write;
};

std::string Bytes(const std::vector<R>& records) {
  std::string out;
  for (const R& r : records) out += testing::RecordBytes(r);
  return out;
}

std::string Status(int count) { return testing::RecordBytes(testing::Status("a1.TAP", count, 7)); }

std::vector<Writer> Writers() {
  R header = R::EmptyTabHeader();
  header.SetInt(R::kProductPage, 4);
  const R beer = testing::MakeLine(
      {.line_class = "b", .quantity = 1, .price = " 3", .amount = " 3", .description = "BEER"});
  R tape_opening = R::Initial();
  const OperatorRecord op = testing::Operator("abc", 1, "ALICE");
  TableRecord table;
  table.SetText(TableRecord::kStatus, " ");
  return {
      {"the station's line onto a tab", "tab12.chk", Bytes({R::EmptyTabHeader()}),
       [](const std::string& folder) {
         RecordFile tab = OpenTabFile(folder + "tab12.chk");
         R buffer;
         AppendTabLine(tab, buffer, true, 3, [](R& line) { line.SetText(R::kDescription, "GIN"); });
       }},
      {"the tab sorter", "tab12.chk", Bytes({header, beer, beer}),
       [](const std::string& folder) { tabsorter::SortTabFile(folder + "tab12.chk"); }},
      {"the table file builder", "Tables.dat", testing::RecordBytes(table),
       [](const std::string& folder) {
         tablebuilder::WriteTables(tablebuilder::TableScan{}, folder + "Tables.dat");
       }},
      {"stat.dat", "stat.dat", Status(1),
       [](const std::string&) {
         StatusRecord s = ReadStatus(true);
         s.SetInt(StatusRecord::kCheckNumber, 8);
         WriteStatus(s);
       }},
      {"operator maintenance", "PASSWORD.DAT", testing::RecordBytes(op),
       [op](const std::string& folder) {
         operators::OperatorFile file = operators::OperatorFile::Open(folder + "PASSWORD.DAT");
         file.Write(3, op);
       }},
      {"the register tape", "a1.TAP", Bytes({tape_opening}),
       [beer](const std::string& folder) {
         RecordFile tape = OpenTape(folder + "a1.TAP");
         R line = beer;
         AppendToTape(tape, line, 7);
       }},
      {"the tape export", "testqa.dat", "old export\r\n",
       [](const std::string& folder) {
         tapeexport::ExportFile("input.TAP", folder + "testqa.dat");
       }},
  };
}

TEST_F(SiteLinksTest, EveryWriterRefusesALinkOutOfTheSiteAndFollowsOneWithinIt) {
  testing::WriteFileBytes(InSite("input.TAP"), Bytes({R::Initial(), testing::MakeLine({})}));
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    // stat.dat for the writers that count on it, in the site directory and in drive G's, which
    // the drive case makes the directory of stat.dat.
    const auto fresh = [&] {
      for (const std::string& dir : {InSite(""), At("share-real/")}) {
        testing::WriteFileBytes(dir + "stat.dat", Status(1));
        for (const std::string& f : {w.file, w.file + ".redo"}) fs::remove(dir + f);
      }
      for (const std::string& dir : {At("site/store/"), At("outside/")}) {
        testing::WriteFileBytes(dir + w.file, w.before);
      }
      site_.directory.clear();
    };

    // What the write makes of a plain file in the site directory.
    fresh();
    testing::WriteFileBytes(InSite(w.file), w.before);
    ASSERT_EQ(ErrorFrom([&] { w.write(""); }).number(), 0);
    const std::string written = testing::ReadFileBytes(InSite(w.file));
    ASSERT_NE(written, w.before);

    {
      SCOPED_TRACE("a link to a folder of the site");
      fresh();
      fs::create_symlink("store/" + w.file, InSite(w.file));
      EXPECT_EQ(ErrorFrom([&] { w.write(""); }).number(), 0);
      EXPECT_EQ(testing::ReadFileBytes(At("site/store/" + w.file)), written);
      EXPECT_TRUE(fs::is_symlink(InSite(w.file))) << "the link stays";
    }
    {
      SCOPED_TRACE("a link out of the site");
      fresh();
      fs::create_symlink(At("outside/" + w.file), InSite(w.file));
      const std::set<fs::path> entries(fs::directory_iterator(InSite("")), {});
      const Error e = ErrorFrom([&] { w.write(""); });
      EXPECT_EQ(e.number(), kErrAccess);
      EXPECT_EQ(e.where(),
                w.file + " (a link out of the site, to " + At("outside/" + w.file) + ")");
      EXPECT_EQ(testing::ReadFileBytes(At("outside/" + w.file)), w.before);
      EXPECT_EQ(std::set<fs::path>(fs::directory_iterator(InSite("")), {}), entries);
    }
    {
      SCOPED_TRACE("drive G, whose directory is a link");
      fresh();
      testing::WriteFileBytes(At("share-real/" + w.file), w.before);
      site_.directory = At("share");
      EXPECT_EQ(ErrorFrom([&] { w.write("G:\\"); }).number(), 0);
      EXPECT_EQ(testing::ReadFileBytes(At("share-real/" + w.file)), written);
    }
  }
}

TEST_F(SiteLinksTest, TheTabSorterRefusesATabThatLinksOutOfTheSite) {
  fs::create_directory(InSite("PROD"));
  R header = R::EmptyTabHeader();
  header.SetInt(R::kProductPage, 4);
  const R beer = testing::MakeLine(
      {.line_class = "b", .quantity = 1, .price = " 3", .amount = " 3", .description = "BEER"});
  const std::string tab = Bytes({header, beer, beer});
  testing::WriteFileBytes(At("outside/tab12.chk"), tab);
  fs::create_symlink(At("outside/tab12.chk"), InSite("PROD/tab12.chk"));
  const testing::RunResult r = testing::RunProgram(std::string(VELP_BIN_DIR) + "/velptsrt",
                                                   {"c:\\PROD\\tab12.chk"}, InSite(""));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "velptsrt: PROD/tab12.chk (a link out of the site, to " +
                       At("outside/tab12.chk") + "): error 75 (path/file access error)\n");
  EXPECT_EQ(testing::ReadFileBytes(At("outside/tab12.chk")), tab);
  EXPECT_FALSE(fs::exists(InSite("PROD/tab12.chk.redo")));
}

#ifdef VELP_HAVE_VTERM

// The station rings a line onto table 1 and sends it, with its tab or its table file a link:
// to a folder of the site it works; out of the site the station ends with the general error 75
// naming the file, and the file elsewhere is as it was.
TEST(SiteLinksStationTest, ATabOrTableFileThatLinksOutEndsTheStation) {
  struct Row {
    const char* name;
    const char* file;  // the file of the site made a link
    bool out;          // out of the site, or to its folder "store"
  } rows[] = {
      {"the tab, to a folder of the site", "PROD/tab1.chk", false},
      {"the table file, to a folder of the site", "Tables.dat", false},
      {"the tab, out of the site", "PROD/tab1.chk", true},
      {"the table file, out of the site", "Tables.dat", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    pos_test::TestSite site;
    testing::TempDir outside{"velp-outside"};
    pos_test::WriteEntryProducts(site);
    site.WriteTables({{5, 10, ' '}, {5, 20, ' '}});
    testing::WriteFileBytes(site.Path("PROD/tab1.chk"), testing::RecordBytes(R::EmptyTabHeader()));
    testing::WriteFileBytes(site.Path("posbar.lib"),
                            site.ReadFile("posbar.lib") + pos_test::kTabWindows);
    const std::string base = fs::path(row.file).filename();
    const std::string target = row.out ? outside.path() + "/" + base : site.Path("store/" + base);
    fs::create_directories(fs::path(target).parent_path());
    fs::rename(site.Path(row.file), target);
    fs::create_symlink(target, site.Path(row.file));
    const std::string before = testing::ReadFileBytes(target);

    auto s = pos_test::StartSignedOnStation(site, {.env = {"VELP_DEVICE_TIMEOUT=2"}}, "HOME PAGE");
    s->SendFunctionKey(10);
    ASSERT_TRUE(s->WaitForRowText(25, "Enter Tab Number")) << s->ScreenText();
    s->SendText("1");
    s->SendEnter();
    ASSERT_TRUE(s->WaitForText("Adding to Tab")) << s->ScreenText();
    s->SendText("a");  // a Pint
    s->SendEnter();    // sent: the table is marked in the table file
    if (row.out) {
      EXPECT_NE(s->WaitExit(), 0);
      EXPECT_NE(s->Stderr().find("velppos: General Error #  75"), std::string::npos) << s->Stderr();
      EXPECT_NE(s->Stderr().find(std::string(row.file) + " (a link out of the site, to " + target +
                                 "): error 75 (path/file access error)"),
                std::string::npos)
          << s->Stderr();
      EXPECT_EQ(testing::ReadFileBytes(target), before);
      continue;
    }
    ASSERT_TRUE(s->WaitUntil([&] {
      const std::string tables = site.ReadFile("Tables.dat");  // through the link, if it is one
      return tables.size() > 4 && tables[4] == 'a';
    })) << s->ScreenText();
    EXPECT_TRUE(fs::is_symlink(site.Path(row.file)));
    EXPECT_NE(testing::ReadFileBytes(target), before) << "written through the link";
    s->SendFunctionKey(2, true);
    EXPECT_EQ(s->WaitExit(), 0);
  }
}

#endif  // VELP_HAVE_VTERM

}  // namespace
}  // namespace velp
