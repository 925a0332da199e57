/*
 * Turns a key pressed on the main screen into an action on the station. The reader first deals
 * with what is waiting, a pending modifier or a journal notice, then blocks for a key, which is
 * tried against the main rules from the top down. Function keys go on to a second table, matched
 * by their place in the station's configured list rather than by a fixed scan code. Keys that
 * prepare the next item only change st.entry; larger jobs are handed to other screens, whose
 * outcome goes back to the loop.
 */
#include "pos/mainscreen/main_keys.h"

#include <string>

#include "pos/day/drawer_lock.h"
#include "pos/day/network_switch.h"
#include "pos/day/status_line.h"
#include "pos/day/z_out.h"
#include "pos/display/help_screen.h"
#include "pos/display/item_window.h"
#include "pos/display/key_panel.h"
#include "pos/display/line_list.h"
#include "pos/entry/cancel_line.h"
#include "pos/entry/change_quantity.h"
#include "pos/entry/keyed_amount.h"
#include "pos/entry/modifier_pages.h"
#include "pos/entry/ring_item.h"
#include "pos/entry/shot.h"
#include "pos/entry/void_entry.h"
#include "pos/mainscreen/enter_key.h"
#include "pos/mainscreen/shifted_keys.h"
#include "pos/mainscreen/table_layout.h"
#include "pos/operators/signon.h"
#include "pos/tabscreen/tab_screen.h"
#include "pos/utility/utility_menu.h"
#include "shared/screen/colors.h"
#include "shared/screen/keys.h"
#include "shared/screen/prompt_line.h"

namespace velp::pos {
namespace {

// Asks for an entry without lines; a table may be chosen.
constexpr Guard kNoLines = Guard::kNoLines;
// Asks for no lines and no table either.
constexpr Guard kEmpty = Guard::kEmpty;

KeyPattern ShiftF(int n) { return OnExtended(scan::ShiftF(n)); }

// The position (1-10) of an extended key in the function key list, 0 when it is not there.
int FunctionKeyPosition(const Station& st, const std::string& k) {
  // An extended key is two characters, a zero and then its scan code, so a plain one-character key
  // is never taken for a function key. A code found at index 0 of the list is position 1.
  if (k.size() != 2 || k[0] != '\0') return 0;
  auto pos = st.config.function_keys.find(k[1]);
  return pos == std::string::npos ? 0 : static_cast<int>(pos) + 1;
}

// F1-F10 are found by their place in the function key list the station was set up with.
template <int N>
bool IsFunctionKey(const Station& st, const std::string& k) {
  return FunctionKeyPosition(st, k) == N;
}

// The page goes back to 1 because the page left from another category may lie past the end of this
// one, and ShowItemWindow would then jump to category 5.
template <int N>
Result Category(Station& st, const std::string&) {
  st.entry.category = N;
  st.entry.page = 1;
  ShowItemWindow(st);
  return Outcome::kStay;
}

// Reached through the "function key" rule of the main table, so a key tried here already has a
// place in the list. N is that place, not the number printed on the key: if the code of F3 stands
// first in the list, F3 opens category 1.
const StationRule kFunctionKeyRules[] = {
    {"category 1", IsFunctionKey<1>, Category<1>},
    {"category 2", IsFunctionKey<2>, Category<2>},
    {"category 3", IsFunctionKey<3>, Category<3>},
    {"category 4", IsFunctionKey<4>, Category<4>},
    {.name = "operator change",
     .key = IsFunctionKey<5>,
     .action = [](Station& st, const std::string&) -> Result { return OperatorChange(st); },
     .guard = kEmpty},
    {.name = "tab screen",
     .key = IsFunctionKey<6>,
     .action = [](Station& st, const std::string&) -> Result { return TabScreen(st); },
     .guard = kEmpty},
    {.name = "special price",
     .key = IsFunctionKey<7>,
     .action = [](Station& st, const std::string&) -> Result {
       // The coupon key, Shift+F7, makes the same call with true.
       return SpecialPrice(st, /*coupon=*/false);
     },
     .level = 1},
    {"cancel last line", IsFunctionKey<8>,
     [](Station& st, const std::string&) -> Result { return CancelLastLine(st); }},
    {.name = "utility menu",
     .key = IsFunctionKey<9>,
     .action = [](Station& st, const std::string&) -> Result { return UtilityMenu(st); },
     .guard = kEmpty},
    {.name = "tab number entry",
     .key = IsFunctionKey<10>,
     .action = [](Station& st, const std::string&) -> Result { return TabNumberEntry(st); },
     .guard = kNoLines},
};

// The last rule takes any key and stays, so a rule added after it would never run. The blank and
// Left arrow rules must stand above it, since they leave the drawing of the page to it.
const StationRule kMainScreenRules[] = {
    {"void entry", OnChar(kEsc),
     [](Station& st, const std::string&) -> Result { return VoidEntry(st); }},
    {"shot", [](const Station&, const std::string& k) { return IsChar(k, '`') || IsChar(k, '='); },
     [](Station& st, const std::string& k) -> Result { return Shot(st, k[0]); }},
    {"minus quantity", OnChar('-'),
     [](Station& st, const std::string&) -> Result {
       st.entry.quantity = st.config.setup.minus_quantity;
       return Outcome::kStay;
     }},
    {"quantity zero", OnExtended(scan::kInsert),
     [](Station& st, const std::string&) -> Result {
       st.entry.quantity = 0;
       return Outcome::kStay;
     }},
    {"function key panel", OnExtended(scan::kEnd),
     [](Station& st, const std::string&) -> Result {
       ToggleFunctionKeyPanel(st);
       return Outcome::kStay;
     }},
    {"help", ShiftF(1),
     [](Station& st, const std::string&) -> Result {
       HelpScreen(st, "help1.scr");
       return Outcome::kStay;
     }},
    {.name = "exit",
     .key = ShiftF(2),
     .action = [](Station& st, const std::string&) -> Result { return ExitKey(st); },
     .guard = kNoLines},
    {"register status line", ShiftF(3),
     [](Station& st, const std::string&) -> Result { return RegisterStatusLine(st); }},
    {.name = "change quantity",
     .key = ShiftF(4),
     .action = [](Station& st, const std::string&) -> Result { return ChangeQuantity(st); },
     .level = 1},
    {"sign-off", ShiftF(5), [](Station& st, const std::string&) -> Result { return SignOff(st); }},
    {.name = "network tables switch",
     .key = ShiftF(6),
     .action = [](Station& st, const std::string&) -> Result { return NetworkTablesSwitch(st); },
     .when = [](const Station& st,
                const std::string&) { return st.config.waitress == WaitressMode::kNo; }},
    {.name = "coupon",
     .key = ShiftF(7),
     .action = [](Station& st, const std::string&) -> Result {
       return SpecialPrice(st, /*coupon=*/true);
     },
     .level = 1},
    {.name = "check recall",
     .key = ShiftF(8),
     .action = [](Station& st, const std::string&) -> Result { return CheckRecall(st); },
     .guard = kEmpty},
    {.name = "drawer lock",
     .key = ShiftF(9),
     .action = [](Station& st, const std::string&) -> Result { return DrawerLock(st); },
     .guard = kEmpty},
    {"z-out", ShiftF(10), [](Station& st, const std::string&) -> Result { return ZOutReport(st); }},
    {"modifier pages", OnChar('+'),
     [](Station& st, const std::string&) -> Result { return ModifierPages(st); }},
    {"digit quantity", OnDigit(),
     [](Station& st, const std::string& k) -> Result {
       // The digit replaces the quantity rather than extending it: 1 and then 2 gives 2, not 12.
       st.entry.quantity = static_cast<float>(k[0] - '0');
       return Outcome::kStay;
     }},
    {"enter", OnChar(kEnter),
     [](Station& st, const std::string&) -> Result { return EnterKey(st); }},
    {"ring item", OnLowerLetter(),
     [](Station& st, const std::string& k) -> Result { return RingItem(st, k[0] - 'a' + 1); }},
    {.name = "table layout",
     .key = OnExtended(scan::kHome),
     .action = [](Station& st, const std::string&) -> Result { return TableLayout(st); },
     .guard = kNoLines},
    {"function key",
     [](const Station& st, const std::string& k) { return FunctionKeyPosition(st, k) != 0; },
     [](Station& st, const std::string& k) -> Result {
       // The second table's result is handed back as this rule's own, so an outcome such as
       // kRedraw still reaches the loop.
       return DispatchStationKey(kFunctionKeyRules, st, k);
     }},
    {"next page", OnChar(' '),
     [](Station& st, const std::string&) -> Result {
       // No upper limit is needed here: past the last page ShowItemWindow meets the end of the
       // list and goes to category 5, page 1.
       st.entry.page += 1;
       return std::nullopt;
     }},
    {"first page", OnExtended(scan::kLeft),
     [](Station& st, const std::string&) -> Result {
       // The same starting page that EntryReset shows.
       st.entry.page = 1;
       st.entry.category = 5;
       return std::nullopt;
     }},
    {"scroll up", OnExtended(scan::kPageUp),
     [](Station& st, const std::string&) -> Result {
       ScrollLineList(st, -1);
       return Outcome::kStay;
     }},
    {"scroll down", OnExtended(scan::kPageDown),
     [](Station& st, const std::string&) -> Result {
       ScrollLineList(st, +1);
       return Outcome::kStay;
     }},
    {"item window", OnAnyKey(),
     [](Station& st, const std::string&) -> Result {
       // ShowItemWindow would take a page below 1 for the end of the list and lose the chosen
       // category.
       if (st.entry.page < 1) st.entry.page = 1;
       ShowItemWindow(st);
       return Outcome::kStay;
     }},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const StationRule> MainScreenRules() { return kMainScreenRules; }

Outcome Dispatch(Station& st, const std::string& key) {
  return DispatchStationKey(kMainScreenRules, st, key);
}

std::string ReadMainKey(Station& st) {
  if (st.loop.modifier_pending) {
    // Cleared before the pages open, so a modifier left pending by them is kept for the next call.
    st.loop.modifier_pending = false;
    ModifierPages(st);
  }
  // What the journal's owner has to say (a torn record moved aside, a journal it cannot
  // write) stays on row 25 until the screen is next redrawn; selling goes on.
  if (const std::string notice = st.tape.TakeJournalNotice(); !notice.empty()) {
    // Read before the prompt changes the colour, so that it can be put back afterwards.
    const uint8_t colour = st.console.screen().attribute();
    prompt::Show(st.console, notice, color::kRed);
    // Splits the attribute byte into the arguments of Color: the low four bits are the foreground,
    // bit 7 adds 16 for blinking, bits 4-6 are the background. 0x9F gives Color(31, 1).
    st.console.Color((colour & 0x0F) | (colour & 0x80 ? 16 : 0), (colour >> 4) & 0x07);
  }
  return st.console.WaitKey();
}

Outcome RunMainScreen(Station& st) {
  // ReadMainKey is the loop's source of keys, so a pending modifier or a journal notice is dealt
  // with ahead of the wait.
  return RunRules<StationConditions>(MainScreenRules(), st, Outcome::kStay,
                                     [&] { return ReadMainKey(st); });
}

}  // namespace velp::pos
