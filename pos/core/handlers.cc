// The five handlers and the message line. Only 24 and 70 change what happens; every other
// number is only shown.
#include "pos/core/handlers.h"

#include <chrono>
#include <string>
#include <thread>

#include "shared/base/numtext.h"
#include "shared/screen/colors.h"
#include "shared/screen/prompt_line.h"

namespace velp::pos {
namespace {

void DefaultPause() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }

// "WARNING  Receipt Printer May Be Inactive" from column 3.
constexpr prompt::Stretch kPrinterWarning{3, 40};

}  // namespace

void MessageLine(Console& console, int number, std::string_view text) {
  console.Color(color::kNormal);
  prompt::Clear(console, prompt::kMessage);
  prompt::Show(console, "  " + PrintForm(static_cast<float>(number)) + " ", color::kFlashRed);
  console.Color(color::kBright);
  console.Write(text);
  console.Color(color::kNormal);
}

std::string GeneralErrorText(int number, std::string_view support_phone) {
  std::string text =
      "General Error # " + NumberToText(static_cast<float>(number)) + " -  Contact Tech Support";
  // Without a number to give, the message ends there instead of in ": .".
  if (!support_phone.empty()) text += ": " + std::string(support_phone) + ".";
  return text;
}

Handlers::Handlers(Console& console, std::string support_phone, std::function<void()> pause)
    : console_(console),
      support_phone_(std::move(support_phone)),
      pause_(pause ? std::move(pause) : std::function<void()>(DefaultPause)) {}

void Handlers::Handle(int number, std::string_view report) {
  switch (active_) {
    case Handler::kGeneral:
      if (number == kErrFileHeld) return TabInUseWait();
      EndWithGeneralError(number, report);
    case Handler::kPrinterTimeout:
      if (number == kErrDeviceTimeout) {
        // The device has taken nothing for its whole deadline: say so, and write again (the
        // wait was the deadline itself).
        ShowPrinterWarning();
        warning_shown_ = true;
        return;
      }
      if (number == kErrFileHeld) return TabInUseWait();
      EndWithGeneralError(number, report);
    case Handler::kReceiptPrinter:
      if (number == kErrDiskFull) EndWithGeneralError(number, report);
      ShowPrinterWarning();
      // The open is tried again at once; the pause keeps a printer that stays away from
      // spinning the processor.
      pause_();
      return;
    case Handler::kKitchenPrinter:
      if (number == kErrDiskFull) EndWithGeneralError(number, report);
      MessageLine(console_, number, kCheckKitchenPrinter);
      console_.AskKey();
      prompt::Clear(console_, prompt::kMessage);
      return;
    case Handler::kDrawer: EndWith(number, kCheckCashDrawer, report);
  }
  EndWithGeneralError(number, report);
}

void Handlers::ShowPrinterWarning() {
  prompt::Show(console_, "WARNING ", color::kFlashRed);
  console_.Color(color::kBright);
  console_.Write(" Receipt Printer May Be Inactive");
  console_.Present();
}

void Handlers::Recovered() {
  if (!warning_shown_) return;
  warning_shown_ = false;
  console_.Color(color::kNormal);
  prompt::Clear(console_, kPrinterWarning);
}

void Handlers::TabInUseWait() {
  prompt::Show(console_, kTabInUse, color::kRed);
  console_.Present();
  pause_();
  console_.Color(color::kNormal);
  prompt::Clear(console_, prompt::kWaitMessage);
}

void Handlers::EndWith(int number, const std::string& text, std::string_view report) {
  MessageLine(console_, number, text);
  throw ProgramEnd(text, std::string(report));
}

void Handlers::EndWithGeneralError(int number, std::string_view report) {
  const std::string text = GeneralErrorText(number, support_phone_);
  MessageLine(console_, number, text);
  if (number == kErrDiskFull) {
    // The number alone tells a bartender nothing; the words go after the message, where the
    // row has room for them.
    const std::string words = " (" + std::string(ErrorMeaning(kErrDiskFull)) + ")";
    const int col = console_.screen().col();
    if (col + static_cast<int>(words.size()) - 1 <= Screen::kCols) {
      console_.Color(color::kBright);
      console_.Write(words);
      console_.Color(color::kNormal);
    }
  }
  throw ProgramEnd(text, std::string(report));
}

}  // namespace velp::pos
