// The windows of the screen library that the programs show, each with the screen area it is
// shown on, and the ScreenCommands that show windows, load the library and save and restore
// the whole screen. Every program and `velpsite lib-check` take the areas from this one table.
#ifndef VELP_SHARED_SCREEN_WINDOWS_H_
#define VELP_SHARED_SCREEN_WINDOWS_H_

#include <span>
#include <string>
#include <string_view>

namespace velp {

// A window of the library and the area (top left r1,c1 to bottom right r2,c2) it is shown on.
struct WindowArea {
  std::string_view name;
  int r1;
  int c1;
  int r2;
  int c2;
};

namespace window {

inline constexpr WindowArea kItem{"ITEM", 10, 32, 23, 76};
inline constexpr WindowArea kPosbar{"posbar", 11, 6, 22, 28};
inline constexpr WindowArea kAltkey{"altkey", 11, 6, 22, 28};
inline constexpr WindowArea kPassword{"pas1", 11, 32, 23, 75};
inline constexpr WindowArea kPasswordAccepted{"pas2", 19, 34, 21, 73};
inline constexpr WindowArea kPasswordRefused{"pas3", 19, 34, 21, 73};
inline constexpr WindowArea kOverring{"ovr", 11, 32, 23, 75};
inline constexpr WindowArea kCashPrompt1{"cash1", 19, 33, 22, 74};
inline constexpr WindowArea kUtility{"util", 10, 32, 23, 76};
inline constexpr WindowArea kCheckMemo{"comm", 11, 32, 23, 75};
inline constexpr WindowArea kPriceLevel{"prcode", 11, 32, 23, 75};
// The tab screen's left part begins at column 1: it hides the whole left of the main screen
// (lines, key panel, help hint) and its left border stands clear of the patron column, 9.
inline constexpr WindowArea kTabLines{"ringck", 2, 1, 23, 48};
inline constexpr WindowArea kTabPanel{"ringck", 9, 49, 23, 76};
inline constexpr WindowArea kPayment{"PAYMENT", 9, 49, 23, 76};
inline constexpr WindowArea kPaymentDone{"PROC", 19, 50, 22, 75};
inline constexpr WindowArea kBlankTab{"blank", 8, 11, 17, 44};
inline constexpr WindowArea kBlankMenu{"blank", 11, 32, 23, 75};
inline constexpr WindowArea kDrawerOpening{"open", 11, 32, 23, 75};
inline constexpr WindowArea kCashOut{"CASH", 11, 32, 23, 75};
inline constexpr WindowArea kCashPrompt2{"cash2", 19, 33, 22, 74};
inline constexpr WindowArea kCashPrompt3{"cash3", 19, 33, 22, 74};
inline constexpr WindowArea kTender{"tot", 3, 35, 18, 74};
inline constexpr WindowArea kOperatorMenu{"OPER", 11, 32, 23, 75};
inline constexpr WindowArea kAddOperator{"addop", 11, 32, 23, 75};
inline constexpr WindowArea kChangeOperator{"chgop", 11, 32, 23, 75};
inline constexpr WindowArea kDeleteOperator{"delop", 11, 32, 23, 75};
inline constexpr WindowArea kShowOperator{"dspop", 11, 32, 23, 75};
inline constexpr WindowArea kAddOperator1{"addop1", 19, 33, 22, 74};
inline constexpr WindowArea kAddOperator2{"addop2", 19, 33, 22, 74};
inline constexpr WindowArea kAddOperator3{"addop3", 19, 33, 22, 74};
inline constexpr WindowArea kAddOperator4{"addop4", 19, 33, 22, 74};
inline constexpr WindowArea kChangeOperator1{"chgop1", 19, 33, 22, 74};
inline constexpr WindowArea kChangeOperatorField{"chgopx", 19, 33, 22, 74};
inline constexpr WindowArea kDeleteOperator1{"delop1", 19, 33, 22, 74};
inline constexpr WindowArea kShowOperator1{"dspop1", 19, 33, 22, 74};
inline constexpr WindowArea kRecallList{"BLANK", 3, 2, 23, 79};

}  // namespace window

// Every area above, in the order of the library's description.
std::span<const WindowArea> WindowAreas();

// The two spellings the programs send: "~x:s=..." and "~X:S=..." (the manager treats them
// alike; each place sends the one it always has).
enum class CommandCase { kLower, kUpper };

// "~x:l=NAME/": loads the screen library NAME.
std::string LoadLibraryCommand(std::string_view library, CommandCase c = CommandCase::kLower);
// "~x:s=NAME,(r1,c1),(r2,c2),(r1,c1)/": shows the window on its area.
std::string ShowWindowCommand(const WindowArea& area, CommandCase c = CommandCase::kLower);
// "~x:b=#N/": saves the whole screen in buffer N (1 or 2).
std::string SaveScreenCommand(int buffer, CommandCase c = CommandCase::kLower);
// "~x:s=#N/": restores buffer N.
std::string RestoreScreenCommand(int buffer, CommandCase c = CommandCase::kLower);

// The screen buffers: 1 under a temporary view, 2 under a help screen.
inline constexpr int kViewBuffer = 1;
inline constexpr int kHelpBuffer = 2;

}  // namespace velp

#endif  // VELP_SHARED_SCREEN_WINDOWS_H_
