// velptsrt TABFILE: merges the lines of one tab file that carry the same description.
#include <cstring>
#include <exception>
#include <iostream>

#include "shared/base/clock.h"
#include "shared/base/command_line.h"
#include "shared/base/errors.h"
#include "shared/io/site.h"
#include "tabsorter/sort.h"

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << "usage: velptsrt TABFILE\n"
                 "Merges the lines of the tab file that agree in description, patron, sent\n"
                 "marker, line code and condiment marker (food, cancelled and modifier lines\n"
                 "excepted), summing quantity, price, tax and amount while each sum fits its\n"
                 "8 characters, and rewrites the file in place from record 1. Stopped at any\n"
                 "point, the tab reads as before or as sorted at its next open.\n";
    return 0;
  }
  try {
    const velp::SystemClock clock;
    const velp::Site site = velp::Site::FromEnvironment(clock);
    const velp::ScopedSite installed(site);
    return velp::tabsorter::RunSort(velp::ArgumentText(argc, argv), std::cerr);
  } catch (const std::exception& e) {
    std::cerr << velp::FailureReport("velptsrt", e) << "\n";
    return 1;
  }
}
