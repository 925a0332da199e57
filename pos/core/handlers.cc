// The five handlers and the message line. Only 24 and 70 change what happens; every other
// number is only shown.
#include "pos/core/handlers.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "shared/base/numtext.h"

namespace velp::pos {
namespace {

void DefaultPause() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }

}  // namespace

void MessageLine(Console& console, int number, std::string_view text) {
  console.Color(7, 0);
  console.WriteAt(25, 3, std::string(75, ' '));
  console.Locate(25, 3);
  console.Color(20, 0);
  console.Write("  " + PrintForm(static_cast<float>(number)) + " ");
  console.Color(15, 0);
  console.Write(text);
  console.Color(7, 0);
}

std::string GeneralErrorText(int number) {
  const char* phone = std::getenv("VELP_SUPPORT_PHONE");
  return "General Error # " + NumberToText(static_cast<float>(number)) +
         " -  Contact Tech Support: " + (phone ? phone : "") + ".";
}

Handlers::Handlers(Console& console, std::function<void()> pause)
    : console_(console), pause_(pause ? std::move(pause) : std::function<void()>(DefaultPause)) {}

void Handlers::Handle(int number) {
  switch (active_) {
    case Handler::kGeneral:
      if (number == kErrFileHeld) return TabInUseWait();
      EndWith(number, GeneralErrorText(number));
    case Handler::kPrinterTimeout:
      if (number == kErrDeviceTimeout) return;
      if (number == kErrFileHeld) return TabInUseWait();
      EndWith(number, GeneralErrorText(number));
    case Handler::kReceiptPrinter:
      console_.Locate(25, 3);
      console_.Color(20, 0);
      console_.Write("WARNING ");
      console_.Color(15, 0);
      console_.Write(" Receipt Printer May Be Inactive");
      // The open is tried again at once; the pause keeps a printer that stays away from
      // spinning the processor.
      console_.Present();
      pause_();
      return;
    case Handler::kKitchenPrinter:
      MessageLine(console_, number, kCheckKitchenPrinter);
      console_.WaitKey();
      console_.WriteAt(25, 3, std::string(75, ' '));
      return;
    case Handler::kDrawer: EndWith(number, kCheckCashDrawer);
  }
  EndWith(number, GeneralErrorText(number));
}

void Handlers::TabInUseWait() {
  console_.Locate(25, 3);
  console_.Color(4, 0);
  console_.Write(kTabInUse);
  console_.Present();
  pause_();
  console_.Color(7, 0);
  console_.WriteAt(25, 3, std::string(50, ' '));
}

void Handlers::EndWith(int number, const std::string& text) {
  MessageLine(console_, number, text);
  throw ProgramEnd(text);
}

}  // namespace velp::pos
