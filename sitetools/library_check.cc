// velpsite lib-check: loads a screen library as the stations do and reports every section that
// will not show, and every window the suite shows that the library lacks, so a site finds out
// before a window stays empty on a station.
#include <iostream>
#include <string>

#include "shared/screen/screen.h"
#include "shared/screen/screen_manager.h"
#include "sitetools/commands.h"

namespace velp::sitetools {
namespace {

// The windows the programs show, with the top-left of each area they show them at.
struct Window {
  const char* name;
  int row;
  int col;
};

constexpr Window kWindows[] = {
    {"ITEM", 10, 32},   {"posbar", 11, 6},  {"altkey", 11, 6},  {"pas1", 11, 32},
    {"pas2", 19, 34},   {"pas3", 19, 34},   {"ovr", 11, 32},    {"cash1", 19, 33},
    {"util", 10, 32},   {"comm", 11, 32},   {"prcode", 11, 32}, {"ringck", 2, 9},
    {"ringck", 9, 49},  {"PAYMENT", 9, 49}, {"PROC", 19, 50},   {"blank", 8, 11},
    {"blank", 11, 32},  {"open", 11, 32},   {"CASH", 11, 32},   {"cash2", 19, 33},
    {"cash3", 19, 33},  {"tot", 3, 35},     {"OPER", 11, 32},   {"addop", 11, 32},
    {"chgop", 11, 32},  {"delop", 11, 32},  {"dspop", 11, 32},  {"addop1", 19, 33},
    {"addop2", 19, 33}, {"addop3", 19, 33}, {"addop4", 19, 33}, {"chgop1", 19, 33},
    {"chgopx", 19, 33}, {"delop1", 19, 33}, {"dspop1", 19, 33}, {"BLANK", 3, 2},
};

}  // namespace

int RunLibraryCheck(const Args& args) {
  const std::string& file = args[0];
  Screen screen;
  ScreenManager manager(screen);
  manager.LoadLibrary(file);
  int problems = 0;
  for (const std::string& d : manager.diagnostics()) {
    std::cerr << d << "\n";
    ++problems;
  }
  if (problems == 0) {
    for (const Window& w : kWindows) {
      if (manager.HasWindow(w.name, w.row, w.col)) continue;
      std::cerr << file << ": no window \"" << w.name << "\" for the area at (" << w.row << ","
                << w.col << ")\n";
      ++problems;
    }
  }
  if (problems > 0) return 1;
  std::cout << file << ": every window shows\n";
  return 0;
}

}  // namespace velp::sitetools
