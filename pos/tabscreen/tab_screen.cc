/*
 * Runs the tab screen: saves the main screen, shows the next open tab, then reads keys and hands
 * each to the first matching rule of a table. Rules that move to another tab leave the screen when
 * no tab could be shown. Each way out passes through LeaveTabScreen, which closes the tab file and
 * puts the saved screen back, so the screen must be saved before the first tab is opened. The
 * rules share one TabView, whose split flag helps decide which of them can match.
 */
#include "pos/tabscreen/tab_screen.h"

#include <optional>

#include "pos/checks/payment.h"
#include "pos/checks/print_checks.h"
#include "pos/core/screen_mode.h"
#include "pos/display/help_screen.h"
#include "pos/tabs/tab_cursor.h"
#include "pos/tabs/tab_edit.h"
#include "pos/tabs/tab_switch.h"
#include "pos/tabs/table_status.h"
#include "shared/screen/keys.h"
#include "shared/screen/windows.h"

namespace velp::pos {
namespace {

// Leaving rules return through here, so the tab is closed and the screen restored before the loop
// sees kLeave.
Result Leave(TabView& v, TabExit exit = TabExit::kLetTableGo) {
  LeaveTabScreen(v, exit);
  return Outcome::kLeave;
}

// Stays when the tab reached is shown, leaves when it has no tab.
Result ShownOrLeave(TabView& v, bool shown) { return shown ? Outcome::kStay : Leave(v); }

bool SplitOff(const TabView& v, const std::string&) { return !v.split; }
bool SplitOn(const TabView& v, const std::string&) { return v.split; }

// The tab screen's conditions: no access levels; a waiting-staff station is refused what a
// rule guards against it.
struct TabConditions {
  static bool Allowed(TabView&, int) { return true; }
  static bool Holds(const TabView& v, Guard guard) {
    // False only for a kNotWaitress guard at a waitress station; other guards pass.
    return guard != Guard::kNotWaitress || !v.waitress();
  }
};

// Order matters for digits: in split mode the patron rule takes them, otherwise its condition
// fails and they reach "another tab" further down. The any-key beep must stay last, since no rule
// after it could match.
const TabRule kTabScreenRules[] = {
    {"leave", OnChar(kEsc), [](TabView& v, const std::string&) { return Leave(v); }},
    {.name = "one more",
     .key = OnLetter('D'),
     .action = [](TabView& v, const std::string&) -> Result {
       OneMore(v);
       return Outcome::kStay;
     },
     .when = SplitOff},
    {.name = "sort",
     .key = OnLetter('S'),
     .action = [](TabView& v, const std::string&) { return ShownOrLeave(v, SortTab(v)); },
     .when = SplitOff},
    {.name = "patron",
     .key = OnDigit(),
     .action = [](TabView& v, const std::string& k) -> Result {
       SetPatron(v, k[0]);
       return Outcome::kStay;
     },
     .when = SplitOn},
    {"split mode", OnLetter('L'),
     [](TabView& v, const std::string&) -> Result {
       SwitchSplitMode(v);
       return Outcome::kStay;
     }},
    {.name = "next open tab",
     .key = OnExtended(scan::F(6)),
     .action = [](TabView& v, const std::string&) { return ShownOrLeave(v, ShowNextOpenTab(v)); },
     .when = SplitOff},
    {"cursor up", OnExtended(scan::kUp),
     [](TabView& v, const std::string&) -> Result {
       CursorUp(v);
       return Outcome::kStay;
     }},
    {"cursor down", OnExtended(scan::kDown),
     [](TabView& v, const std::string&) -> Result {
       CursorDown(v);
       return Outcome::kStay;
     }},
    {.name = "void line",
     .key = OnExtended(scan::F(8)),
     .action = [](TabView& v, const std::string&) -> Result {
       VoidLine(v);
       return Outcome::kStay;
     },
     .when = SplitOff,
     .guard = Guard::kNotWaitress},
    {"previous page", OnExtended(scan::kPageUp),
     [](TabView& v, const std::string&) -> Result {
       PreviousPage(v);
       return Outcome::kStay;
     }},
    {"next page", OnExtended(scan::kPageDown),
     [](TabView& v, const std::string&) -> Result {
       NextPage(v);
       return Outcome::kStay;
     }},
    {"help", OnExtended(scan::ShiftF(1)),
     [](TabView& v, const std::string&) -> Result {
       HelpScreen(v.st, "TABHELP.SCR");
       return Outcome::kStay;
     }},
    {.name = "payment",
     .key = OnChar(kEnter),
     .action =
         [](TabView& v, const std::string&) {
           // Payment has to run before Leave, which closes the tab and clears the totals.
           Payment(v);
           return Leave(v);
         },
     .when =
         [](const TabView& v, const std::string&) {
           // Asks for kNo itself instead of using v.waitress(), which tests for kYes.
           return v.st.config.waitress == WaitressMode::kNo && !v.split;
         }},
    {.name = "guests",
     .key = OnLetter('E'),
     .action = [](TabView& v, const std::string&) -> Result {
       EnterGuests(v);
       return Outcome::kStay;
     },
     .when = SplitOff},
    {.name = "print checks",
     .key = OnLetter('P'),
     .action = [](TabView& v, const std::string&) { return Leave(v, PrintGuestChecks(v)); },
     .when = SplitOff},
    {.name = "add to tab",
     .key = OnLetter('A'),
     .action = [](TabView& v, const std::string&) { return Leave(v, TabExit::kAddToTab); },
     .when = [](const TabView& v, const std::string&) { return v.LocalTabs(); }},
    {"another tab", OnDigit(),
     [](TabView& v, const std::string& k) -> Result {
       const std::optional<int> table = ReadTabNumber(v, k[0]);
       // No usable number was typed, so the tab already shown stays as it is.
       if (!table) return Outcome::kStay;
       return ShownOrLeave(v, ShowTabNumbered(v, *table));
     }},
    {"beep", OnAnyKey(),
     [](TabView& v, const std::string&) -> Result {
       v.st.console.Beep();
       return Outcome::kStay;
     }},
};

}  // namespace

std::span<const TabRule> TabScreenRules() { return kTabScreenRules; }

Outcome RunTabScreen(TabView& v) {
  return LeftSubScreen(RunRules<TabConditions>(TabScreenRules(), v, Outcome::kStay, [&] {
    // Drawn before each wait, as the last command may have moved the cursor or redrawn the lines.
    DrawCursorBar(v);
    return v.st.console.WaitKey();
  }));
}

Outcome TabScreen(Station& st) {
  Console& c = st.console;
  c.WriteAt(25, 10, std::string(55, ' '));
  TabView v(st);
  // The search can return a table without an open tab: when none is open it gives the starting
  // table, or the last one when starting from 0. OpenShownTab then finds out whether there is a
  // tab to show.
  const int table = NextOpenTab(st, st.entry.table());
  v.cursor_row = kFirstLineRow;
  v.split = false;
  c.Send(SaveScreenCommand(kViewBuffer));
  if (!OpenShownTab(v, table)) {
    // A failed opening may already have selected the table and opened the file, so it needs the
    // full leaving too. No rule loop has started, hence kStay directly.
    LeaveTabScreen(v, TabExit::kLetTableGo);
    return Outcome::kStay;
  }
  return RunTabScreen(v);
}

}  // namespace velp::pos
