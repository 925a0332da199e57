// velptsrt TABFILE: merges the lines of one tab file that carry the same description.
#include <cstring>
#include <exception>
#include <iostream>

#include "shared/base/clock.h"
#include "shared/base/command_line.h"
#include "shared/base/errors.h"
#include "shared/io/site.h"
#include "tabsorter/sort.h"

// Answers a version or help request with status 0 before any site is set up. Otherwise the
// argument text goes to RunSort, whose result becomes the exit status.
int main(int argc, char** argv) {
  if (velp::AnswerVersion("velptsrt", argc, argv)) return 0;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << "usage: velptsrt TABFILE\n"
                 "Merges the lines of the tab file that agree in description, patron, sent\n"
                 "marker, line code and condiment marker, summing quantity, price, tax and\n"
                 "amount while each sum fits its 8 characters; food, cancelled and modifier\n"
                 "lines and items with modifiers are never merged. The file is rewritten in\n"
                 "place from record 1; stopped at any point, the tab reads as before or as\n"
                 "sorted at its next open.\n";
    return 0;
  }
  try {
    const velp::SystemClock clock;
    const velp::Site site = velp::Site::FromEnvironment(clock);
    // The site is built with the clock and installed from here, so the three are declared in this
    // order and, destroyed in reverse, last until RunSort has returned.
    const velp::ScopedSite installed(site);
    return velp::tabsorter::RunSort(velp::ArgumentText(argc, argv), std::cerr);
  } catch (const std::exception& e) {
    // RunSort reports a failed sort itself; this catch also covers the site set-up, which runs
    // before it.
    std::cerr << velp::FailureReport("velptsrt", e) << "\n";
    return 1;
  }
}
