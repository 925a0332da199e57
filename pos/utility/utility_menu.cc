#include "pos/utility/utility_menu.h"

#include <cmath>
#include <string>

#include "pos/day/cash_transaction.h"
#include "pos/day/drawer_opening.h"
#include "pos/display/help_screen.h"
#include "pos/display/menu_close.h"
#include "pos/utility/check_memo.h"
#include "pos/utility/price_level.h"
#include "pos/utility/site_programs.h"
#include "shared/base/numtext.h"
#include "shared/screen/keys.h"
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
bool IsOption(const Station&, const std::string& k) {
  return OptionOf(k) == N;
}

// Options 1 and 3 at a waiting-staff station, which has no drawer: a beep, and the menu stays.
bool IsDrawerOptionAtWaitress(const Station& st, const std::string& k) {
  return st.config.waitress == WaitressMode::kYes && (OptionOf(k) == 1 || OptionOf(k) == 3);
}

// An option refused to the signed-on operator goes back to the main screen.
const StationRule kUtilityMenuRules[] = {
    {"close", OnChar(kEsc),
     [](Station& st, const std::string&) -> Result { return CloseUtilityMenu(st); }},
    {"help", OnExtended(scan::ShiftF(1)),
     [](Station& st, const std::string&) -> Result {
       HelpScreen(st, "help3.scr");
       return Outcome::kStay;
     }},
    {"no drawer here", IsDrawerOptionAtWaitress,
     [](Station& st, const std::string&) -> Result {
       st.console.Beep();
       return Outcome::kStay;
     }},
    {.name = "open drawer and tape",
     .key = IsOption<1>,
     .action = [](Station& st, const std::string&) -> Result { return DrawerOpening(st); },
     .level = kDrawerOpeningLevel,
     .guard = Guard::kNotWaitress,
     .denied = Outcome::kRedraw},
    {.name = "check memo",
     .key = IsOption<2>,
     .action = [](Station& st, const std::string&) -> Result { return CheckMemo(st); },
     .level = kCheckMemoLevel,
     .denied = Outcome::kRedraw},
    {.name = "cash out",
     .key = IsOption<3>,
     .action = [](Station& st, const std::string&) -> Result { return CashOut(st); },
     .level = kCashOutLevel,
     .guard = Guard::kNotWaitress,
     .denied = Outcome::kRedraw},
    {.name = "operator maintenance",
     .key = IsOption<4>,
     .action = [](Station& st, const std::string&) -> Result { return OperatorMaintenance(st); },
     .level = kOperatorMaintenanceLevel,
     .denied = Outcome::kRedraw},
    {"check program", IsOption<5>,
     [](Station& st, const std::string&) -> Result { return CheckProgram(st); }},
    {"price level", IsOption<6>,
     [](Station& st, const std::string&) -> Result { return PriceLevel(st); }},
    {"site command", IsOption<8>,
     [](Station& st, const std::string&) -> Result { return SiteCommand(st); }},
    {"overring", IsOption<9>,
     [](Station& st, const std::string&) -> Result { return Overring(st); }},
};

}  // namespace

std::span<const StationRule> UtilityMenuRules() { return kUtilityMenuRules; }

Outcome UtilityMenu(Station& st) {
  Console& c = st.console;
  c.Send(SaveScreenCommand(kViewBuffer));
  c.Send(ShowWindowCommand(window::kUtility));
  return RunSubScreen(st, kUtilityMenuRules);
}

}  // namespace velp::pos
