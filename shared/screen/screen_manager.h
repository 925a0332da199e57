// The screen manager: carries out ScreenCommands on the screen model. It owns the loaded
// screen library (named windows, screen_library.h), shows a window into an area of the screen
// leaving the rest unchanged, and keeps the two whole-screen buffers. Commands it does not
// understand, and windows the library does not hold, change nothing.
#ifndef VELP_SHARED_SCREEN_SCREEN_MANAGER_H_
#define VELP_SHARED_SCREEN_SCREEN_MANAGER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/base/errors.h"
#include "shared/screen/screen.h"
#include "shared/screen/screen_library.h"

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

  // Loads a library file (what "~x:l=NAME/" does with "NAME.lib"), replacing the library held
  // before. A file that cannot be read keeps the old library; it and every malformed window
  // section are reported in diagnostics(). Returns false when the file could not be read.
  bool LoadLibrary(std::string_view dos_path);

  // Why the last library load could not read its file (the library file named as in the
  // diagnostics); nullopt after a load that read it.
  const std::optional<Error>& read_failure() const { return read_failure_; }

  // A library text far larger than this is no library: it is refused unread.
  static constexpr size_t kMaxLibraryBytes = 1 << 20;

  // Whether the loaded library holds a usable section for window `name` (any case); with a
  // position, whether a command whose top-left is (row, col) finds one.
  bool HasWindow(std::string_view name) const;
  bool HasWindow(std::string_view name, int row, int col) const;

 private:
  struct Saved {
    std::array<Cell, Screen::kRows * Screen::kCols> cells;
    int row;
    int col;
  };

  void LoadCommand(std::string_view arg);
  void ShowCommand(std::string_view arg);
  void SaveCommand(std::string_view arg);
  void RestoreCommand(std::string_view arg);
  void Show(const ScreenLibrary::Window& window, int r1, int c1, int r2, int c2);

  Screen& screen_;
  std::vector<std::string> diagnostics_;
  std::optional<Error> read_failure_;
  ScreenLibrary library_;
  std::array<std::optional<Saved>, 2> buffers_;
};

}  // namespace velp

#endif  // VELP_SHARED_SCREEN_SCREEN_MANAGER_H_
