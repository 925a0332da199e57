// velpoper: operator maintenance. Run by the station's utility menu (option 4) with no
// arguments in the site directory, or by hand there.
#include <exception>
#include <string>

#include "operators/maintenance.h"
#include "shared/base/errors.h"
#include "shared/screen/colors.h"
#include "shared/screen/prompt_line.h"
#include "shared/screen/screen_program.h"

namespace {

const char kHelp[] =
    "usage: velpoper\n"
    "Keeps the operator file PASSWORD.DAT of the current directory (made, readable by its\n"
    "owner only, when missing). The menu: 1 add an operator (the first free number),\n"
    "2 change a name, password or access level, 3 delete an operator, 4 list operators 1-99\n"
    "with Up and Down arrow; Esc leaves. Access level 1 may do everything at the station,\n"
    "2 may also cash out, 3 none of the guarded functions. Passwords are never shown.\n"
    "Each change saved goes first to the journal of the current tape (a122326.JNL beside\n"
    "the tape stat.dat names, in the Tape Path of the station that ran this program, or\n"
    "of Setup.Var when run by hand): the operator's number, name and levels, and whether\n"
    "the password changed, never the password. A tape without a journal gets nothing.\n"
    "The windows come from the screen library POSBAR.LIB.\n";

// A file error stays on row 25 until a key is pressed, so it is read before the program that
// ran this one takes the screen back.
void ShowFailure(velp::Console& console, const std::exception& e, const std::string& report) {
  if (dynamic_cast<const velp::Error*>(&e) == nullptr) return;
  console.Color(velp::color::kNormal);
  velp::prompt::Clear(console, velp::prompt::kWholeLine);
  velp::prompt::Show(console, report.substr(0, 79), 1);
  console.WaitKey();
}

}  // namespace

int main(int argc, char** argv) {
  return velp::RunScreenProgram({.name = "velpoper",
                                 .help = kHelp,
                                 .run =
                                     [](velp::Console& console, const velp::Site& site) {
                                       velp::operators::RunMaintenance(
                                           console, velp::operators::ChangeJournal::ForSite(site));
                                       return velp::ScreenEnd{};
                                     },
                                 .show_failure = ShowFailure},
                                argc, argv);
}
