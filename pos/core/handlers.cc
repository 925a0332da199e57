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
      EndWith(number, GeneralErrorText(number, support_phone_), report);
    case Handler::kPrinterTimeout:
      if (number == kErrDeviceTimeout) return;
      if (number == kErrFileHeld) return TabInUseWait();
      EndWith(number, GeneralErrorText(number, support_phone_), report);
    case Handler::kReceiptPrinter:
      prompt::Show(console_, "WARNING ", color::kFlashRed);
      console_.Color(color::kBright);
      console_.Write(" Receipt Printer May Be Inactive");
      // The open is tried again at once; the pause keeps a printer that stays away from
      // spinning the processor.
      console_.Present();
      pause_();
      return;
    case Handler::kKitchenPrinter:
      MessageLine(console_, number, kCheckKitchenPrinter);
      console_.WaitKey();
      prompt::Clear(console_, prompt::kMessage);
      return;
    case Handler::kDrawer: EndWith(number, kCheckCashDrawer, report);
  }
  EndWith(number, GeneralErrorText(number, support_phone_), report);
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

}  // namespace velp::pos
