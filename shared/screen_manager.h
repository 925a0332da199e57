// The screen manager: carries out ScreenCommands on the screen model. It owns the loaded
// screen library (named windows), shows a window into an area of the screen leaving the rest
// unchanged, and keeps the two whole-screen buffers. Commands it does not understand, and
// windows the library does not hold, change nothing.
#ifndef VELP_SHARED_SCREEN_MANAGER_H_
#define VELP_SHARED_SCREEN_MANAGER_H_

#include <string>
#include <string_view>
#include <vector>

#include "shared/screen.h"

namespace velp {

// The sender's completion: "/" appended when missing, then "~" put in front when missing.
std::string CompleteScreenCommand(std::string_view text);

class ScreenManager {
 public:
  explicit ScreenManager(Screen& screen) : screen_(screen) {}

  // Carries out one complete command ("~x:s=ITEM,(10,32),(23,76),(10,32)/"), either case.
  void Execute(std::string_view command);

  // Problems met while loading libraries ("posbar.lib:12: ..."), oldest first.
  const std::vector<std::string>& diagnostics() const { return diagnostics_; }

  // Implementation state is the implementer's; see screen_manager.cc.
 private:
  Screen& screen_;
  std::vector<std::string> diagnostics_;
};

}  // namespace velp

#endif  // VELP_SHARED_SCREEN_MANAGER_H_
