// velptprt: pages through a register tape, nine records to a screen.
#include <exception>
#include <iostream>
#include <string>

#include "shared/base/command_line.h"
#include "shared/base/errors.h"
#include "shared/screen/screen_program.h"
#include "tapeviewer/viewer.h"

namespace {

// Hands the viewer to RunScreenProgram as a name, a help text and two callbacks: one runs the
// viewer on the console, the other shows an error there. The arguments are checked first, because
// the tape is named at the prompt and not on the command line.
const char kHelp[] =
    "usage: velptprt\n"
    "Pages through a register tape, nine records to a screen, reading it only: a station\n"
    "may go on ringing onto the same tape meanwhile. Run it in the site directory, where\n"
    "VELPTPRT.SCR lies. At \"Enter Register Tape : \" type the tape's name without .TAP\n"
    "(the viewer adds it), with its folder, such as tapes/a122326 or a Linux path\n"
    "such as ../site/tapes/a122326, and Enter.\n"
    "PgDn shows the next nine records, PgUp the nine before; Esc, or Enter on an empty\n"
    "name, ends the viewer. Each record shows its number, time and am/pm, operator,\n"
    "remark (description below it), quantity, class (C), reference flag (F), price, tax,\n"
    "amount, last reference code (RC), table (Tb, blank for a direct sale) and reference\n"
    "number (Ref).\n";

}  // namespace

int main(int argc, char** argv) {
  if (velp::AnswerVersion("velptprt", argc, argv)) return 0;
  // A help request passes this test and goes on to RunScreenProgram, which holds the text; other
  // arguments end here with status 2, before the console is used.
  if (argc > 1 && !velp::AsksForHelp(argc, argv)) {
    std::cerr << "velptprt: usage: velptprt (the tape is named at the prompt)\n";
    return 2;
  }
  return velp::RunScreenProgram(
      {.name = "velptprt",
       .help = kHelp,
       .run =
           [](velp::Console& console, const velp::Site&) {
             velp::tapeviewer::RunViewer(console);
             return velp::ScreenEnd{};
           },
       .show_failure =
           [](velp::Console& console, const std::exception& e, const std::string&) {
             // The pointer form of the cast gives null for other exceptions, so these show nothing
             // here instead of throwing again.
             if (const auto* error = dynamic_cast<const velp::Error*>(&e)) {
               velp::tapeviewer::ShowGeneralError(console, *error);
             }
           }},
      argc, argv);
}
