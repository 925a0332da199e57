#include "pos/tabscreen/tab_screen.h"

#include <optional>

#include "pos/checks/payment.h"
#include "pos/checks/print_checks.h"
#include "pos/display/help_screen.h"
#include "pos/tabs/tab_cursor.h"
#include "pos/tabs/tab_edit.h"
#include "pos/tabs/tab_switch.h"
#include "pos/tabs/table_status.h"
#include "shared/screen/keys.h"
#include "shared/screen/windows.h"

namespace velp::pos {
namespace {

using Key = const std::string&;
using Result = std::optional<Outcome>;

Result Stay() { return Outcome::kNextPass; }

Result Leave(TabView& v) {
  LeaveTabScreen(v);
  return Outcome::kLeave;
}

// Stays when the tab reached is shown, leaves when it has no tab.
Result ShownOrLeave(TabView& v, bool shown) { return shown ? Stay() : Leave(v); }

bool IsLetter(Key k, char upper) {
  return k.size() == 1 && (k[0] == upper || k[0] == upper - 'A' + 'a');
}
bool IsDigitKey(Key k) { return k.size() == 1 && k[0] >= '0' && k[0] <= '9'; }
bool SplitOff(const TabView& v) { return !v.split; }

template <char Upper>
bool LetterSplitOff(const TabView& v, Key k) {
  return IsLetter(k, Upper) && SplitOff(v);
}

const TabRule kTabKeyMap[] = {
    {"leave", [](const TabView&, Key k) { return IsChar(k, kEsc); },
     [](TabView& v, Key) { return Leave(v); }},
    {"one more", LetterSplitOff<'D'>,
     [](TabView& v, Key) {
       OneMore(v);
       return Stay();
     }},
    {"sort", LetterSplitOff<'S'>, [](TabView& v, Key) { return ShownOrLeave(v, SortTab(v)); }},
    {"patron", [](const TabView& v, Key k) { return IsDigitKey(k) && v.split; },
     [](TabView& v, Key k) {
       SetPatron(v, k[0]);
       return Stay();
     }},
    {"split mode", [](const TabView&, Key k) { return IsLetter(k, 'L'); },
     [](TabView& v, Key) {
       SwitchSplitMode(v);
       return Stay();
     }},
    {"next open tab",
     [](const TabView& v, Key k) { return IsExtended(k, scan::F(6)) && SplitOff(v); },
     [](TabView& v, Key) { return ShownOrLeave(v, ShowNextOpenTab(v)); }},
    {"cursor up", [](const TabView&, Key k) { return IsExtended(k, scan::kUp); },
     [](TabView& v, Key) {
       CursorUp(v);
       return Stay();
     }},
    {"cursor down", [](const TabView&, Key k) { return IsExtended(k, scan::kDown); },
     [](TabView& v, Key) {
       CursorDown(v);
       return Stay();
     }},
    {"void line", [](const TabView& v, Key k) { return IsExtended(k, scan::F(8)) && SplitOff(v); },
     [](TabView& v, Key) {
       VoidLine(v);
       return Stay();
     }},
    {"previous page", [](const TabView&, Key k) { return IsExtended(k, scan::kPageUp); },
     [](TabView& v, Key) {
       PreviousPage(v);
       return Stay();
     }},
    {"next page", [](const TabView&, Key k) { return IsExtended(k, scan::kPageDown); },
     [](TabView& v, Key) {
       NextPage(v);
       return Stay();
     }},
    {"help", [](const TabView&, Key k) { return IsExtended(k, scan::ShiftF(1)); },
     [](TabView& v, Key) {
       HelpScreen(v.st, "TABHELP.SCR");
       return Stay();
     }},
    {"payment",
     [](const TabView& v, Key k) {
       return IsChar(k, kEnter) && v.st.config.waitress == WaitressMode::kNo && SplitOff(v);
     },
     [](TabView& v, Key) {
       Payment(v);
       return Leave(v);
     }},
    {"guests", LetterSplitOff<'E'>,
     [](TabView& v, Key) {
       EnterGuests(v);
       return Stay();
     }},
    {"print checks", LetterSplitOff<'P'>,
     [](TabView& v, Key) {
       PrintGuestChecks(v);
       return Leave(v);
     }},
    {"add to tab", [](const TabView& v, Key k) { return IsLetter(k, 'A') && v.LocalTabs(); },
     [](TabView& v, Key) { return Leave(v); }},
    {"another tab", [](const TabView&, Key k) { return IsDigitKey(k); },
     [](TabView& v, Key k) {
       std::optional<std::string> digits = ReadTabNumber(v, k[0]);
       if (!digits) return Stay();
       return ShownOrLeave(v, ShowTabNumbered(v, *digits));
     }},
    {"beep", [](const TabView&, Key) { return true; },
     [](TabView& v, Key) {
       v.st.console.Beep();
       return Stay();
     }},
};

}  // namespace

std::span<const TabRule> TabKeyMap() { return kTabKeyMap; }

std::string_view MatchingTabRule(const TabView& v, const std::string& key) {
  const TabRule* rule = MatchingRule<TabView, Outcome>(kTabKeyMap, v, key);
  return rule ? rule->name : std::string_view();
}

Outcome RunTabScreen(TabView& v) {
  Outcome outcome = RunMode(Outcome::kNextPass, [&] {
    DrawCursorBar(v);
    v.last_key = v.st.console.WaitKey();
    v.st.loop.last_key = v.last_key;
    return DispatchKey<NoConditions, TabView, Outcome>(kTabKeyMap, v, v.last_key,
                                                       Outcome::kNextPass);
  });
  return outcome == Outcome::kLeave ? Outcome::kNextPass : outcome;
}

Outcome TabScreen(Station& st) {
  if (st.entry.has_lines() || st.entry.table != 0) return Outcome::kNextPass;
  Console& c = st.console;
  c.WriteAt(25, 10, std::string(55, ' '));
  TabView v(st);
  const int table = NextOpenTab(st, st.entry.table);
  v.cursor_row = kFirstLineRow;
  v.split = false;
  c.Send(SaveScreenCommand(kViewBuffer));
  std::string digits = std::to_string(table);
  if (!OpenShownTab(v, digits)) {
    LeaveTabScreen(v);
    return Outcome::kNextPass;
  }
  return RunTabScreen(v);
}

}  // namespace velp::pos
