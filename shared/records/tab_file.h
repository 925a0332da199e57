// Tab files (.chk): a file of CheckLineRecords whose record 1 is the tab header (TabHeader in
// checkline_record.h) and whose records 2 to the header's next free record - 1 are the tab's
// lines. A line is filled in the buffer that still holds the header, so the header's other
// fields are what a new line inherits.
#ifndef VELP_SHARED_RECORDS_TAB_FILE_H_
#define VELP_SHARED_RECORDS_TAB_FILE_H_

#include <functional>
#include <string>
#include <string_view>

#include "shared/io/file_step.h"
#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"
#include "shared/records/ticket_redo.h"

namespace velp {

// The tab file of `table` in `tab_dir`: "c:\PROD\" and 12 give "c:\PROD\tab12.chk".
std::string TabFileName(std::string_view tab_dir, float table);

// Opens a tab file for update: locked against other stations (Error 70 at once while another
// open holds it), every write on disk before it returns, not created unless `create` says so
// (Error 53 for a missing file, 76 for a missing directory). A send, rewrite or payment of the
// tab that was stopped is settled, completed (or dropped) first, in that order, under the lock
// (shared/records/ticket_redo.h, tab_redo.h, payment_redo.h), so every reader of a tab opens
// it here; a stopped send's jobs are printed again through `reprint`.
RecordFile OpenTabFile(std::string_view dos_path, bool create = false,
                       const TicketReprint& reprint = PrintTicketJob);

// Appends a line to the open tab file `tab` (opened by OpenTabFile). `buffer` is the tab record
// buffer: record 1 is read into it, and for a product or special line the header's operator
// is set to `operator_number`. `fill` then sets the line's fields in the buffer, so the fields
// it leaves alone keep the header's values. The line is written as record r (the header's next
// free record), then the header, with its operator and the next free record r + 1, is written
// once and left in the buffer: two writes, each on disk once. Returns r.
// A header whose next free record is below 2 counts as a tab without lines (r = 2), so a
// damaged header never has a line written over it. Error 62 for a file without record 1;
// Error 6 (nothing written) when r + 1 would not fit the header. Each read and write goes
// through `step` on its own, so a repeated one never writes twice what was written.
long AppendTabLine(RecordFile& tab, CheckLineRecord& buffer, bool product_or_special,
                   float operator_number, const std::function<void(CheckLineRecord&)>& fill,
                   const FileStep& step = {});

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_TAB_FILE_H_
