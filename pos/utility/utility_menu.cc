#include "pos/utility/utility_menu.h"

#include <cmath>
#include <string>

#include "pos/core/access.h"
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

using Key = const std::string&;
using Result = std::optional<Outcome>;

constexpr int kDrawerOpeningLevel = 1;
// Operator maintenance changes every operator's password and access level, so it is for the
// highest level only: a bartender must not be able to raise their own level.
constexpr int kOperatorMaintenanceLevel = 1;

// The option a key starts: its numeric value by the leading-number rule (a letter or an
// extended key is 0), rounded.
int OptionOf(Key k) {
  if (k.size() != 1) return 0;
  return static_cast<int>(std::nearbyint(LeadingNumber(k)));
}

template <int N>
bool IsOption(const Station&, Key k) {
  return OptionOf(k) == N;
}

bool Waitress(const Station& st) { return st.config.waitress == WaitressMode::kYes; }

const StationRule kMenuRules[] = {
    {"close", [](const Station&, Key k) { return IsChar(k, kEsc); },
     [](Station& st, Key) -> Result { return CloseUtilityMenu(st); }},
    {"help", [](const Station&, Key k) { return IsExtended(k, scan::ShiftF(1)); },
     [](Station& st, Key) -> Result {
       HelpScreen(st, "help3.scr");
       return Outcome::kNextPass;
     }},
    {"open drawer and tape", IsOption<1>,
     [](Station& st, Key) -> Result {
       if (Waitress(st)) return Outcome::kNextPass;
       if (!AccessAllowed(st, kDrawerOpeningLevel)) return Outcome::kRedraw;
       return DrawerOpening(st);
     }},
    {"check memo", IsOption<2>, [](Station& st, Key) -> Result { return CheckMemo(st); }},
    {"cash out", IsOption<3>,
     [](Station& st, Key) -> Result {
       if (Waitress(st)) return Outcome::kNextPass;
       return CashOut(st);
     }},
    {"operator maintenance", IsOption<4>,
     [](Station& st, Key) -> Result {
       if (!AccessAllowed(st, kOperatorMaintenanceLevel)) return Outcome::kRedraw;
       return OperatorMaintenance(st);
     }},
    {"check program", IsOption<5>, [](Station& st, Key) -> Result { return CheckProgram(st); }},
    {"price level", IsOption<6>, [](Station& st, Key) -> Result { return PriceLevel(st); }},
    {"site command", IsOption<8>, [](Station& st, Key) -> Result { return SiteCommand(st); }},
    {"overring", IsOption<9>, [](Station& st, Key) -> Result { return Overring(st); }},
};

}  // namespace

std::span<const StationRule> UtilityMenuRules() { return kMenuRules; }

Outcome UtilityMenu(Station& st) {
  Console& c = st.console;
  c.Send(SaveScreenCommand(kViewBuffer));
  c.Send(ShowWindowCommand(window::kUtility));
  return RunSubScreen(st, kMenuRules);
}

}  // namespace velp::pos
