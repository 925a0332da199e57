/*
 * Runs the main menu as a key table: each round sends the menu window, waits for a key and lets
 * the matching rule run a dialog to its end. Dialogs return to the menu, and Esc is the one rule
 * that yields kEnd. Menu holds references, so the console and journal must outlive the loop.
 */
#include "operators/maintenance.h"

#include <array>

#include "operators/dialog_parts.h"
#include "operators/dialogs.h"
#include "operators/fields.h"
#include "shared/screen/key_table.h"
#include "shared/screen/keys.h"
#include "shared/screen/windows.h"

namespace velp::operators {
namespace {

enum class MenuStep {
  kMenu,  // show the menu and wait for a key
  kEnd,
};

struct Menu {
  Console& console;
  const ChangeJournal& journal;
};

// Taking the dialog as a template argument gives every dialog its own plain function with the
// signature a rule's action needs.
template <void (*Dialog)(Console&, const ChangeJournal&)>
std::optional<MenuStep> Run(Menu& m, const std::string&) {
  Dialog(m.console, m.journal);
  return MenuStep::kMenu;
}

// Paging saves nothing, so the journal is dropped here to fit Run's signature.
void List(Console& console, const ChangeJournal&) { DisplayOperators(console); }

const std::array<KeyRule<Menu, MenuStep>, 5> kMenuKeys = {{
    {"end", OnChar(kEsc),
     [](Menu&, const std::string&) -> std::optional<MenuStep> { return MenuStep::kEnd; }},
    {"add", [](const Menu&, const std::string& k) { return HasValue(k, 1); }, Run<AddOperator>},
    {"change", [](const Menu&, const std::string& k) { return HasValue(k, 2); },
     Run<ChangeOperator>},
    {"delete", [](const Menu&, const std::string& k) { return HasValue(k, 3); },
     Run<DeleteOperator>},
    {"list", [](const Menu&, const std::string& k) { return HasValue(k, 4); }, Run<List>},
}};

}  // namespace

void RunMaintenance(Console& console, const ChangeJournal& journal) {
  // The library goes first because the menu and dialog windows come from it.
  console.Send(LoadLibraryCommand("posbar", CommandCase::kUpper));
  Menu menu{console, journal};
  RunRules<NoConditions, Menu, MenuStep>(kMenuKeys, menu, MenuStep::kMenu, [&] {
    console.Send(ShowWindowCommand(window::kOperatorMenu));
    return console.WaitKey();
  });
}

}  // namespace velp::operators
