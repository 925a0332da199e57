// The send is one step a restart settles (shared/records/ticket_redo.h): the lines it marks
// and every job as it is printed go into the tab's redo record first; then each job is printed
// until its printer has taken it (pos/core/ticket_jobs.h), the lines are marked sent in one
// pass, and the record goes. A kitchen printer that fails asks the operator to check it and
// the ticket goes again under the repeat heading; the order printer has no handler of its own.
#include "pos/tabs/send_order.h"

#include <optional>
#include <string>
#include <vector>

#include "pos/core/access.h"
#include "pos/core/ticket_jobs.h"
#include "pos/entry/tab_file.h"
#include "pos/tabs/kitchen_ticket.h"
#include "pos/tabs/table_status.h"
#include "shared/records/checkline_record.h"
#include "shared/records/ticket_redo.h"

namespace velp::pos {

using namespace printer;
namespace {

using R = CheckLineRecord;

bool IsFoodLine(const CheckLineRecord& line) {
  const std::string cls = line.Text(R::kLineClass);
  return cls == "f" || cls == "F";
}

// The send of the open tab: its unsent food lines on one kitchen ticket, and in waitress mode
// each other unsent line on an order printer line of its own; the kitchen ticket goes first.
TicketRecord PlanSend(Station& st, const OpenedTab& tab, long next_free) {
  const SetupBlock& setup = st.config.setup;
  const PrintTime now = PrintTimeNow(st);
  TicketRecord ticket;
  ticket.table = st.entry.table();
  ticket.generation = TabHeader(tab.header).Generation();
  ticket.repeat_heading = RepeatHeading(st.entry.table(), now);
  const bool waitress = st.config.waitress == WaitressMode::kYes;
  std::string food;
  int food_lines = 0;
  std::vector<TicketJob> orders;
  for (long i = 2; i < next_free; ++i) {
    CheckLineRecord line;
    ReadTabRecord(st, tab.file, i, line);
    if (line.Text(R::kSent)[0] == 'P') continue;
    if (IsFoodLine(line)) {
      food += KitchenFoodLine(line);
      ++food_lines;
    } else if (waitress) {
      orders.push_back({TicketPrinter::kOrder, setup.order_printer,
                        OrderPrinterLine(now.time, static_cast<float>(line.Int(R::kQuantity)),
                                         line.Text(R::kDescription), st.entry.table(),
                                         line.Decimal(R::kAmount) == 0)});
    } else {
      continue;
    }
    ticket.lines.push_back({i, line});
  }
  if (food_lines > 0) {
    const int op = st.signed_on.current;
    const TicketHeader h{setup.station_name, now, st.entry.table(), op, OperatorName(st, op)};
    std::string text;
    for (const std::string& header_line : KitchenHeaderLines(h)) text += header_line + kLineEnd;
    ticket.jobs.push_back({TicketPrinter::kKitchen, setup.kitchen_printer,
                           text + food + KitchenTicketEnd(food_lines)});
  }
  ticket.jobs.insert(ticket.jobs.end(), orders.begin(), orders.end());
  return ticket;
}

void Send(Station& st, RecordFile& tab, const TicketRecord& ticket) {
  const std::string path = tab.path();
  st.handlers.Run([&] { WriteTicketRecord(path, ticket); });
  for (const TicketJob& job : ticket.jobs) {
    PrintTicketJobUntilTaken(st, job, ticket.repeat_heading, /*repeat=*/false);
  }
  st.handlers.Run([&] { MarkTicketSent(tab, ticket); });
  st.handlers.Run([&] { RemoveTicketRecord(path); });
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
  const TicketRecord ticket = PlanSend(st, *tab, next_free);
  if (!ticket.lines.empty()) Send(st, tab->file, ticket);
  st.handlers.Run([&] { tab->file.Close(); });
  st.entry.Deselect();
  return Outcome::kRedraw;
}

}  // namespace velp::pos
