// The kitchen ticket is opened with its first food line and closed after the last; the kitchen
// printer handler is in force while it is opened and written, so a printer that fails asks
// the operator to check it and the failed operation is tried again. The order printer has no
// handler of its own.
#include "pos/tabs/send_order.h"

#include <optional>

#include "pos/core/access.h"
#include "pos/entry/tab_file.h"
#include "pos/tabs/kitchen_ticket.h"
#include "pos/tabs/table_status.h"
#include "shared/io/device.h"

namespace velp::pos {

using namespace printer;
namespace {

using R = CheckLineRecord;

bool IsFoodLine(const CheckLineRecord& line) {
  const std::string cls = line.Text(R::kLineClass);
  return cls == "f" || cls == "F";
}

// The kitchen ticket of one send: opened with its header at the first food line.
class KitchenTicket {
 public:
  explicit KitchenTicket(Station& st) : st_(st) {}

  void Print(const CheckLineRecord& line) {
    if (!printer_) Open();
    HandlerScope scope(st_.handlers, Handler::kKitchenPrinter);
    const std::string text = KitchenFoodLine(line);
    st_.handlers.Run([&] { printer_->Write(text); });
    ++lines_;
  }

  void Finish() {
    if (!printer_) return;
    const std::string end = KitchenTicketEnd(lines_);
    {
      HandlerScope scope(st_.handlers, Handler::kKitchenPrinter);
      st_.handlers.Run([&] { printer_->Write(end); });
    }
    st_.handlers.Run([&] { printer_->Close(); });
  }

 private:
  void Open() {
    const int op = st_.signed_on.current;
    TicketHeader h{st_.config.setup.station_name, PrintTimeNow(st_), st_.entry.table(), op,
                   OperatorName(st_, op)};
    HandlerScope scope(st_.handlers, Handler::kKitchenPrinter);
    printer_ = st_.handlers.Run([&] { return Device::Open(st_.config.setup.kitchen_printer); });
    for (const std::string& text : KitchenHeaderLines(h)) {
      st_.handlers.Run([&] { printer_->Write(text + kLineEnd); });
    }
  }

  Station& st_;
  std::optional<Device> printer_;
  int lines_ = 0;
};

void PrintOrderLine(Station& st, const CheckLineRecord& line) {
  const std::string text =
      OrderPrinterLine(PrintTimeNow(st).time, static_cast<float>(line.Int(R::kQuantity)),
                       line.Text(R::kDescription), st.entry.table(), line.Decimal(R::kAmount) == 0);
  Device printer = st.handlers.Run([&] { return Device::Open(st.config.setup.order_printer); });
  st.handlers.Run([&] { printer.Write(text); });
  st.handlers.Run([&] { printer.Close(); });
}

}  // namespace

Outcome SendOrder(Station& st) {
  // The tab is read first, so a damaged one leaves the table file as it was too.
  std::optional<OpenedTab> tab = OpenSoundTab(st, CurrentTabName(st));
  if (!tab) return Outcome::kStay;
  const long next_free = TabHeader(tab->header).NextFree();
  if (next_free == 2) {
    st.handlers.Run([&] { tab->file.Close(); });
    SetTableStatus(st, st.entry.table(), ' ');
    st.entry.Deselect();
    return Outcome::kRedraw;
  }
  SetTableStatus(st, st.entry.table(), 'a');
  KitchenTicket ticket(st);
  const bool waitress = st.config.waitress == WaitressMode::kYes;
  for (long i = 2; i < next_free; ++i) {
    CheckLineRecord line;
    ReadTabRecord(st, tab->file, i, line);
    if (line.Text(R::kSent)[0] == 'P') continue;
    if (IsFoodLine(line)) {
      ticket.Print(line);
    } else if (waitress) {
      PrintOrderLine(st, line);
    } else {
      continue;
    }
    line.SetText(R::kSent, "P");
    WriteTabRecord(st, tab->file, i, line);
  }
  st.handlers.Run([&] { tab->file.Close(); });
  ticket.Finish();
  st.entry.Deselect();
  return Outcome::kRedraw;
}

}  // namespace velp::pos
