// velp_demo_state: the state the demo site starts its first day with, made when the demo site
// is built by the site tools' own first-day writer (the one `velpsite new` uses), with the
// demo's fixed tape name so that its tape and tests stay the same from day to day.
//
//   velp_demo_state SITE_DIR TAPE_NAME NUMBER_OF_TABLES
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "shared/base/errors.h"
#include "sitetools/first_day.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: velp_demo_state SITE_DIR TAPE_NAME NUMBER_OF_TABLES\n";
    return 2;
  }
  const std::string tape_name = argv[2];
  const long tables = std::strtol(argv[3], nullptr, 10);
  if (tape_name.empty() || tape_name.size() > 11 || tables < 1 || tables > 100) {
    std::cerr << "velp_demo_state: a tape name of 1-11 characters and 1-100 tables, please\n";
    return 2;
  }
  try {
    std::filesystem::create_directories(argv[1]);
    velp::sitetools::WriteFirstDay(argv[1], tape_name, static_cast<int>(tables));
  } catch (const velp::Error& e) {
    std::cerr << velp::FailureReport("velp_demo_state", e) << "\n";
    return 1;
  } catch (const std::filesystem::filesystem_error& e) {
    std::cerr << "velp_demo_state: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
