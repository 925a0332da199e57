// The small text helpers every layer shares.
#include "shared/base/text.h"

#include <gtest/gtest.h>

namespace velp {
namespace {

// Pins down the edge cases of trimming, ASCII case handling and path splitting and joining with
// literal inputs and results; inner blanks survive a trim.
TEST(Text, TrimDropsBlanksAndTabsAtBothEnds) {
  EXPECT_EQ(Trim("  LPT1 \t"), "LPT1");
  EXPECT_EQ(Trim("\t a b \t"), "a b");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
}

TEST(Text, CaseIsIgnoredForAsciiLettersOnly) {
  EXPECT_TRUE(EqualsIgnoringCase("Tables.dat", "TABLES.DAT"));
  EXPECT_FALSE(EqualsIgnoringCase("tables.dat", "tables.da"));
  EXPECT_FALSE(EqualsIgnoringCase("\x84", "\x8e"));  // code page 437 letters stay apart
  EXPECT_TRUE(StartsWithIgnoringCase("TCP://host:9100", "tcp://"));
  EXPECT_FALSE(StartsWithIgnoringCase("tcp:", "tcp://"));
  EXPECT_TRUE(EndsWithIgnoringCase("velppos.exe", ".EXE"));
  // The text is shorter than the suffix, so it cannot match.
  EXPECT_FALSE(EndsWithIgnoringCase("exe", ".EXE"));
  EXPECT_EQ(ToLower("Layout.SCR"), "layout.scr");
  EXPECT_EQ(ToUpper("velppos.exe"), "VELPPOS.EXE");
}

TEST(Text, JoinPathWritesOneSeparator) {
  EXPECT_EQ(JoinPath("/srv/site", "stat.dat"), "/srv/site/stat.dat");
  EXPECT_EQ(JoinPath("/srv/site/", "stat.dat"), "/srv/site/stat.dat");
  EXPECT_EQ(JoinPath("/", "dev"), "/dev");
  // An empty directory adds no separator; a leading slash would turn a relative name into an
  // absolute one.
  EXPECT_EQ(JoinPath("", "stat.dat"), "stat.dat");
}

TEST(Text, DirectoryOfAPath) {
  EXPECT_EQ(DirectoryOf("/srv/site/stat.dat"), "/srv/site");
  EXPECT_EQ(DirectoryOf("PROD/tab1.chk"), "PROD");
  EXPECT_EQ(DirectoryOf("stat.dat"), ".");
  // The root keeps its slash, so it stays distinct from the "." given for a bare name.
  EXPECT_EQ(DirectoryOf("/stat.dat"), "/");
}

}  // namespace
}  // namespace velp
