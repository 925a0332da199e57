// velptsrt TABFILE: merges the lines of one tab file that carry the same description.
#include <cstring>
#include <iostream>

#include "shared/base/command_line.h"
#include "tabsorter/sort.h"

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << "usage: velptsrt TABFILE\n"
                 "Merges the lines of the tab file that agree in description, patron and\n"
                 "sent state (food and cancelled lines excepted), summing quantity, price,\n"
                 "tax and amount, and rewrites the file in place from record 1.\n";
    return 0;
  }
  return velp::tabsorter::RunSort(velp::ArgumentText(argc, argv), std::cerr);
}
