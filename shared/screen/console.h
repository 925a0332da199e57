// The console a program talks to the operator through: the screen model, the screen manager
// that carries out ScreenCommands on it, and a back end that shows the model and supplies keys
// (the terminal through ncursesw, or a script in tests).
#ifndef VELP_SHARED_SCREEN_CONSOLE_H_
#define VELP_SHARED_SCREEN_CONSOLE_H_

#include <memory>
#include <string>
#include <string_view>

#include "shared/screen/colors.h"
#include "shared/screen/screen.h"
#include "shared/screen/screen_manager.h"

namespace velp {

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the screen (only what changed since the last call needs sending).
  virtual void Present(const Screen& screen) = 0;
  // A key in PC form (keys.h). With wait false, "" when no key is waiting; with wait true,
  // blocks without using CPU until a key arrives.
  virtual std::string ReadKey(bool wait) = 0;
  // Gives the terminal back (around a child program or at the end) and takes it again.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // Sounds the terminal's bell (a refused key).
  virtual void Beep() {}
  // Drops the keys that have arrived but have not been read: keys typed ahead of a question.
  virtual void DiscardTypedAhead() {}
};

class Console {
 public:
  explicit Console(std::unique_ptr<Backend> backend);

  Screen& screen() { return screen_; }
  ScreenManager& manager() { return manager_; }
  Backend& backend() { return *backend_; }

  // Positioned output on the model.
  void Locate(int row, int col) { screen_.Locate(row, col); }
  void Color(int fg, int bg) { screen_.SetColor(fg, bg); }
  void Color(ColorPair pair) { screen_.SetColor(pair.fg, pair.bg); }
  void Write(std::string_view text) { screen_.Write(text); }
  void WriteAt(int row, int col, std::string_view text) {
    screen_.Locate(row, col);
    screen_.Write(text);
  }

  // The ScreenCommand sender: completes the text ("~" ... "/") and hands it to the manager.
  void Send(std::string_view command);
  // Loads a .scr file into the screen (Error 53 when missing).
  void LoadImage(std::string_view name);

  // Presents the screen, then blocks until a key arrives. After a field that ended by itself
  // at its width, the keys typed past it are dropped first (they were meant for that field).
  std::string WaitKey();
  // WaitKey for the answer to a question just drawn (a confirmation, a y/n, a wait that leaves
  // a screen): the keys typed before it appeared are dropped first, so they never answer it.
  std::string AskKey();
  // AskKey until Esc: a wait that leaves a screen (other keys are read and ignored).
  void AskEsc();
  void Present() { backend_->Present(screen_); }
  void Beep() { backend_->Beep(); }

  // The field input routine: returns exactly `width` characters, or the 1-character Esc. An
  // echoing field is blanked on screen first; Left arrow, Backspace and Delete erase; other
  // extended keys (function keys, arrows, Home) are neither shown nor stored.
  std::string FieldInput(int row, int col, int width, bool echo);

  // Writes `text` in the `width` cells from (row, col): blank-padded, so nothing of an earlier,
  // longer value stays, and cut at the width, so nothing is written past the field's room.
  void WriteField(int row, int col, int width, std::string_view text);

 private:
  void DiscardTypedAhead();

  Screen screen_;
  ScreenManager manager_{screen_};
  std::unique_ptr<Backend> backend_;
  // A field ended by itself: the next wait drops what was typed past it.
  bool discard_before_wait_ = false;
};

}  // namespace velp

#endif  // VELP_SHARED_SCREEN_CONSOLE_H_
