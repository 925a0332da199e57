// velptsrt TABFILE: merges the lines of one tab file that carry the same description.
#include <iostream>

#include "tabsorter/sort.h"

int main(int argc, char** argv) {
  return velp::tabsorter::RunSort(velp::tabsorter::ArgumentText(argc, argv), std::cerr);
}
