// velpsync push|migrate|status: a station's tapes and open tabs into SQLite or PostgreSQL.
#include <iostream>

#include "shared/base/command_line.h"
#include "sync/command.h"

int main(int argc, char** argv) {
  if (velp::AnswerVersion(velp::sync::kProgramName, argc, argv)) return 0;
  if (velp::AsksForHelp(argc, argv)) {
    std::cout << velp::sync::kHelp;
    return 0;
  }
  const int status = velp::sync::RunSync({argv + 1, argv + argc}, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
