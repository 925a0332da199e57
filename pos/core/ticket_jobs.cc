#include "pos/core/ticket_jobs.h"

#include "pos/core/handlers.h"
#include "shared/io/device.h"

namespace velp::pos {

void PrintTicketJobUntilTaken(Station& st, const TicketJob& job, const std::string& heading,
                              bool repeat) {
  HandlerScope scope(st.handlers, job.printer == TicketPrinter::kKitchen ? Handler::kKitchenPrinter
                                                                         : Handler::kGeneral);
  bool again = repeat;
  // One operation of the handler is the whole job: a printer takes a job or not, so a failure
  // anywhere in it sends it all again, on a new open of the device.
  st.handlers.Run([&] {
    Device printer = Device::Open(job.device);
    const std::string text = again ? heading + job.text : job.text;
    again = true;  // from here on some of it may reach the printer
    printer.Write(text);
    printer.Close();
  });
}

TicketReprint StationReprint(Station& st) {
  return [&st](const TicketJob& job, const std::string& heading) {
    PrintTicketJobUntilTaken(st, job, heading, /*repeat=*/true);
  };
}

}  // namespace velp::pos
