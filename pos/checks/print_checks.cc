// The check printer is opened under the receipt printer handler (a printer that cannot be
// opened shows a warning and is tried again until it can) and each block of the check is
// written under the printer time-out handler (a time-out writes the block again), one write
// per block, so a repeated write never prints a block twice. A check the printer did not take
// as a whole (a network printer that reset the connection, never read it or says it cannot
// print) shows the receipt printer's warning and is printed again, with the same number; the
// table is marked "P" once a check is taken.
#include "pos/checks/print_checks.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "pos/checks/guest_check.h"
#include "pos/tabs/table_status.h"
#include "shared/base/numtext.h"
#include "shared/io/device.h"
#include "shared/screen/colors.h"
#include "shared/screen/keys.h"
#include "shared/screen/prompt_line.h"

namespace velp::pos {
namespace {

using R = CheckLineRecord;

constexpr prompt::Stretch kWarningClear{3, 70};

int PatronOf(const CheckLineRecord& line) {
  return static_cast<int>(LeadingNumber(line.Text(R::kPatron)));
}

Device OpenCheckPrinter(Station& st) {
  std::optional<Device> printer;
  {
    HandlerScope scope(st.handlers, Handler::kReceiptPrinter);
    printer = st.handlers.Run([&] { return Device::Open(st.config.setup.check_printer); });
  }
  prompt::Clear(st.console, kWarningClear);
  return std::move(*printer);
}

void PrintBlock(Station& st, Device& printer, const std::string& block) {
  HandlerScope scope(st.handlers, Handler::kPrinterTimeout);
  st.handlers.Run([&] { printer.Write(block); });
}

// Closes the check printer; false (after the receipt printer's warning) when the printer did
// not take the check. A full disk ends the program there, as everywhere.
bool CheckTaken(Station& st, Device& printer) {
  try {
    printer.Close();
    return true;
  } catch (const Error& e) {
    HandlerScope scope(st.handlers, Handler::kReceiptPrinter);
    st.handlers.Handle(e.number(), e.what());
    return false;
  }
}

}  // namespace

int CheckCount(TabView& v) {
  int count = 0;
  for (long r = 2; r < v.next_free; ++r) count = std::max(count, PatronOf(ReadLine(v, r)));
  return count;
}

void PrintPatronCheck(TabView& v, int patron) {
  Station& st = v.st;
  const SetupBlock& setup = st.config.setup;
  float price = 0;
  float tax = 0;
  float amount = 0;
  const std::string stamp = ReadLine(v, 2).Text(R::kTimeStamp);
  st.files.printed_check_number = NextPrintedCheckNumber(st.files.printed_check_number);
  const CheckHeader header{setup.bar_name,
                           setup.address1,
                           setup.address2,
                           setup.address3,
                           st.signed_on.current,
                           st.entry.table(),
                           v.guests,
                           st.files.printed_check_number,
                           stamp.substr(0, 2) + ":" + stamp.substr(2, 2)};
  std::vector<std::string> blocks = {CheckHeaderText(header)};
  bool first_amount = true;
  for (long r = 2; r < v.next_free; ++r) {
    const CheckLineRecord line = ReadLine(v, r);
    if (IsCancelled(line) || PatronOf(line) != patron) continue;
    if (!IsModifierLine(line)) {
      price += static_cast<float>(line.Decimal(R::kPrice));
      tax += static_cast<float>(line.Decimal(R::kTax));
      amount += static_cast<float>(line.Decimal(R::kAmount));
    }
    blocks.push_back(CheckLineText(line, first_amount));
  }
  blocks.push_back(CheckTotalsText(price, tax, amount));
  blocks.push_back(CheckFooterText(PrintTimeNow(st), setup.check_memo));
  for (bool taken = false; !taken;) {
    Device printer = OpenCheckPrinter(st);
    for (const std::string& block : blocks) PrintBlock(st, printer, block);
    taken = CheckTaken(st, printer);
  }
  SetTableStatus(st, st.entry.table(), 'P');
}

TabExit PrintGuestChecks(TabView& v) {
  Console& c = v.st.console;
  TabExit exit = TabExit::kLetTableGo;
  int count = CheckCount(v);
  c.Color(color::kNormalOnBlue);
  c.WriteAt(17, 49, FormatPicture("# Checks requested", static_cast<float>(count)));
  for (; count > 0; --count) {
    c.WriteAt(18, 49,
              "Printing Table: " + FormatPicture("##", static_cast<float>(v.st.entry.table())) +
                  " Patron: " + FormatPicture("#", static_cast<float>(count)));
    c.Color(color::kNormal);
    PrintPatronCheck(v, count);
    c.Color(color::kNormalOnBlue);
    if (count > 1) {
      c.WriteAt(19, 49, "REMOVE CHECK FROM PRINTER...");
      c.WriteAt(20, 49, "Press any key to continue.");
      exit = IsLetter(c.AskKey(), 'A') ? TabExit::kAddToTab : TabExit::kLetTableGo;
      c.WriteAt(19, 49, std::string(28, ' '));
      c.WriteAt(20, 49, std::string(28, ' '));
    }
  }
  c.Color(color::kNormal);
  return exit;
}

}  // namespace velp::pos
