// velpoper: operator maintenance. Run by the station's utility menu (option 4) with no
// arguments in the site directory, or by hand there.
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>

#include "operators/maintenance.h"
#include "shared/base/clock.h"
#include "shared/base/errors.h"
#include "shared/io/site.h"
#include "shared/screen/colors.h"
#include "shared/screen/console.h"
#include "shared/screen/prompt_line.h"
#include "shared/screen/terminal_backend.h"

namespace {

const char kHelp[] =
    "usage: velpoper\n"
    "Keeps the operator file PASSWORD.DAT of the current directory (made, readable by its\n"
    "owner only, when missing). The menu: 1 add an operator (the first free number),\n"
    "2 change a name, password or access level, 3 delete an operator, 4 list operators 1-99\n"
    "with Up and Down arrow; Esc leaves. Access level 1 may do everything at the station,\n"
    "2 may also cash out, 3 none of the guarded functions. Passwords are never shown.\n"
    "The windows come from the screen library POSBAR.LIB.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kHelp;
    return 0;
  }
  std::unique_ptr<velp::Console> console;
  try {
    const velp::SystemClock clock;
    const velp::Site site = velp::Site::FromEnvironment(clock);
    const velp::ScopedSite installed(site);
    console = std::make_unique<velp::Console>(velp::MakeTerminalBackend());
    velp::operators::RunMaintenance(*console);
    return 0;
  } catch (const velp::Error& e) {
    const std::string report = velp::FailureReport("velpoper", e);
    if (console) {
      // The report stays on row 25 until a key is pressed, so it is read before the program
      // that ran this one takes the screen back.
      try {
        console->Color(velp::color::kNormal);
        velp::prompt::Clear(*console, velp::prompt::kWholeLine);
        velp::prompt::Show(*console, report.substr(0, 79), 1);
        console->WaitKey();
      } catch (const velp::TerminalError&) {
      }
      console.reset();
    }
    std::cerr << report << "\n";
    return 1;
  } catch (const std::exception& e) {
    console.reset();
    std::cerr << velp::FailureReport("velpoper", e) << "\n";
    return 1;
  }
}
