/*
 * Drives the station as a chain of outcomes: RunStation hands each one to the function that
 * carries it out, and what that returns decides the next step. KeyLoopPass reads a key and passes
 * it to Dispatch, which walks one ordered table of rules until an action yields an outcome.
 * Function keys share a single rule and are told apart by their position in the station's list.
 * The actions work on the station itself, so quantity, page, category and the special price flag
 * carry a key's effect on to later code.
 */
#include "pos/core/key_loop.h"

#include <cstdio>
#include <string>

#include "pos/core/startup.h"
#include "pos/core/unbuilt_rooms.h"
#include "pos/mainscreen/enter_key.h"
#include "pos/mainscreen/item_window.h"
#include "pos/mainscreen/line_list.h"
#include "pos/mainscreen/panel_help.h"
#include "pos/mainscreen/shifted_keys.h"
#include "pos/mainscreen/table_layout.h"
#include "pos/operators/signon.h"
#include "shared/screen/keys.h"

namespace velp::pos {
namespace {

using Key = const std::string&;

bool IsExt(Key k, uint8_t code) { return IsExtended(k, code); }
bool IsShiftF(Key k, int n) { return IsExtended(k, scan::ShiftF(n)); }

std::optional<Outcome> Next() { return Outcome::kNextPass; }

// The position (1-10) of an extended key in the function key list, 0 when it is not there.
int FunctionKeyPosition(const Station& st, Key k) {
  // An extended key is two characters, a NUL and a scan code. With a list that begins \x3b\x3c,
  // the key NUL \x3c is found at index 1 and gives position 2.
  if (k.size() != 2 || k[0] != '\0') return 0;
  auto pos = st.function_keys.find(k[1]);
  return pos == std::string::npos ? 0 : static_cast<int>(pos) + 1;
}

// Shared by Shift+F7 and function key 7. The flag tells SpecialPrice which of them was pressed, so
// it must be set before this call.
Outcome SpecialPriceKey(Station& st) {
  if (!AccessAllowed(st, 1)) return Outcome::kNextPass;
  return SpecialPrice(st, st.special_price_shift);
}

// Order is part of the behaviour: the last rule matches every key, so a rule placed after it would
// run only if that one returned nothing. The lambdas capture nothing because KeyRule holds plain
// function pointers; whatever an action needs comes through the station or the key.
const std::vector<KeyRule> kKeyMap = {
    {"void entry", [](const Station&, Key k) { return IsChar(k, kEsc); },
     [](Station& st, Key) -> std::optional<Outcome> { return VoidEntry(st); }},
    {"shot", [](const Station&, Key k) { return IsChar(k, '`') || IsChar(k, '='); },
     [](Station& st, Key k) -> std::optional<Outcome> { return Shot(st, k[0]); }},
    {"minus quantity", [](const Station&, Key k) { return IsChar(k, '-'); },
     [](Station& st, Key) {
       st.entry.quantity = st.setup.minus_quantity;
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
     [](Station& st, Key) -> std::optional<Outcome> { return HelpScreen(st, "help1.scr", 1); }},
    {"exit", [](const Station&, Key k) { return IsShiftF(k, 2); },
     [](Station& st, Key) -> std::optional<Outcome> { return ExitKey(st); }},
    {"register status line", [](const Station&, Key k) { return IsShiftF(k, 3); },
     [](Station& st, Key) -> std::optional<Outcome> { return RegisterStatusLine(st); }},
    {"change quantity", [](const Station&, Key k) { return IsShiftF(k, 4); },
     [](Station& st, Key) -> std::optional<Outcome> {
       // A refusal still returns an outcome, so the key is used up here and does not fall through
       // to the item window.
       if (!AccessAllowed(st, 1)) return Outcome::kNextPass;
       return ChangeQuantity(st);
     }},
    {"sign-off", [](const Station&, Key k) { return IsShiftF(k, 5); },
     [](Station& st, Key) -> std::optional<Outcome> { return SignOff(st); }},
    {"network tables switch",
     [](const Station& st, Key k) { return IsShiftF(k, 6) && st.setup.waitress_mode == "N"; },
     [](Station& st, Key) -> std::optional<Outcome> { return NetworkTablesSwitch(st); }},
    {"coupon", [](const Station&, Key k) { return IsShiftF(k, 7); },
     [](Station& st, Key) -> std::optional<Outcome> {
       // Set after KeyLoopPass has cleared it for this key, and it stays set until the next key is
       // read.
       st.special_price_shift = true;
       return SpecialPriceKey(st);
     }},
    {"check recall", [](const Station&, Key k) { return IsShiftF(k, 8); },
     [](Station& st, Key) -> std::optional<Outcome> { return CheckRecall(st); }},
    {"drawer lock", [](const Station&, Key k) { return IsShiftF(k, 9); },
     [](Station& st, Key) -> std::optional<Outcome> { return DrawerLock(st); }},
    {"z-out", [](const Station&, Key k) { return IsShiftF(k, 10); },
     [](Station& st, Key) -> std::optional<Outcome> { return ZOutReport(st); }},
    {"modifier pages", [](const Station&, Key k) { return IsChar(k, '+'); },
     [](Station& st, Key) -> std::optional<Outcome> { return ModifierPages(st); }},
    {"digit quantity",
     [](const Station&, Key k) { return k.size() == 1 && k[0] > '/' && k[0] < ':'; },
     [](Station& st, Key k) {
       // The test admits '0' to '9', the characters between '/' and ':', so '7' gives 7 and '0'
       // gives 0, the same as Insert.
       st.entry.quantity = static_cast<float>(k[0] - '0');
       return Next();
     }},
    {"enter", [](const Station&, Key k) { return IsChar(k, kEnter); },
     [](Station& st, Key) -> std::optional<Outcome> { return EnterKey(st); }},
    {"ring item", [](const Station&, Key k) { return k.size() == 1 && k[0] >= 'a' && k[0] <= 'z'; },
     [](Station& st, Key k) -> std::optional<Outcome> { return RingItem(st, k[0] - 'a' + 1); }},
    {"table layout", [](const Station&, Key k) { return IsExt(k, scan::kHome); },
     [](Station& st, Key) -> std::optional<Outcome> { return TableLayout(st); }},
    {"function key", [](const Station& st, Key k) { return FunctionKeyPosition(st, k) != 0; },
     [](Station& st, Key k) -> std::optional<Outcome> {
       // The position is looked up again because the test passes on only a yes or no; it is 1 or
       // more here.
       return FunctionKeyAction(st, FunctionKeyPosition(st, k));
     }},
    {"next page", [](const Station&, Key k) { return IsChar(k, ' '); },
     [](Station& st, Key) -> std::optional<Outcome> {
       st.entry.page += 1;
       // Returning nothing lets the search go on to the last rule, which shows the window at the
       // new page. Returning Next() here would change the page without drawing it.
       return std::nullopt;
     }},
    {"first page", [](const Station&, Key k) { return IsExt(k, scan::kLeft); },
     [](Station& st, Key) -> std::optional<Outcome> {
       st.entry.page = 1;
       // Category 5 is the one that function keys 1 to 4 cannot choose, so this key is the way
       // back to it.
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
       // Pages count from 1, so a lower value is raised before the window is shown.
       if (st.entry.page < 1) st.entry.page = 1;
       ShowItemWindow(st);
       return Next();
     }},
};

}  // namespace

const std::vector<KeyRule>& KeyMap() { return kKeyMap; }

std::string_view MatchingRule(const Station& st, const std::string& key) {
  for (const KeyRule& rule : kKeyMap) {
    if (rule.matches(st, key)) return rule.name;
  }
  // Reached only if no rule matches, which the catch-all at the end of the table prevents.
  return {};
}

Outcome Dispatch(Station& st, const std::string& key) {
  for (const KeyRule& rule : kKeyMap) {
    if (!rule.matches(st, key)) continue;
    // An empty result is not an end: the loop continues with the rules below the one that acted,
    // and their tests see the state it has just changed.
    if (std::optional<Outcome> outcome = rule.action(st, key)) return *outcome;
  }
  return Outcome::kNextPass;
}

Outcome FunctionKeyAction(Station& st, int position) {
  switch (position) {
    case 1:
    case 2:
    case 3:
    case 4:
      // Positions 1 to 4 are category numbers as they stand. The page goes back to 1 so that a
      // page reached in another category is not carried over.
      st.entry.category = position;
      st.entry.page = 1;
      ShowItemWindow(st);
      return Outcome::kNextPass;
    case 5: return OperatorChange(st);
    case 6: return TabScreen(st);
    // By this key the flag is still false, as KeyLoopPass left it, which sets it apart from
    // Shift+F7.
    case 7: return SpecialPriceKey(st);
    case 8: return CancelLastLine(st);
    case 9: return UtilityMenu(st);
    case 10: return TabNumberEntry(st);
  }
  return Outcome::kNextPass;
}

Outcome KeyLoopPass(Station& st) {
  if (st.modifier_pending) {
    // Cleared before the pages open, so one request opens them once. If they end with kNextPass,
    // this same pass goes on to read a key; any other outcome goes to RunStation first.
    st.modifier_pending = false;
    Outcome outcome = ModifierPages(st);
    if (outcome != Outcome::kNextPass) return outcome;
  }
  st.last_key = st.console.WaitKey();
  // Cleared for each key before dispatch, or a Shift+F7 would make a later function key 7 count as
  // a coupon.
  st.special_price_shift = false;
  return Dispatch(st, st.last_key);
}

namespace {

// Problems met loading the screen library (a window that will not show, a missing file),
// printed once the terminal is given back so a site can find why a window stays empty.
void ReportLibraryProblems(const Station& st) {
  for (const std::string& problem : st.console.manager().diagnostics()) {
    std::fprintf(stderr, "velppos: %s\n", problem.c_str());
  }
}

}  // namespace

// A redraw or an entry reset is run from this loop rather than from the action that asked for it,
// so the stack stays flat. Only ProgramEnd is caught; other exceptions pass to the caller.
int RunStation(Station& st) {
  try {
    Outcome next = Startup(st);
    for (;;) {
      switch (next) {
        case Outcome::kRedraw: next = MainScreenRedraw(st); break;
        case Outcome::kFreshEntry: next = EntryReset(st); break;
        case Outcome::kNextPass: next = KeyLoopPass(st); break;
        case Outcome::kEnd:
          // The terminal is given back first, so that the problems printed on stderr do not land
          // on the station's screen.
          st.console.backend().Suspend();
          ReportLibraryProblems(st);
          return 0;
      }
    }
  } catch (const ProgramEnd& end) {
    st.tape.reset();
    // Presenting comes before suspending, so that what was last written to the screen is shown
    // before the terminal is given back.
    st.console.Present();
    st.console.backend().Suspend();
    ReportLibraryProblems(st);
    std::fprintf(stderr, "velppos: %s\n", end.message().c_str());
    return 1;
  }
}

}  // namespace velp::pos
