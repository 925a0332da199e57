// The file a person names to velpconv, velptprt and velprcal: a Linux path as the shell
// completes it opens that file; anything else keeps the DOS rules.
#include "shared/io/file_argument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shared/io/dospath.h"
#include "shared/io/site.h"
#include "shared/records/checkline_record.h"
#include "tapeexport/export.h"
#include "tests/test_util.h"
#ifdef VELP_HAVE_VTERM
#include "tests/pty_harness.h"
#include "tests/recall_site.h"
#include "tests/tapeviewer_tapes.h"
#endif

namespace velp {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// The last component of `dir`: the way back into a temporary directory from its parent.
std::string BaseName(const std::string& dir) { return fs::path(dir).filename().string(); }

// A site in work/ (the current directory, drive C) beside another directory, each file
// holding its own name, so a test sees which file a name opens.
class FileArgumentTest : public ::testing::Test {
 protected:
  // Makes the files under `dir` and returns the site directory.
  static std::string MakeFiles(const std::string& dir) {
    for (const char* name : {"other/tapes/a122526.TAP", "work/tapes/a1.TAP", "x.TAP", "work/x.TAP",
                             "work/C:/TAPES/b.TAP"}) {
      fs::create_directories((fs::path(dir) / name).parent_path());
      WriteFileBytes(dir + "/" + name, name);
    }
    return dir + "/work";
  }

  testing::TempDir tmp_{"velp-file-argument"};
  const std::string dir_ = tmp_.path();
  testing::ScopedCwd cwd_{MakeFiles(dir_)};
  Site site_;
  ScopedSite installed_{site_};
};

TEST_F(FileArgumentTest, ALinuxPathOpensItsFileAndAnythingElseKeepsTheDosRules) {
  struct Row {
    const char* name;
    std::string typed;
    std::string opens;      // the file the name opens, by its contents
    bool unchanged = true;  // the text comes back as typed
  } rows[] = {
      {"up and over", "../other/tapes/a122526.TAP", "other/tapes/a122526.TAP", false},
      {"up to a file a DOS name would find below", "../x.TAP", "x.TAP", false},
      {"the DOS name finds the same file", "tapes/a1.TAP", "work/tapes/a1.TAP"},
      {"absolute", dir_ + "/other/tapes/a122526.TAP", "other/tapes/a122526.TAP"},
      {"a DOS name in another case", "TAPES\\A1.TAP", "work/tapes/a1.TAP"},
      {"a drive letter", "c:\\tapes\\a1.tap", "work/tapes/a1.TAP"},
      {"a drive letter that is also a folder here", "C:/TAPES/b.TAP", "work/C:/TAPES/b.TAP", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string name = FileArgument(row.typed);
    EXPECT_EQ(ReadFileBytes(TranslatePath(name)), row.opens);
    if (row.unchanged) {
      EXPECT_EQ(name, row.typed);
    }
  }
  // A name that names nothing keeps the DOS rules, which then say what is missing.
  for (const std::string typed : {"../other/tapes/none.TAP", "", "C:\\NODIR\\x.TAP"}) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(FileArgument(typed), typed);
  }
}

TEST_F(FileArgumentTest, VelpconvExportsAFileNamedByALinuxPath) {
  CheckLineRecord line = CheckLineRecord::Initial();
  line.SetText(CheckLineRecord::kDescription, "Pint Lager");
  testing::WriteRecords(dir_ + "/other/tapes/a122526.TAP",
                        std::vector<CheckLineRecord>{CheckLineRecord::Initial(), line});
  const testing::RunResult r = testing::RunProgram(std::string(VELP_BIN_DIR) + "/velpconv",
                                                   {"../other/tapes/a122526.TAP"}, dir_ + "/work");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFileBytes(dir_ + "/work/testqa.dat"), tapeexport::ExportLine(line) + "\r\n");
}

#ifdef VELP_HAVE_VTERM

TEST(FileArgumentEndToEndTest, VelprcalTakesATapePathOfLinux) {
  recall_test::RecallSite site;
  const std::string tape_path = "../" + BaseName(site.dir()) + "/tapes/";
  PtySession s({std::string(VELP_BIN_DIR) + "/velprcal", tape_path}, site.dir());
  ASSERT_TRUE(s.started()) << s.error();
  EXPECT_TRUE(s.WaitForRowText(4, "Line 37")) << s.ScreenText();
  s.SendEsc();
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(s.Stderr(), "");
}

TEST(FileArgumentEndToEndTest, VelptprtTakesATapeNamedByALinuxPath) {
  testing::TempDir site("velp-file-argument-site");
  testing::TempDir tapes("velp-file-argument-tapes");
  fs::copy(fs::path(VELP_BIN_DIR) / ".." / "demo-site", site.path(), fs::copy_options::recursive);
  tapeviewer_test::WriteTape(tapes.path() + "/day.TAP", 3);
  PtySession s({std::string(VELP_BIN_DIR) + "/velptprt"}, site.path());
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForRowText(25, "Enter Register Tape : ")) << s.ScreenText();
  s.SendText("../" + BaseName(tapes.path()) + "/day");
  s.SendEnter();
  EXPECT_TRUE(s.WaitForText("ITEM 3")) << s.ScreenText();
  s.SendEsc();
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(s.Stderr(), "");
}

#endif  // VELP_HAVE_VTERM

}  // namespace
}  // namespace velp
