// Sending a tab's new lines to the kitchen as one step that a kill or a power cut never leaves
// half done, so the kitchen never cooks a line twice without being told and never misses one.
//
// Before the first byte goes to a printer, a redo record beside the tab ("tab12.chk.tkt")
// holds the send: the lines it marks sent (each with its record number, as it stood unsent),
// the tab's generation, and every print job with the device the setup named for it (a DOS
// device or a DOS path, so the site's own drives and devices lead to it: never an absolute
// path of the station that wrote it) and its bytes as first sent. It is on disk, file and
// directory, before anything is printed. Each job is then printed until its printer has taken
// it; then the lines are marked sent ("P") in one pass with one sync, and the record goes.
//
// Whoever opens the tab next (OpenTabFile, under the tab's lock) and the sending station's
// start-up settle a send that was stopped: while none of its lines is marked, nobody knows
// what reached the printer, so every job is printed again after the record's heading, which
// says it is a repeat ("REPRINT", the table and the time of the first send), and then the lines
// are marked. Once any is marked, every job was taken and only the marks are finished. A
// record whose tab no longer holds its lines as it found them (the tab was paid or sorted
// since, and the record's removal was lost with a power cut) is dropped, as is one cut short.
#ifndef VELP_SHARED_RECORDS_TICKET_REDO_H_
#define VELP_SHARED_RECORDS_TICKET_REDO_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"

namespace velp {

// Which of the setup's printers a job was sent to.
enum class TicketPrinter : uint32_t { kKitchen = 0, kOrder = 1 };

struct TicketJob {
  TicketPrinter printer = TicketPrinter::kKitchen;
  std::string device;  // as the setup names it: "LPT2", "KITCHEN.TXT", "c:\SPOOL\K.PRN"
  std::string text;    // the bytes as they were sent the first time
};

// A line the send marks: its record in the tab and the line as it stood, not yet sent.
struct TicketLine {
  long record = 0;
  CheckLineRecord line;
};

struct TicketRecord {
  int table = 0;
  int generation = 0;          // the tab header's generation when the send began
  std::string repeat_heading;  // printed before each job when it is printed again
  std::vector<TicketJob> jobs;
  std::vector<TicketLine> lines;
};

// Prints one job again, after `heading`: a settler hands its own (the station puts it under
// its printer handlers); PrintTicketJob opens the job's device, writes and closes it, and
// throws the device's Error.
using TicketReprint = std::function<void(const TicketJob& job, const std::string& heading)>;
void PrintTicketJob(const TicketJob& job, const std::string& heading);

// The redo record of the tab at Linux path `tab_path`.
std::string TicketRecordPath(const std::string& tab_path);

// Puts `ticket` on disk beside the tab at Linux path `tab_path` (its directory synced too).
void WriteTicketRecord(const std::string& tab_path, const TicketRecord& ticket);

// Writes "P" into the sent marker of every line of `ticket` in the open, locked tab `tab`: one
// write from its first line to its last (the lines between written as they stand) and one
// sync. Throws Error.
void MarkTicketSent(RecordFile& tab, const TicketRecord& ticket);

// Removes the redo record beside the tab at `tab_path`. It is not synced: a record that comes
// back after a power cut finds its lines marked, or no longer in the tab, and is dropped.
void RemoveTicketRecord(const std::string& tab_path);

// Settles a send of the open, locked tab `tab` that was stopped (above), printing through
// `reprint`. Nothing happens without a record. A record of a format this program does not
// know is left beside the tab, which is refused: Error 75 naming the record.
void SettleTicket(RecordFile& tab, const TicketReprint& reprint = PrintTicketJob);

// The tab files in the Linux directory `dir` with a send's redo record beside them.
std::vector<std::string> TabsWithTickets(const std::string& dir);

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_TICKET_REDO_H_
