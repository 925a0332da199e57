// velpsite lib-check: loads a screen library as the stations do and reports every section that
// will not show, and every window the suite shows that the library lacks, so a site finds out
// before a window stays empty on a station.
#include <iostream>
#include <string>

#include "shared/screen/screen.h"
#include "shared/screen/screen_manager.h"
#include "shared/screen/windows.h"
#include "sitetools/commands.h"

namespace velp::sitetools {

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
    for (const WindowArea& w : WindowAreas()) {
      if (manager.HasWindow(w.name, w.r1, w.c1)) continue;
      std::cerr << file << ": no window \"" << w.name << "\" for the area at (" << w.r1 << ","
                << w.c1 << ")\n";
      ++problems;
    }
  }
  if (problems > 0) return 1;
  std::cout << file << ": every window shows\n";
  return 0;
}

}  // namespace velp::sitetools
