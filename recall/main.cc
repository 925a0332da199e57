// velprcal TAPE_PATH: the day's register tape, newest line first. The station runs it on
// Shift+F8 with its Tape Path.
#include <string>

#include "recall/recall.h"
#include "shared/base/command_line.h"
#include "shared/screen/screen_program.h"

namespace {

// The exit status promised in the last line is the one main sets below, so the two must change
// together. Each doubled backslash prints as one.
const char kHelp[] =
    "usage: velprcal [TAPE_PATH]\n"
    "Shows the current register tape newest line first, the lines of each check\n"
    "together and a blank row before each further check. stat.dat in the current\n"
    "directory names the tape and its record count; the tape is TAPE_PATH followed by\n"
    "that name (the station passes its Tape Path, such as C:\\TAPES\\; a Linux path\n"
    "such as ../site/tapes/ works too).\n"
    "Page Down shows the older lines below the page, Page Up the newer lines above it\n"
    "(paged from either end, every line shows once), Up and Down one line, Esc ends.\n"
    "Nothing is written, and no file is locked: stations go on ringing meanwhile.\n"
    "A file that cannot be read is named on the bottom line; the exit status is then 1.\n";

}  // namespace

// The lambda holds tape_path by reference, which works because RunScreenProgram is called, and
// returns, while main's local is still alive. RunRecall takes the path as a string_view, so the
// string must outlast the whole run as well.
int main(int argc, char** argv) {
  const std::string tape_path = velp::ArgumentText(argc, argv);
  return velp::RunScreenProgram({.name = velp::recall::kProgramName,
                                 .help = kHelp,
                                 .run =
                                     [&](velp::Console& console, const velp::Site&) {
                                       velp::ScreenEnd end;
                                       end.problems = velp::recall::RunRecall(console, tape_path);
                                       // One recorded problem is enough for status 1, even when
                                       // recall could show part of the tape and the operator left
                                       // with Esc as usual.
                                       end.status = end.problems.empty() ? 0 : 1;
                                       return end;
                                     }},
                                argc, argv);
}
