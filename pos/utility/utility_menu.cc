#include "pos/utility/utility_menu.h"

#include <cmath>
#include <string>

#include "pos/day/cash_transaction.h"
#include "pos/day/drawer_opening.h"
#include "pos/display/help_screen.h"
#include "pos/display/main_rows.h"
#include "pos/utility/check_memo.h"
#include "pos/utility/price_level.h"
#include "pos/utility/site_programs.h"
#include "shared/base/numtext.h"
#include "shared/screen/colors.h"
#include "shared/screen/keys.h"
#include "shared/screen/prompt_line.h"
#include "shared/screen/windows.h"

namespace velp::pos {
namespace {

constexpr int kDrawerOpeningLevel = 1;
// Operator maintenance changes every operator's password and access level, so it is for the
// highest level only: a bartender must not be able to raise their own level.
constexpr int kOperatorMaintenanceLevel = 1;

// The option a key starts: its numeric value by the leading-number rule (a letter or an
// extended key is 0), rounded.
int OptionOf(const std::string& k) {
  if (k.size() != 1) return 0;
  return static_cast<int>(std::nearbyint(LeadingNumber(k)));
}

template <int N>
bool IsOption(const UtilityMenuView&, const std::string& k) {
  return OptionOf(k) == N;
}

// Options 1 and 3 at a waiting-staff station, which has no drawer: a beep, and the menu stays.
bool IsDrawerOptionAtWaitress(const UtilityMenuView& m, const std::string& k) {
  return m.st.config.waitress == WaitressMode::kYes && (OptionOf(k) == 1 || OptionOf(k) == 3);
}

// The menu asks the station's access check.
struct MenuConditions {
  static bool Allowed(UtilityMenuView& m, int level) {
    return StationConditions::Allowed(m.st, level);
  }
  static bool Holds(const UtilityMenuView& m, Guard guard) {
    return StationConditions::Holds(m.st, guard);
  }
};

// An option refused to the signed-on operator goes back to the main screen; an option that
// ends with kLeave closes the menu.
const UtilityMenuRule kUtilityMenuRules[] = {
    {"close", OnChar(kEsc),
     [](UtilityMenuView&, const std::string&) -> Result { return Outcome::kLeave; }},
    {"help", OnExtended(scan::ShiftF(1)),
     [](UtilityMenuView& m, const std::string&) -> Result {
       HelpScreen(m.st, "help3.scr");
       return Outcome::kStay;
     }},
    {"no drawer here", IsDrawerOptionAtWaitress,
     [](UtilityMenuView& m, const std::string&) -> Result {
       m.st.console.Beep();
       return Outcome::kStay;
     }},
    {.name = "open drawer and tape",
     .key = IsOption<1>,
     .action = [](UtilityMenuView& m, const std::string&) -> Result {
       if (DrawerOpening(m.st) == Opening::kRefused) m.closing_note = kNoTapeName;
       return Outcome::kLeave;
     },
     .level = kDrawerOpeningLevel,
     .denied = Outcome::kRedraw},
    {.name = "check memo",
     .key = IsOption<2>,
     .action = [](UtilityMenuView& m, const std::string&) -> Result { return CheckMemo(m.st); },
     .level = kCheckMemoLevel,
     .denied = Outcome::kRedraw},
    {.name = "cash out",
     .key = IsOption<3>,
     .action = [](UtilityMenuView& m, const std::string&) -> Result { return CashOut(m.st); },
     .level = kCashOutLevel,
     .denied = Outcome::kRedraw},
    {.name = "operator maintenance",
     .key = IsOption<4>,
     .action = [](UtilityMenuView& m, const std::string&) -> Result {
       return OperatorMaintenance(m.st);
     },
     .level = kOperatorMaintenanceLevel,
     .denied = Outcome::kRedraw},
    {"check program", IsOption<5>,
     [](UtilityMenuView& m, const std::string&) -> Result { return CheckProgram(m.st); }},
    {"price level", IsOption<6>,
     [](UtilityMenuView& m, const std::string&) -> Result { return PriceLevel(m.st); }},
    {"site command", IsOption<8>,
     [](UtilityMenuView& m, const std::string&) -> Result { return SiteCommand(m.st); }},
    {"overring", IsOption<9>,
     [](UtilityMenuView& m, const std::string&) -> Result { return Overring(m.st); }},
};

// The menu's closing: the screen from before it comes back with the check number written
// again, and the price level when option 6 changed it, then the note an option left on row 25.
void CloseMenu(const UtilityMenuView& m) {
  Console& c = m.st.console;
  c.Send(RestoreScreenCommand(kViewBuffer));
  ShowCheckNumber(m.st);
  if (m.st.loop.price_level != m.opened_at_level) ShowPriceLevel(m.st);
  if (m.closing_note.empty()) return;
  prompt::Show(c, m.closing_note, color::kRed);
  c.Color(color::kNormal);
}

}  // namespace

std::span<const UtilityMenuRule> UtilityMenuRules() { return kUtilityMenuRules; }

Outcome UtilityMenu(Station& st) {
  Console& c = st.console;
  c.Send(SaveScreenCommand(kViewBuffer));
  c.Send(ShowWindowCommand(window::kUtility));
  UtilityMenuView m{st};
  const Outcome out =
      RunRules<MenuConditions>(UtilityMenuRules(), m, Outcome::kStay, [&] { return c.WaitKey(); });
  if (out == Outcome::kLeave) CloseMenu(m);
  return LeftSubScreen(out);
}

}  // namespace velp::pos
