// velp_demo_state: the state a new site starts its first day with, made when the demo site is
// built: stat.dat naming a fresh register tape (record count 1, check 1), that tape with its
// 500 initial records in the tape folder, and for every table a tab file holding only the
// header of a tab never used (operator 0, next free record 2).
//
//   velp_demo_state SITE_DIR TAPE_NAME NUMBER_OF_TABLES
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "shared/base/errors.h"
#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"
#include "shared/records/status_record.h"
#include "shared/records/tape.h"  // InitialiseTape

namespace velp::demo {
namespace {

constexpr char kTapeFolder[] = "tapes";
constexpr char kTabFolder[] = "PROD";

void MakeState(const std::string& tape_name, long tables) {
  std::filesystem::create_directories(kTapeFolder);
  std::filesystem::create_directories(kTabFolder);

  // Files left by an earlier build are made anew, not patched.
  std::filesystem::remove(std::filesystem::path(kTapeFolder) / tape_name);
  InitialiseTape(std::string(kTapeFolder) + "\\" + tape_name);

  for (long n = 1; n <= tables; ++n) {
    const std::string tab_name = "tab" + std::to_string(n) + ".chk";
    std::filesystem::remove(std::filesystem::path(kTabFolder) / tab_name);
    RecordFile tab =
        RecordFile::Open(std::string(kTabFolder) + "\\" + tab_name, CheckLineRecord::kSize,
                         {.write = true, .create = true, .durable = true});
    tab.Write(1, CheckLineRecord::EmptyTabHeader().span());
    tab.Close();
  }

  StatusRecord status;
  status.SetText(StatusRecord::kTapeName, tape_name);
  status.SetInt(StatusRecord::kRecordCount, 1);
  status.SetInt(StatusRecord::kCheckNumber, 1);
  RecordFile stat = RecordFile::Open(kStatusFileName, StatusRecord::kSize,
                                     {.write = true, .create = true, .durable = true});
  stat.Write(1, status.span());
  stat.Close();
}

}  // namespace
}  // namespace velp::demo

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
    std::filesystem::current_path(argv[1]);
    velp::demo::MakeState(tape_name, tables);
  } catch (const velp::Error& e) {
    std::cerr << velp::FailureReport("velp_demo_state", e) << "\n";
    return 1;
  } catch (const std::filesystem::filesystem_error& e) {
    std::cerr << "velp_demo_state: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
