// A send's print jobs as the station prints them (shared/records/ticket_redo.h): a kitchen
// ticket under the kitchen printer handler, so a printer that fails or does not take the whole
// job asks the operator to check it and the job goes again; an order printer line under the
// general handler, as every order printer failure. A job printed again (after a kill, or
// after its printer failed once any of it may have reached the printer) goes after the send's
// repeat heading, so the kitchen is told.
#ifndef VELP_POS_CORE_TICKET_JOBS_H_
#define VELP_POS_CORE_TICKET_JOBS_H_

#include <string>

#include "pos/core/station.h"
#include "shared/records/ticket_redo.h"

namespace velp::pos {

// Prints `job` until its printer has taken it; `repeat` puts `heading` before it from the first
// try on.
void PrintTicketJobUntilTaken(Station& st, const TicketJob& job, const std::string& heading,
                              bool repeat);

// How the station prints again the jobs of a send that was stopped.
TicketReprint StationReprint(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_CORE_TICKET_JOBS_H_
