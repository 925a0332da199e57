// The screen manager: command syntax in either case, the two screen buffers, windows drawn
// from a library file into their area only, and what a damaged library or command does.
#include "shared/screen/screen_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_util.h"

namespace velp {
namespace {

// A missing tilde is added at the front and a missing slash at the end, each judged on its own, so
// text that already has one of them never gets a second. The short inputs pin this down: "/" and
// "~" both become "~/", and so does the empty string.
TEST(ScreenCommandTest, SenderCompletesTheCommand) {
  struct Row {
    const char* name;
    const char* text;
    const char* sent;
  };
  const Row rows[] = {
      {"both added", "x:s=#1", "~x:s=#1/"},
      {"complete command unchanged", "~x:b=#2/", "~x:b=#2/"},
      {"tilde only missing", "x:l=posbar/", "~x:l=posbar/"},
      {"slash only missing", "~X:S=#1", "~X:S=#1/"},
      {"empty", "", "~/"},
      {"a lone slash", "/", "~/"},
      {"a lone tilde", "~", "~/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CompleteScreenCommand(row.text), row.sent);
  }
}

// Runs in its own temporary directory, which is the current directory the "l" command reads
// libraries from; the screen starts with a pattern of distinct cells and the cursor at (7, 9).
class ScreenManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { Pattern(screen_); }

  // The attribute is the row number and the letter steps along the columns, so a cell drawn one
  // row or column off shows up as a difference. For example, (1,1) holds 'A' + 8 = 'I' with
  // attribute 1. Letters repeat after 26 columns, so a shift by exactly that much within a row
  // would go unseen.
  static void Pattern(Screen& s) {
    for (int r = 1; r <= Screen::kRows; ++r) {
      for (int c = 1; c <= Screen::kCols; ++c) {
        s.PutCell(r, c, static_cast<uint8_t>('A' + (r * 7 + c) % 26), static_cast<uint8_t>(r));
      }
    }
    // Set last, so that the cursor is known whatever the loop did. Tests that draw a window
    // compare against it and so also require that drawing leaves the cursor alone.
    s.Locate(7, 9);
  }

  void WriteLibrary(const std::string& name, const std::string& text) {
    testing::WriteFileBytes(dir_ + "/" + name, text);
  }

  // The screen after `commands`, compared cell by cell and cursor with `want`.
  void ExpectScreen(const Screen& want) {
    // Cells are stored row by row, 80 to a row, so index 1842 is reported as row 24, column 3. The
    // first difference ends the check, which keeps a wrong screen from printing up to 2000
    // failures.
    for (size_t i = 0; i < want.cells().size(); ++i) {
      const Cell& got = screen_.cells()[i];
      const Cell& w = want.cells()[i];
      if (got != w) {
        // The character goes out as it is, while int{} makes the attribute print as a number
        // instead of as another character.
        ADD_FAILURE() << "row " << i / 80 + 1 << " column " << i % 80 + 1 << ": got '" << got.ch
                      << "'/" << int{got.attr} << ", want '" << w.ch << "'/" << int{w.attr};
        return;
      }
    }
    EXPECT_EQ(screen_.row(), want.row());
    EXPECT_EQ(screen_.col(), want.col());
  }

  // Declaration order matters here: dir_ is read from tmp_, cwd_ needs dir_, and manager_ is bound
  // to screen_. Destruction runs in reverse, so cwd_ is gone before tmp_ is.
  testing::TempDir tmp_{"velp-screenmgr"};
  const std::string dir_ = tmp_.path();
  testing::ScopedCwd cwd_{dir_};
  Screen screen_;
  ScreenManager manager_{screen_};
};

// Colours are given as foreground,background and end up as background * 16 + foreground, so the
// frame's 15,1 is attribute 0x1F. Text positions count from 1 at the window's top left: with the
// window at (2,2), text 2,2 starts at screen (2+2-1, 2+2-1) = (3,3), just inside the frame.
constexpr char kBoxLibrary[] =
    "# a small test library\n"
    "\n"
    "window box\n"
    "  fill 7,1\n"
    "  frame double 15,1\n"
    "  text 2,2 14,1 \"Hi\"\n"
    "end\n";

TEST_F(ScreenManagerTest, CommandsWorkInEitherCase) {
  WriteLibrary("posbar.lib", kBoxLibrary);
  // The file on disk is posbar.lib, so the upper-case form passes only if the library name is
  // matched without regard to case.
  const char* const loads[] = {"~x:l=posbar/", "~X:L=posbar/", "~X:L=POSBAR/"};
  const char* const shows[] = {"~x:s=box,(2,2),(4,6),(2,2)/", "~X:S=BOX,(2,2),(4,6),(2,2)/",
                               "~x:S=Box,(2,2),(4,6),(2,2)/"};
  Screen reference;
  Pattern(reference);
  {
    ScreenManager m(reference);
    m.Execute(loads[0]);
    m.Execute(shows[0]);
  }
  // Without this check a command that drew nothing would leave both screens with the plain
  // pattern, and all nine comparisons below would still pass.
  ASSERT_EQ(reference.at(2, 2).ch, 0xC9);  // the window was drawn
  for (const char* load : loads) {
    for (const char* show : shows) {
      SCOPED_TRACE(std::string(load) + " " + show);
      Pattern(screen_);
      // A new manager for each pair starts with no library, so a load that fails cannot be hidden
      // by the one before it.
      ScreenManager m(screen_);
      m.Execute(load);
      m.Execute(show);
      EXPECT_TRUE(m.diagnostics().empty());
      ExpectScreen(reference);
    }
  }
}

TEST_F(ScreenManagerTest, BuffersRestoreTheScreenAndCursorExactly) {
  // Copied before any change, as the independent record that buffer 1 is later compared with. The
  // comparison covers cells and cursor, not the current drawing colour.
  Screen saved1 = screen_;
  manager_.Execute("~x:b=#1/");

  screen_.SetColor(15, 4);
  screen_.Clear();
  screen_.Locate(20, 30);
  screen_.Write("changed");
  Screen saved2 = screen_;
  manager_.Execute("~X:B=#2/");

  // Blanks the screen so that a restore that does nothing cannot pass.
  screen_.Clear();
  manager_.Execute("~x:s=#1/");
  ExpectScreen(saved1);
  manager_.Execute("~X:S=#2/");
  ExpectScreen(saved2);
  manager_.Execute("~x:s=#1/");  // a buffer can be restored more than once
  ExpectScreen(saved1);
}

TEST_F(ScreenManagerTest, OnlyBuffersOneAndTwoExist) {
  const Screen first = screen_;
  manager_.Execute("~x:b=#1/");
  screen_.Clear();
  // These saves run while the screen is blank. If "#12" or "#-1" were taken for buffer 1, the
  // blank screen would replace the saved pattern and the last restore in this test would fail.
  for (const char* save : {"~x:b=#3/", "~x:b=#0/", "~x:b=#12/", "~x:b=#-1/"}) {
    manager_.Execute(save);
  }
  // Makes the current screen differ from the blank one the refused saves saw, so restoring any
  // such copy would be noticed. Buffer 2 is in the list below because it was never saved.
  screen_.Write("later");
  const Screen later = screen_;
  for (const char* restore : {"~x:s=#3/", "~x:s=#0/", "~x:s=#12/", "~x:s=#-1/", "~x:s=#2/"}) {
    SCOPED_TRACE(restore);
    manager_.Execute(restore);
    ExpectScreen(later);
  }
  manager_.Execute("~x:s=#1/");
  ExpectScreen(first);
}

TEST_F(ScreenManagerTest, WindowIsClippedToItsAreaAndTouchesNothingElse) {
  WriteLibrary("site.lib",
               "window panel\n"
               "  fill 7,1\n"
               "  frame single 15,1\n"
               "  text 2,3 14,4 \"too long for the area\"\n"
               "  text 9,1 7,1 \"below the area\"\n"
               "  text 1,12 7,1 \"right of it\"\n"
               "end\n");
  manager_.Execute("~x:l=site/");
  // The streamed message is evaluated only when the assertion fails, and then the list is not
  // empty, so index 0 exists.
  ASSERT_TRUE(manager_.diagnostics().empty()) << manager_.diagnostics()[0];

  Screen want = screen_;
  // The area is 4 rows by 11 columns. Text at 9,1 would land on row 3+9-1 = 11 and text at 1,12 on
  // column 10+12-1 = 21, both outside, so neither appears in the expected screen.
  const int r1 = 3, c1 = 10, r2 = 6, c2 = 20;
  for (int r = r1; r <= r2; ++r) {
    for (int c = c1; c <= c2; ++c) {
      const bool top = r == r1, bottom = r == r2, left = c == c1, right = c == c2;
      uint8_t ch = ' ';
      if (top && left)
        ch = 0xDA;
      else if (top && right)
        ch = 0xBF;
      else if (bottom && left)
        ch = 0xC0;
      else if (bottom && right)
        ch = 0xD9;
      else if (top || bottom)
        ch = 0xC4;
      else if (left || right)
        ch = 0xB3;
      want.PutCell(r, c, ch, ch == ' ' ? 0x17 : 0x1F);
    }
  }
  const std::string text = "too long for the area";
  // Text 2,3 starts at (4,12) and has room for nine characters, up to column 20. It is drawn after
  // the frame, so its ninth character, a blank in 0x4E, replaces the right border there: text is
  // clipped to the area, not to the inside of the frame.
  for (int c = c1 + 2, i = 0; c <= c2; ++c, ++i) want.PutCell(r1 + 1, c, text[i], 0x4E);

  manager_.Execute("~x:s=panel,(3,10),(6,20),(3,10)/");
  ExpectScreen(want);
}

// The frame is laid out on the full area and then cut off, not shrunk to fit. Hence (24,80) is a
// piece of the top edge rather than a corner, and (25,80) is plain fill, because the right and
// bottom edges lie off the screen.
TEST_F(ScreenManagerTest, AreaPastTheScreenEdgeIsClippedToTheScreen) {
  WriteLibrary("site.lib", "window wide\n  fill 0,7\n  frame double 0,7\nend\n");
  manager_.Execute("~x:l=site/");
  manager_.Execute("~x:s=wide,(24,79),(30,99),(24,79)/");
  Screen want;
  Pattern(want);
  want.PutCell(24, 79, 0xC9, 0x70);
  want.PutCell(24, 80, 0xCD, 0x70);
  want.PutCell(25, 79, 0xBA, 0x70);
  want.PutCell(25, 80, ' ', 0x70);
  ExpectScreen(want);
}

// A section placed at exactly the command's top left wins, then the section of that name without a
// position; if there is neither, nothing is drawn. The position may be written with or without
// brackets, and names match in either case.
TEST_F(ScreenManagerTest, PositionedSectionIsChosenByTheTopLeft) {
  WriteLibrary("posbar.lib",
               "window ringck [2,9]\n  text 1,1 7,0 \"left\"\nend\n"
               "window RINGCK 9,49\n  text 1,1 7,0 \"right\"\nend\n"
               "window ringck\n  text 1,1 7,0 \"other\"\nend\n"
               "window only 5,5\n  text 1,1 7,0 \"only\"\nend\n");
  manager_.Execute("~x:l=posbar/");
  ASSERT_TRUE(manager_.diagnostics().empty()) << manager_.diagnostics()[0];
  struct Row {
    const char* name;
    const char* command;
    int row, col;
    std::string shown;  // "" when nothing may change
  };
  const Row rows[] = {
      {"left part", "~x:s=ringck,(2,9),(23,48),(2,9)/", 2, 9, "left"},
      {"right part", "~x:s=ringck,(9,49),(23,76),(9,49)/", 9, 49, "right"},
      {"elsewhere the plain section", "~x:s=ringck,(3,9),(23,48),(3,9)/", 3, 9, "other"},
      {"placed only, at its place", "~x:s=only,(5,5),(6,20),(5,5)/", 5, 5, "only"},
      {"placed only, elsewhere", "~x:s=only,(5,6),(6,20),(5,6)/", 5, 6, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pattern(screen_);
    Screen want = screen_;
    for (size_t i = 0; i < row.shown.size(); ++i) {
      want.PutCell(row.row, row.col + static_cast<int>(i), row.shown[i], 7);
    }
    manager_.Execute(row.command);
    ExpectScreen(want);
  }
}

TEST_F(ScreenManagerTest, MalformedSectionsAreReportedAndTheOthersStillShow) {
  WriteLibrary("Site.lib",
               "window good1\n  text 1,1 7,0 \"one\"\nend\n"          // 1-3
               "window bad1\n  fil 7,0\nend\n"                        // 4-6
               "window bad2\n  text 1,x 7,0 \"x\"\nend\n"             // 7-9
               "window bad3\n  text 1,1 7,0 \"open\nend\n"            // 10-12
               "window bad4\n  fill 32,0\n  frame triple 7,0\nend\n"  // 13-16
               "window bad5\n  text 1,1 7,0 \"\xE2\x82\xAC\"\nend\n"  // 17-19
               "window bad6\n  fill 7,0\n"                            // 20-21
               "window good2\n  text 1,1 7,0 \"two\"\nend\n"          // 22-24
               "window bad7 [0,3]\nend\n"                             // 25-26
               "fill 7,0\n"                                           // 27
               "window bad8\n  text 1,1 7,0 \"\\n\"\nend\n"           // 28-30
               "window bad9\n  text 1,1 7,0 \"x\" junk\nend\n"        // 31-33
               "window good3\n  text 1,1 7,0 \"q\\\"\\\\\"\nend\n"    // 34-36
               "window bad10\n");                                     // 37
  manager_.Execute("~x:l=site/");
  const std::vector<std::string> want = {
      "Site.lib:5: unknown directive \"fil\"",
      "Site.lib:8: expected ROW,COL",
      "Site.lib:11: missing quote after the text",
      "Site.lib:14: colours out of range (FG 0-31, BG 0-15)",
      "Site.lib:18: text has a character that is not a code page 437 glyph",
      "Site.lib:20: window \"bad6\" has no end",
      "Site.lib:25: position off the screen (rows 1-25, columns 1-80)",
      "Site.lib:27: \"fill\" outside a window section",
      "Site.lib:29: unknown escape in the text (only \\\" and \\\\)",
      "Site.lib:32: unexpected text \"junk\"",
      "Site.lib:37: window \"bad10\" has no end",
  };
  EXPECT_EQ(manager_.diagnostics(), want);
  for (const char* name : {"good1", "good2", "GOOD3"}) EXPECT_TRUE(manager_.HasWindow(name));
  for (const char* name :
       {"bad1", "bad2", "bad3", "bad4", "bad5", "bad6", "bad7", "bad8", "bad9", "bad10"}) {
    EXPECT_FALSE(manager_.HasWindow(name)) << name;
  }

  Screen want_screen = screen_;
  want_screen.PutCell(1, 1, 'o', 7);
  want_screen.PutCell(1, 2, 'n', 7);
  want_screen.PutCell(1, 3, 'e', 7);
  want_screen.PutCell(3, 1, 'q', 7);
  want_screen.PutCell(3, 2, '"', 7);
  want_screen.PutCell(3, 3, '\\', 7);
  manager_.Execute("~x:s=good1,(1,1),(1,10),(1,1)/");
  manager_.Execute("~x:s=bad1,(2,1),(2,10),(2,1)/");
  manager_.Execute("~x:s=good3,(3,1),(3,10),(3,1)/");
  ExpectScreen(want_screen);
}

TEST_F(ScreenManagerTest, TextIsCodePage437) {
  WriteLibrary("posbar.lib", "window t\n  text 1,1 15,1 \"╔═╗ £\"\nend\n");
  manager_.Execute("~x:l=posbar/");
  manager_.Execute("~x:s=t,(4,4),(4,20),(4,4)/");
  // The library is UTF-8 text, and each glyph becomes one code page 437 byte and takes one cell,
  // however many bytes it had in the file. Offset 3 is column 4, where the window starts.
  EXPECT_EQ(screen_.RowText(4).substr(3, 5), "\xC9\xCD\xBB \x9C");
  EXPECT_EQ(screen_.at(4, 4).attr, 0x1F);
}

TEST_F(ScreenManagerTest, UnknownOrMalformedCommandsChangeNothing) {
  WriteLibrary("posbar.lib", kBoxLibrary);
  WriteLibrary("other.lib", "window other\n  fill 7,1\nend\n");
  struct Row {
    const char* name;
    const char* command;
  };
  // Execute takes a command as it stands and does not add a missing tilde or slash. An area needs
  // exactly three pairs without blanks, with the top left on the screen; a bottom right past the
  // edge is merely clipped, but a number too big for an int makes the command invalid. Buffer
  // numbers must be exactly 1 or 2, so "01" is refused.
  const Row rows[] = {
      {"unknown letter", "~x:q=box/"},
      {"unknown prefix", "~y:s=box,(2,2),(4,6),(2,2)/"},
      {"no colon", "~xs=box,(2,2),(4,6),(2,2)/"},
      {"no tilde", "x:s=box,(2,2),(4,6),(2,2)/"},
      {"no slash", "~x:s=box,(2,2),(4,6),(2,2)"},
      {"empty", ""},
      {"bare", "~/"},
      {"unknown window", "~x:s=nosuch,(2,2),(4,6),(2,2)/"},
      {"two pairs", "~x:s=box,(2,2),(4,6)/"},
      {"four pairs", "~x:s=box,(2,2),(4,6),(2,2),(2,2)/"},
      {"not a number", "~x:s=box,(2,b),(4,6),(2,2)/"},
      {"negative", "~x:s=box,(-2,2),(4,6),(-2,2)/"},
      {"row zero", "~x:s=box,(0,2),(4,6),(0,2)/"},
      {"corners reversed", "~x:s=box,(4,6),(2,2),(4,6)/"},
      {"top left off the screen", "~x:s=box,(26,2),(30,6),(26,2)/"},
      {"huge number", "~x:s=box,(2,2),(4,99999999999),(2,2)/"},
      {"blanks", "~x:s=box, (2,2),(4,6),(2,2)/"},
      {"trailing text", "~x:s=box,(2,2),(4,6),(2,2)x/"},
      {"no name", "~x:s=,(2,2),(4,6),(2,2)/"},
      {"unsaved buffer", "~x:s=#2/"},
      {"buffer 3", "~x:s=#3/"},
      {"buffer 0", "~x:s=#0/"},
      {"buffer 01", "~x:s=#01/"},
      {"no buffer number", "~x:s=#/"},
      {"save to buffer 3", "~x:b=#3/"},
      {"save without #", "~x:b=1/"},
      {"load without a name", "~x:l=/"},
      {"load from another directory", "~x:l=..\\posbar/"},
      {"load from a drive", "~x:l=c:posbar/"},
      {"load a missing library", "~x:l=nosuch/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pattern(screen_);
    // No buffer has been saved in a new manager, which the "unsaved buffer" row depends on.
    ScreenManager m(screen_);
    m.Execute("~x:l=posbar/");
    const Screen want = screen_;
    m.Execute(row.command);
    ExpectScreen(want);
    // The library loaded before is still there.
    EXPECT_TRUE(m.HasWindow("box"));
  }
}

TEST_F(ScreenManagerTest, LoadingReplacesTheLibrary) {
  WriteLibrary("one.lib", "window first\nend\n");
  WriteLibrary("two.lib", "window second\nend\n");
  manager_.Execute("~x:l=one/");
  EXPECT_TRUE(manager_.HasWindow("first"));
  manager_.Execute("~x:l=two/");
  EXPECT_FALSE(manager_.HasWindow("first"));
  EXPECT_TRUE(manager_.HasWindow("second"));
  // A load that fails keeps the library already in memory, so "second" must survive. Its message
  // has no line number, as the file could not be read.
  manager_.Execute("~x:l=three/");
  EXPECT_TRUE(manager_.HasWindow("second"));
  EXPECT_EQ(manager_.diagnostics(),
            std::vector<std::string>{"three.lib: error 53 (file not found)"});
}

// Sections clash when both name, ignoring case, and position agree. "W" therefore repeats "w", but
// the third section, placed at 1,1, is a separate one and draws no message.
TEST_F(ScreenManagerTest, DuplicateSectionKeepsTheFirst) {
  WriteLibrary("dup.lib",
               "window w\n  text 1,1 7,0 \"a\"\nend\n"
               "window W\n  text 1,1 7,0 \"b\"\nend\n"
               "window w 1,1\n  text 1,1 7,0 \"c\"\nend\n");
  manager_.Execute("~x:l=dup/");
  EXPECT_EQ(
      manager_.diagnostics(),
      std::vector<std::string>{"dup.lib:4: window \"w\" is defined twice; the first is used"});
  // No section is placed at (2,1), so the first plain one shows "a"; at (1,1) the placed one takes
  // over and shows "c".
  manager_.Execute("~x:s=w,(2,1),(2,5),(2,1)/");
  manager_.Execute("~x:s=w,(1,1),(1,5),(1,1)/");
  EXPECT_EQ(screen_.at(2, 1).ch, 'a');
  EXPECT_EQ(screen_.at(1, 1).ch, 'c');
}

// The library may start with a UTF-8 byte order mark and may have blanks or tabs around its
// numbers and words, unlike commands, where a blank inside the area makes them invalid.
TEST_F(ScreenManagerTest, DosLineEndsBlanksAndCaseAreAccepted) {
  WriteLibrary("crlf.lib",
               "\xEF\xBB\xBF# saved by a DOS editor\r\n"
               "WINDOW Panel [ 2 , 3 ]\r\n"
               "   FILL 7 , 1\r\n"
               "\tFrame Double 15,1\r\n"
               "   TEXT 2,2   14,1   \"x\"   \r\n"
               "END\r\n");
  manager_.Execute("~x:l=crlf/");
  EXPECT_TRUE(manager_.diagnostics().empty()) << manager_.diagnostics()[0];
  manager_.Execute("~x:s=panel,(2,3),(4,6),(2,3)/");
  EXPECT_EQ(screen_.at(2, 3), (Cell{0xC9, 0x1F}));
  // Text 2,2 in a window at (2,3) lands on (3,4), and colours 14,1 give 1 * 16 + 14 = 0x1E.
  EXPECT_EQ(screen_.at(3, 4), (Cell{'x', 0x1E}));
}

}  // namespace
}  // namespace velp
