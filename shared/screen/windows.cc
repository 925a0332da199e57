/*
 * Builds the text of screen commands and exposes the table of window areas. Each command builder
 * takes its opening from Head, adds its own arguments and ends with "/". Nothing is sent or
 * checked here, and the only shared data is constant, so calls may come in any order.
 */
#include "shared/screen/windows.h"

namespace velp {
namespace {

// A window constant added to the header reaches WindowAreas() only once it is listed here too.
// Names repeat ("ringck", "blank") with different areas, so a name alone does not pick out one
// entry.
constexpr WindowArea kAll[] = {
    window::kItem,
    window::kPosbar,
    window::kAltkey,
    window::kPassword,
    window::kPasswordAccepted,
    window::kPasswordRefused,
    window::kOverring,
    window::kCashPrompt1,
    window::kUtility,
    window::kCheckMemo,
    window::kPriceLevel,
    window::kTabLines,
    window::kTabPanel,
    window::kPayment,
    window::kPaymentDone,
    window::kBlankTab,
    window::kBlankMenu,
    window::kDrawerOpening,
    window::kCashOut,
    window::kCashPrompt2,
    window::kCashPrompt3,
    window::kTender,
    window::kOperatorMenu,
    window::kAddOperator,
    window::kChangeOperator,
    window::kDeleteOperator,
    window::kShowOperator,
    window::kAddOperator1,
    window::kAddOperator2,
    window::kAddOperator3,
    window::kAddOperator4,
    window::kChangeOperator1,
    window::kChangeOperatorField,
    window::kDeleteOperator1,
    window::kShowOperator1,
    window::kRecallList,
};

// "~x:L=" with the command letter in the case asked for.
std::string Head(char letter, CommandCase c) {
  bool upper = c == CommandCase::kUpper;
  std::string head = upper ? "~X:" : "~x:";
  // The shift needs a lower-case ASCII letter: 'l' gives 'L'.
  head += upper ? static_cast<char>(letter - 'a' + 'A') : letter;
  head += '=';
  return head;
}

std::string Pair(int row, int col) {
  return "(" + std::to_string(row) + "," + std::to_string(col) + ")";
}

}  // namespace

std::span<const WindowArea> WindowAreas() { return kAll; }

std::string LoadLibraryCommand(std::string_view library, CommandCase c) {
  return Head('l', c) + std::string(library) + "/";
}

std::string ShowWindowCommand(const WindowArea& area, CommandCase c) {
  // The top left corner goes out twice, first and last: kItem gives
  // "~x:s=ITEM,(10,32),(23,76),(10,32)/".
  return Head('s', c) + std::string(area.name) + "," + Pair(area.r1, area.c1) + "," +
         Pair(area.r2, area.c2) + "," + Pair(area.r1, area.c1) + "/";
}

std::string SaveScreenCommand(int buffer, CommandCase c) {
  return Head('b', c) + "#" + std::to_string(buffer) + "/";
}

std::string RestoreScreenCommand(int buffer, CommandCase c) {
  // Shares the letter of ShowWindowCommand; the "#" marks a buffer number instead of a window
  // name.
  return Head('s', c) + "#" + std::to_string(buffer) + "/";
}

}  // namespace velp
