// velpreport TAPE...: the shift and sales report of register tapes, on the terminal, on paper
// or as CSV.
#include <unistd.h>

#include <iostream>

#include "report/command.h"
#include "report/report.h"
#include "shared/base/command_line.h"

int main(int argc, char** argv) {
  if (velp::AnswerVersion(velp::report::kProgramName, argc, argv)) return 0;
  if (velp::AsksForHelp(argc, argv)) {
    std::cout << velp::report::kHelp;
    return 0;
  }
  const bool terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  return velp::report::RunReport(argc, argv, terminal, std::cout, std::cerr);
}
