/*
 * Opens a table's tab file for writing and keeps it open while a person tries the same table from
 * other machines. The table number is checked first, then the folder follows from whether drive G
 * translates, and the open itself takes the lock. The file object lives across the wait on
 * standard input, so the lock lasts until the close after it.
 */
#include "sitetools/lock_hold.h"

#include <iostream>
#include <optional>
#include <string>

#include "shared/base/errors.h"
#include "shared/io/dospath.h"
#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"
#include "shared/records/tab_file.h"

namespace velp::sitetools {
namespace {

constexpr char kSharedTabs[] = "G:\\PROD\\";
constexpr char kLocalTabs[] = "c:\\PROD\\";

bool DriveGMapped() {
  try {
    TranslatePath("G:\\");
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace

int RunLockTest(const Args& args) {
  int table = 0;
  const std::string& text = args[0];
  // At most two digits reach std::stoi, so it cannot throw; "100" or "-5" leaves table at 0 and is
  // refused below.
  const bool digits = !text.empty() && text.size() <= 2 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  if (digits) table = std::stoi(text);
  if (table < 1 || table > 99) {
    std::cerr << "velpsite: locktest: the table is a number from 1 to 99, not \"" << text << "\"\n";
    return 2;
  }
  const std::string tab = TabFileName(DriveGMapped() ? kSharedTabs : kLocalTabs, table);
  std::optional<RecordFile> file;
  try {
    file = RecordFile::Open(tab, CheckLineRecord::kSize, {.write = true});
  } catch (const Error& e) {
    // Only a held file answers the test; any other error goes on to main's handlers.
    if (e.number() != kErrFileHeld) throw;
    std::cerr << "velpsite: " << e.what()
              << "\nAnother program holds its lock now, so the locks reach this machine.\n";
    return 1;
  }
  std::cout << "Holding the lock of " << tab << " (" << file->path() << ").\n"
            << "A station ringing or opening table " << table
            << " now shows \"Tab in use\"; if one does not,\n"
            << "the locks of this folder do not reach it and it must not share it.\n"
            << "Press Enter to let the tab go." << std::endl;
  std::string line;
  std::getline(std::cin, line);
  file->Close();
  std::cout << "Let go of " << tab << ".\n";
  return 0;
}

}  // namespace velp::sitetools
