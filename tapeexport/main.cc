// velpconv FILE: writes the check records of FILE as comma-delimited text to testqa.dat.
#include <cstring>
#include <exception>
#include <iostream>

#include "shared/base/clock.h"
#include "shared/base/command_line.h"
#include "shared/base/errors.h"
#include "shared/io/site.h"
#include "tapeexport/export.h"

// Answers a version or help request with status 0, leaving testqa.dat alone. Otherwise it installs
// the site and lets RunExport write the file and supply the exit status.
int main(int argc, char** argv) {
  if (velp::AnswerVersion("velpconv", argc, argv)) return 0;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << "usage: velpconv FILE\n"
                 "Writes records 2 to the end of FILE (a register tape or a tab file of\n"
                 "108-byte check records) as comma-delimited text to testqa.dat in the\n"
                 "current directory, one line of 23 quoted columns per record. FILE is a\n"
                 "Linux path (../site/tapes/a122326.TAP) or a DOS name (TAPES\\A122326.TAP).\n";
    return 0;
  }
  try {
    const velp::SystemClock clock;
    const velp::Site site = velp::Site::FromEnvironment(clock);
    // Must come before RunExport and stay in scope during it; the installed site refers to objects
    // declared just above.
    const velp::ScopedSite installed(site);
    return velp::tapeexport::RunExport(velp::ArgumentText(argc, argv), std::cerr);
  } catch (const std::exception& e) {
    // Reached when the site set-up throws, since that runs outside RunExport's own error report.
    std::cerr << velp::FailureReport("velpconv", e) << "\n";
    return 1;
  }
}
