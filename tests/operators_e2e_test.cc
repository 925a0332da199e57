// velpoper end to end: started with no arguments in a site directory on a pseudo-terminal, as
// the station's utility menu starts it, keys typed as a manager types them, the screen read
// back and PASSWORD.DAT compared byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shared/base/setup_block.h"
#include "shared/io/programs.h"
#include "tests/operators_site.h"
#include "tests/test_util.h"

#ifdef VELP_HAVE_VTERM
#include "tests/pty_harness.h"
#endif

namespace velp::operators_test {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(VELP_BIN_DIR) + "/velpoper";

TEST(OperatorsProgramTest, HelpSaysWhatItDoes) {
  testing::TempDir dir("velp-operators-help");
  const testing::RunResult r = testing::RunProgram(kProgram, {"--help"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("usage: velpoper\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("PASSWORD.DAT"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(dir.path())) << "--help touches no file";
}

TEST(OperatorsProgramTest, TheStationFindsItByItsDosName) {
  const std::optional<std::string> found = FindProgram("VELPOPER.EXE");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(fs::canonical(*found), fs::canonical(kProgram));
}

#ifdef VELP_HAVE_VTERM

class OperatorsEndToEndTest : public ::testing::Test {
 protected:
  // Starts velpoper as the station runs it: no arguments, in the site directory, with the
  // station's setup block in the environment.
  std::unique_ptr<PtySession> Start() {
    SetupBlock block;
    block.bar_name = "THE TEST BAR";
    auto s = std::make_unique<PtySession>(
        std::vector<std::string>{kProgram},
        PtyOptions{.working_dir = site.dir(),
                   .env = {std::string(kSetupBlockVariable) + "=" + EncodeSetupBlock(block)}});
    EXPECT_TRUE(s->started()) << s->error();
    EXPECT_TRUE(s->WaitForText("OPERATOR MAINTENANCE")) << s->ScreenText();
    return s;
  }

  // Types `text` and Enter unless it fills the field; a full field drops what is typed before
  // the next prompt shows, so then the prompt is waited for.
  static void Field(PtySession& s, const std::string& text, size_t width) {
    s.SendText(text);
    if (text.size() < width) {
      s.SendEnter();
    } else {
      EXPECT_TRUE(s.WaitForQuiet());
    }
  }

  OperatorSite site;
};

TEST_F(OperatorsEndToEndTest, AddChangeListAndDeleteAnOperator) {
  auto s = Start();
  // Add on a missing file: number 1, the file made for its owner only.
  s->SendText("1");
  ASSERT_TRUE(s->WaitForText("ADD AN OPERATOR")) << s->ScreenText();
  ASSERT_TRUE(s->WaitForRowText(18, "Number   1")) << s->ScreenText();
  Field(*s, "Maria Manager", 30);
  ASSERT_TRUE(s->WaitForText("It is not shown")) << s->ScreenText();
  Field(*s, "boss1", 8);
  ASSERT_TRUE(s->WaitForText("access level 1, 2 or 3")) << s->ScreenText();
  Field(*s, "4", 2);  // asked again
  Field(*s, "1", 2);
  ASSERT_TRUE(s->WaitForText("Save this operator?")) << s->ScreenText();
  EXPECT_EQ(s->Text(16, 45, 13), "Maria Manager");
  EXPECT_EQ(s->Text(17, 45, 8), std::string(8, ' '));
  EXPECT_EQ(s->Text(18, 45, 2), "1 ");
  s->SendText("y");
  ASSERT_TRUE(s->WaitForText("Add an operator")) << s->ScreenText();
  EXPECT_EQ(site.Operators(), FileOf({Operator("boss1", 1, "Maria Manager")}));
  struct stat st;
  ASSERT_EQ(stat(site.Path("PASSWORD.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Change operator 1's level to 7.
  s->SendText("2");
  ASSERT_TRUE(s->WaitForText("CHANGE AN OPERATOR")) << s->ScreenText();
  Field(*s, "1", 2);
  ASSERT_TRUE(s->WaitForText("1 name   2 password   3 level")) << s->ScreenText();
  EXPECT_EQ(s->Text(16, 45, 13), "Maria Manager");
  EXPECT_EQ(s->Text(18, 45, 2), " 1");
  s->SendText("3");
  ASSERT_TRUE(s->WaitForText("access level 1, 2 or 3")) << s->ScreenText();
  Field(*s, "7", 2);
  ASSERT_TRUE(s->WaitForText("1 name   2 password   3 level")) << s->ScreenText();
  s->SendText("x");
  ASSERT_TRUE(s->WaitForText("Add an operator")) << s->ScreenText();
  EXPECT_EQ(site.Operators(), FileOf({Operator("boss1", 7, "Maria Manager")}));

  // The list: 1, Down to 99, Up back to 1.
  s->SendText("4");
  ASSERT_TRUE(s->WaitForText("LIST OPERATORS")) << s->ScreenText();
  ASSERT_TRUE(s->WaitForRowText(18, "Number   1")) << s->ScreenText();
  EXPECT_EQ(s->Text(18, 45, 2), " 7");
  s->SendDown();
  ASSERT_TRUE(s->WaitForRowText(18, "Number  99")) << s->ScreenText();
  EXPECT_EQ(s->Text(16, 45, 9), "AVAILABLE");
  EXPECT_EQ(s->Text(18, 45, 2), " 0");
  s->SendUp();
  ASSERT_TRUE(s->WaitForRowText(18, "Number   1")) << s->ScreenText();
  EXPECT_EQ(s->Text(16, 45, 13), "Maria Manager");
  s->SendEsc();
  ASSERT_TRUE(s->WaitForText("Add an operator")) << s->ScreenText();

  // Delete it: the list then shows AVAILABLE and " 0".
  s->SendText("3");
  ASSERT_TRUE(s->WaitForText("DELETE AN OPERATOR")) << s->ScreenText();
  Field(*s, "-1", 2);  // asked again
  Field(*s, "1", 2);
  ASSERT_TRUE(s->WaitForText("Delete this operator?")) << s->ScreenText();
  s->SendText("Y");
  ASSERT_TRUE(s->WaitForText("Add an operator")) << s->ScreenText();
  EXPECT_EQ(site.Operators(), FileOf({OperatorRecord::Free()}));
  s->SendText("4");
  ASSERT_TRUE(s->WaitForText("LIST OPERATORS")) << s->ScreenText();
  ASSERT_TRUE(s->WaitUntil([&] { return s->Text(16, 45, 9) == "AVAILABLE"; })) << s->ScreenText();
  EXPECT_EQ(s->Text(18, 45, 2), " 0");
  EXPECT_EQ(s->ScreenText().find("boss1"), std::string::npos);
  s->SendEsc();
  ASSERT_TRUE(s->WaitForText("Add an operator")) << s->ScreenText();
  s->SendEsc();
  EXPECT_EQ(s->WaitExit(), 0);
}

TEST_F(OperatorsEndToEndTest, AFileItCannotUseIsReportedOnRow25) {
  fs::create_directory(site.Path("PASSWORD.DAT"));
  auto s = Start();
  s->SendText("4");
  const std::string report = "velpoper: PASSWORD.DAT: error 75 (path/file access error)";
  ASSERT_TRUE(s->WaitForRowText(25, report)) << s->ScreenText();
  EXPECT_TRUE(s->WaitUntil([&] { return s->ProcessState() == 'S'; }))
      << "the report waits for a key";
  EXPECT_FALSE(s->exited());
  s->SendText("k");
  EXPECT_EQ(s->WaitExit(), 1);
  EXPECT_EQ(s->Stderr(), report + "\n");
}

// The demo guide's first try: on the demo bar, the new operator becomes number 5.
TEST(OperatorsDemoSiteTest, AddTakesTheDemoBarsFreeNumber5) {
  const fs::path built = fs::path(VELP_BIN_DIR) / ".." / "demo-site";
  ASSERT_TRUE(fs::is_directory(built)) << built << " is not built";
  testing::TempDir dir("velp-operators-demo");
  fs::copy(built, dir.path(), fs::copy_options::recursive);
  const std::string before = testing::ReadFileBytes(dir.path() + "/PASSWORD.DAT");
  ASSERT_EQ(before.size(), 6 * OperatorRecord::kSize);

  PtySession s({kProgram}, dir.path());
  ASSERT_TRUE(s.started()) << s.error();
  ASSERT_TRUE(s.WaitForText("OPERATOR MAINTENANCE")) << s.ScreenText();
  s.SendText("4");
  ASSERT_TRUE(s.WaitForRowText(18, "Number   1")) << s.ScreenText();
  EXPECT_EQ(s.Text(16, 45, 13), "MARIA MANAGER");
  s.SendEsc();
  ASSERT_TRUE(s.WaitForText("Add an operator")) << s.ScreenText();
  s.SendText("1");
  ASSERT_TRUE(s.WaitForRowText(18, "Number   5")) << s.ScreenText();
  s.SendText("Pat Porter");
  s.SendEnter();
  s.SendText("carry5");
  s.SendEnter();
  s.SendText("3");
  s.SendEnter();
  ASSERT_TRUE(s.WaitForText("Save this operator?")) << s.ScreenText();
  s.SendText("y");
  ASSERT_TRUE(s.WaitForText("Add an operator")) << s.ScreenText();
  s.SendEsc();
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(testing::ReadFileBytes(dir.path() + "/PASSWORD.DAT"),
            before.substr(0, 4 * OperatorRecord::kSize) +
                testing::RecordBytes(Operator("carry5", 3, "Pat Porter")) +
                before.substr(5 * OperatorRecord::kSize));
}

#endif  // VELP_HAVE_VTERM

}  // namespace
}  // namespace velp::operators_test
