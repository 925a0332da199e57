// The station's error handlers: exactly one is in force at a time, and every file or device
// operation runs under it. A handler either repeats the failed operation (after telling the
// operator what to do) or ends the program with its message on row 25.
//
// Ending the program is the ProgramEnd exception; main catches it, gives the terminal back and
// prints the message again on stderr.
#ifndef VELP_POS_CORE_HANDLERS_H_
#define VELP_POS_CORE_HANDLERS_H_

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "shared/base/errors.h"
#include "shared/screen/console.h"

namespace velp::pos {

// A full disk (61) is never a printer to check: under the printer handlers it ends the
// program with the general error, as the general handler does, instead of asking again for
// ever while the spool cannot grow.
enum class Handler {
  kGeneral,         // 70: wait and repeat; anything else: general error message and end
  kReceiptPrinter,  // guest check printer open: warning on row 25, repeat the open
  kPrinterTimeout,  // guest check output: 24 warns as kReceiptPrinter and repeats the output
                    // (the warning goes once the output is taken); others as kGeneral
  kKitchenPrinter,  // kitchen ticket: message, wait for a key, repeat
  kDrawer,          // drawer device: "Please Check Cash Drawer" and end
};

// The program ends with `message` shown on row 25 (it is the text after the flashing number).
// `detail` says more for the stderr line: the file that failed and why.
class ProgramEnd : public std::exception {
 public:
  explicit ProgramEnd(std::string message, std::string detail = {})
      : message_(std::move(message)), detail_(std::move(detail)) {}
  const std::string& message() const { return message_; }
  const std::string& detail() const { return detail_; }
  const char* what() const noexcept override { return message_.c_str(); }
  // The line printed on stderr after "velppos: ": the message without the blanks that pad it
  // on row 25, then the detail in brackets.
  std::string StderrText() const {
    const std::string text = message_.substr(0, message_.find_last_not_of(' ') + 1);
    return detail_.empty() ? text : text + " (" + detail_ + ")";
  }

 private:
  std::string message_;
  std::string detail_;
};

inline constexpr char kTabInUse[] = "Tab in use..... Please Wait";
inline constexpr char kCheckCashDrawer[] = "Please Check Cash Drawer                          ";
inline constexpr char kCheckKitchenPrinter[] = "Please Check Kitchen Printer - Then Press ENTER . ";

// The message line routine: 75 blanks at row 25, column 3; then, from column 3, "  ", the error
// number in the number print form and " " flashing red (20,0), then `text` in 15,0; colour 7,0.
void MessageLine(Console& console, int number, std::string_view text);

// "General Error # " + the number by the number-to-text rule + " -  Contact Tech Support: " +
// the site's support phone + "."; without a support phone it ends after "Contact Tech Support".
std::string GeneralErrorText(int number, std::string_view support_phone);

class Handlers {
 public:
  // Start-up installs the general handler; a place that needs another one for a while uses a
  // HandlerScope, which puts the one before back however the place is left.
  // `pause` is the short wait between tries of a held file (about 0.2 s); tests pass their own.
  // `support_phone` goes into the general error message.
  Handlers(Console& console, std::string support_phone, std::function<void()> pause = {});

  void Install(Handler handler) { active_ = handler; }
  void set_pause(std::function<void()> pause) { pause_ = std::move(pause); }
  Handler active() const { return active_; }

  // Runs `op` under the handler in force: an Error goes to Handle, which either returns (and
  // `op` runs again from its start) or ends the program. Returns what `op` returns. So `op` is
  // one file or device operation (an open, one read or write, a close) and draws nothing: a
  // repeat never writes twice what was written, nor redraws.
  template <class Op>
  decltype(auto) Run(Op&& op) {
    for (;;) {
      try {
        if constexpr (std::is_void_v<std::invoke_result_t<Op&>>) {
          op();
          Recovered();
          return;
        } else {
          std::invoke_result_t<Op&> result = op();
          Recovered();
          return result;
        }
      } catch (const Error& e) {
        Handle(e.number(), e.what());
      }
    }
  }

  // What the handler in force does with error `number`, described by `report` (the error's
  // what(): "file: error N (meaning)"): returns to have the operation repeated, or throws
  // ProgramEnd with `report` as its detail.
  void Handle(int number, std::string_view report = {});

 private:
  void TabInUseWait();
  void ShowPrinterWarning();
  // After an operation that succeeded: takes away a warning a repeat of it left on row 25.
  void Recovered();
  [[noreturn]] void EndWith(int number, const std::string& text, std::string_view report);
  [[noreturn]] void EndWithGeneralError(int number, std::string_view report);

  Console& console_;
  std::string support_phone_;
  std::function<void()> pause_;
  Handler active_ = Handler::kGeneral;
  bool warning_shown_ = false;  // the printer time-out warning is on row 25
};

// Puts `handler` in force for its lifetime and the one in force before back when it ends.
class HandlerScope {
 public:
  HandlerScope(Handlers& handlers, Handler handler)
      : handlers_(handlers), previous_(handlers.active()) {
    handlers_.Install(handler);
  }
  ~HandlerScope() { handlers_.Install(previous_); }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;

 private:
  Handlers& handlers_;
  Handler previous_;
};

}  // namespace velp::pos

#endif  // VELP_POS_CORE_HANDLERS_H_
