// The ScreenCommands the programs send, made from the window table, in both spellings.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shared/screen/windows.h"

namespace velp {
namespace {

// Compares the commands built from window and buffer constants with the exact text expected, then
// checks the table of window areas for range and repeats. A show command carries the top left
// corner, the bottom right corner and the top left again. Upper case changes only the command
// letters, never the library or window name.
TEST(ScreenWindows, CommandsInTheFormsTheProgramsSend) {
  struct Row {
    std::string made;
    const char* sent;
  };
  const Row rows[] = {
      {LoadLibraryCommand("posbar"), "~x:l=posbar/"},
      {LoadLibraryCommand("posbar", CommandCase::kUpper), "~X:L=posbar/"},
      {LoadLibraryCommand("POSBAR", CommandCase::kUpper), "~X:L=POSBAR/"},
      {ShowWindowCommand(window::kItem), "~x:s=ITEM,(10,32),(23,76),(10,32)/"},
      {ShowWindowCommand(window::kPosbar, CommandCase::kUpper),
       "~X:S=posbar,(11,6),(22,28),(11,6)/"},
      {ShowWindowCommand(window::kPaymentDone, CommandCase::kUpper),
       "~X:S=PROC,(19,50),(22,75),(19,50)/"},
      {ShowWindowCommand(window::kTabLines), "~x:s=ringck,(2,1),(23,48),(2,1)/"},
      {ShowWindowCommand(window::kTabPanel), "~x:s=ringck,(9,49),(23,76),(9,49)/"},
      {ShowWindowCommand(window::kRecallList, CommandCase::kUpper),
       "~X:S=BLANK,(3,2),(23,79),(3,2)/"},
      {SaveScreenCommand(kViewBuffer), "~x:b=#1/"},
      {SaveScreenCommand(kHelpBuffer), "~x:b=#2/"},
      {RestoreScreenCommand(kHelpBuffer), "~x:s=#2/"},
      {RestoreScreenCommand(kViewBuffer, CommandCase::kUpper), "~X:S=#1/"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.made, row.sent);
}

TEST(ScreenWindows, TheTableHoldsEachAreaOnce) {
  std::set<std::string> seen;
  for (const WindowArea& w : WindowAreas()) {
    SCOPED_TRACE(std::string(w.name));
    // Corners may coincide, so an area one cell wide or high passes.
    EXPECT_TRUE(w.r1 >= 1 && w.r1 <= w.r2 && w.r2 <= 25);
    EXPECT_TRUE(w.c1 >= 1 && w.c1 <= w.c2 && w.c2 <= 80);
    // The name alone would not do as a key: ringck is used above for two areas, at 2,1 and 9,49.
    std::string key = std::string(w.name) + "@" + std::to_string(w.r1) + "," + std::to_string(w.c1);
    EXPECT_TRUE(seen.insert(key).second) << "twice: " << key;
  }
  // Adding or removing an area means changing this count too.
  EXPECT_EQ(seen.size(), 36u);
}

}  // namespace
}  // namespace velp
