#include "pos/mainscreen/main_keys.h"

#include <array>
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
#include "shared/screen/keys.h"

namespace velp::pos {
namespace {

using Key = const std::string&;
using Result = std::optional<Outcome>;

constexpr EntryGuard kNoLines = EntryGuard::kNoLines;
constexpr EntryGuard kEmpty = EntryGuard::kEmpty;

bool IsExt(Key k, uint8_t code) { return IsExtended(k, code); }
bool IsShiftF(Key k, int n) { return IsExtended(k, scan::ShiftF(n)); }

Result Next() { return Outcome::kNextPass; }

// The position (1-10) of an extended key in the function key list, 0 when it is not there.
int FunctionKeyPosition(const Station& st, Key k) {
  if (k.size() != 2 || k[0] != '\0') return 0;
  auto pos = st.config.function_keys.find(k[1]);
  return pos == std::string::npos ? 0 : static_cast<int>(pos) + 1;
}

template <int N>
bool IsFunctionKey(const Station& st, Key k) {
  return FunctionKeyPosition(st, k) == N;
}

template <int N>
Result Category(Station& st, Key) {
  st.entry.category = N;
  st.entry.page = 1;
  ShowItemWindow(st);
  return Next();
}

const StationRule kFunctionKeyMap[] = {
    {.name = "category 1", .matches = IsFunctionKey<1>, .action = Category<1>},
    {.name = "category 2", .matches = IsFunctionKey<2>, .action = Category<2>},
    {.name = "category 3", .matches = IsFunctionKey<3>, .action = Category<3>},
    {.name = "category 4", .matches = IsFunctionKey<4>, .action = Category<4>},
    {.name = "operator change",
     .matches = IsFunctionKey<5>,
     .action = [](Station& st, Key) -> Result { return OperatorChange(st); },
     .guard = kEmpty},
    {.name = "tab screen",
     .matches = IsFunctionKey<6>,
     .action = [](Station& st, Key) -> Result { return TabScreen(st); }},
    {.name = "special price",
     .matches = IsFunctionKey<7>,
     .action = [](Station& st, Key) -> Result {
       return SpecialPrice(st, st.loop.special_price_shift);
     },
     .level = 1},
    {.name = "cancel last line",
     .matches = IsFunctionKey<8>,
     .action = [](Station& st, Key) -> Result { return CancelLastLine(st); }},
    {.name = "utility menu",
     .matches = IsFunctionKey<9>,
     .action = [](Station& st, Key) -> Result { return UtilityMenu(st); },
     .guard = kEmpty},
    {.name = "tab number entry",
     .matches = IsFunctionKey<10>,
     .action = [](Station& st, Key) -> Result { return TabNumberEntry(st); },
     .guard = kNoLines},
};

const StationRule kKeyMap[] = {
    {"void entry", [](const Station&, Key k) { return IsChar(k, kEsc); },
     [](Station& st, Key) -> Result { return VoidEntry(st); }},
    {"shot", [](const Station&, Key k) { return IsChar(k, '`') || IsChar(k, '='); },
     [](Station& st, Key k) -> Result { return Shot(st, k[0]); }},
    {"minus quantity", [](const Station&, Key k) { return IsChar(k, '-'); },
     [](Station& st, Key) {
       st.entry.quantity = st.config.setup.minus_quantity;
       return Next();
     }},
    {"quantity zero", [](const Station&, Key k) { return IsExt(k, scan::kInsert); },
     [](Station& st, Key) {
       st.entry.quantity = 0;
       return Next();
     }},
    {"function key panel", [](const Station&, Key k) { return IsExt(k, scan::kEnd); },
     [](Station& st, Key) {
       ToggleFunctionKeyPanel(st);
       return Next();
     }},
    {"help", [](const Station&, Key k) { return IsShiftF(k, 1); },
     [](Station& st, Key) {
       HelpScreen(st, "help1.scr");
       return Next();
     }},
    {.name = "exit",
     .matches = [](const Station&, Key k) { return IsShiftF(k, 2); },
     .action = [](Station& st, Key) -> Result { return ExitKey(st); },
     .guard = kNoLines},
    {"register status line", [](const Station&, Key k) { return IsShiftF(k, 3); },
     [](Station& st, Key) -> Result { return RegisterStatusLine(st); }},
    {.name = "change quantity",
     .matches = [](const Station&, Key k) { return IsShiftF(k, 4); },
     .action = [](Station& st, Key) -> Result { return ChangeQuantity(st); },
     .level = 1},
    {"sign-off", [](const Station&, Key k) { return IsShiftF(k, 5); },
     [](Station& st, Key) -> Result { return SignOff(st); }},
    {"network tables switch",
     [](const Station& st, Key k) {
       return IsShiftF(k, 6) && st.config.waitress == WaitressMode::kNo;
     },
     [](Station& st, Key) -> Result { return NetworkTablesSwitch(st); }},
    {.name = "coupon",
     .matches = [](const Station&, Key k) { return IsShiftF(k, 7); },
     .action = [](Station& st, Key) -> Result {
       st.loop.special_price_shift = true;
       return SpecialPrice(st, true);
     },
     .level = 1},
    {.name = "check recall",
     .matches = [](const Station&, Key k) { return IsShiftF(k, 8); },
     .action = [](Station& st, Key) -> Result { return CheckRecall(st); },
     .guard = kEmpty},
    {.name = "drawer lock",
     .matches = [](const Station&, Key k) { return IsShiftF(k, 9); },
     .action = [](Station& st, Key) -> Result { return DrawerLock(st); },
     .guard = kEmpty},
    {"z-out", [](const Station&, Key k) { return IsShiftF(k, 10); },
     [](Station& st, Key) -> Result { return ZOutReport(st); }},
    {"modifier pages", [](const Station&, Key k) { return IsChar(k, '+'); },
     [](Station& st, Key) -> Result { return ModifierPages(st); }},
    {"digit quantity",
     [](const Station&, Key k) { return k.size() == 1 && k[0] > '/' && k[0] < ':'; },
     [](Station& st, Key k) {
       st.entry.quantity = static_cast<float>(k[0] - '0');
       return Next();
     }},
    {"enter", [](const Station&, Key k) { return IsChar(k, kEnter); },
     [](Station& st, Key) -> Result { return EnterKey(st); }},
    {"ring item", [](const Station&, Key k) { return k.size() == 1 && k[0] >= 'a' && k[0] <= 'z'; },
     [](Station& st, Key k) -> Result { return RingItem(st, k[0] - 'a' + 1); }},
    {.name = "table layout",
     .matches = [](const Station&, Key k) { return IsExt(k, scan::kHome); },
     .action = [](Station& st, Key) -> Result { return TableLayout(st); },
     .guard = kNoLines},
    {"function key", [](const Station& st, Key k) { return FunctionKeyPosition(st, k) != 0; },
     [](Station& st, Key k) -> Result { return DispatchStationKey(kFunctionKeyMap, st, k); }},
    {"next page", [](const Station&, Key k) { return IsChar(k, ' '); },
     [](Station& st, Key) -> Result {
       st.entry.page += 1;
       return std::nullopt;
     }},
    {"first page", [](const Station&, Key k) { return IsExt(k, scan::kLeft); },
     [](Station& st, Key) -> Result {
       st.entry.page = 1;
       st.entry.category = 5;
       return std::nullopt;
     }},
    {"scroll up", [](const Station&, Key k) { return IsExt(k, scan::kPageUp); },
     [](Station& st, Key) {
       ScrollLineList(st, -1);
       return Next();
     }},
    {"scroll down", [](const Station&, Key k) { return IsExt(k, scan::kPageDown); },
     [](Station& st, Key) {
       ScrollLineList(st, +1);
       return Next();
     }},
    {"item window", [](const Station&, Key) { return true; },
     [](Station& st, Key) {
       if (st.entry.page < 1) st.entry.page = 1;
       ShowItemWindow(st);
       return Next();
     }},
};

}  // namespace

std::string_view MatchingRule(const Station& st, const std::string& key) {
  return MatchingRuleName(kKeyMap, st, key);
}

Outcome Dispatch(Station& st, const std::string& key) {
  return DispatchStationKey(kKeyMap, st, key);
}

Outcome KeyLoopPass(Station& st) {
  if (st.loop.modifier_pending) {
    st.loop.modifier_pending = false;
    Outcome outcome = ModifierPages(st);
    if (outcome != Outcome::kNextPass) return outcome;
  }
  st.loop.last_key = st.console.WaitKey();
  st.loop.special_price_shift = false;
  return Dispatch(st, st.loop.last_key);
}

}  // namespace velp::pos
