// Paying a tab as one step that a kill or a power cut never leaves half done.
//
// Before the first line goes to the register tape, a redo record beside the tab
// ("tab12.chk.pay") names all that the payment writes: the tape and its first record, the
// lines as the tape gets them, stat.dat and the check number that follows, the emptied tab
// header and the table to free. It is on disk, file and directory, before anything else is
// written. The lines then go to the tape in one write and one sync, then the emptied tab header
// with the unused record of a new tape over the paid lines (one write, one sync), the table's
// status and last stat.dat; then the redo record goes.
//
// Applying the record again writes the same bytes at the same places, and only what is not yet
// done: the lines and stat.dat while stat.dat does not count them (it names the tape and its
// count stops short of the last line), the tab header while the tab still holds the paid lines
// as the payment found them (its header unchanged, generation and all). So a record that comes
// back after the payment was done (a removal a power cut undid) changes nothing. Whoever
// opens the tab next (OpenTabFile, under the tab's lock) and the paying station's start-up
// complete a payment that was stopped, so the tab is either still open with nothing on the
// tape, or empty with each of its lines on the tape once.
#ifndef VELP_SHARED_RECORDS_PAYMENT_REDO_H_
#define VELP_SHARED_RECORDS_PAYMENT_REDO_H_

#include <optional>
#include <string>
#include <vector>

#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"

namespace velp {

struct PaymentRecord {
  std::string tape_path;               // the register tape, as an absolute Linux path
  std::string tape_name;               // its name as stat.dat holds it
  std::string status_path;             // the paying station's stat.dat, absolute
  std::string table_path;              // the table file, absolute; empty when there is none
  int table = 0;                       // the table freed, 0 for none
  long first = 0;                      // the tape record of the first line: stat.dat's count + 1
  int next_check = 0;                  // stat.dat's check number once the tab is paid
  CheckLineRecord paid_header;         // the tab header as the payment found it
  CheckLineRecord emptied_header;      // the tab header once paid (next free record 2)
  std::vector<CheckLineRecord> lines;  // the tab's lines as the tape gets them
};

// The redo record of the tab at Linux path `tab_path`.
std::string TabPaymentPath(const std::string& tab_path);

// The payment of the open, locked tab `tab`, ready to apply: its lines from records 2 to the
// header's next free record - 1 with `check_number` in field 18 and `table` in field 20, the
// tape `tape_dos_path`, the table file `table_dos_path` (empty for none), and stat.dat of the
// installed site, read now for the tape's name, the first tape record and the check number
// that follows (NextCheckNumber). Error 6 when the tape's record count would not fit its
// field; Error 62 for a tab without a header.
PaymentRecord PlanPayment(const RecordFile& tab, const std::string& tape_dos_path,
                          const std::string& table_dos_path, int table, int check_number);

// Puts `payment` on disk beside the tab at Linux path `tab_path` (its directory synced too).
void WritePaymentRecord(const std::string& tab_path, const PaymentRecord& payment);

// Writes what of `payment` is not yet done: the lines to the tape (through `tape` when the
// caller holds that tape open, otherwise opened here), the emptied header into `tab`, the
// table's status, then stat.dat. Running it again after a failure or a kill writes the same
// bytes again, or nothing once it is all done. Throws Error.
void ApplyPayment(const PaymentRecord& payment, RecordFile& tab, RecordFile* tape = nullptr);

// Removes the redo record beside the tab at `tab_path`. It is not synced: a record that comes
// back after a power cut finds stat.dat counting its lines and is dropped.
void RemovePaymentRecord(const std::string& tab_path);

// Completes the payment of the open, locked tab `tab` that was stopped: a whole redo record is
// applied and removed, one cut short or damaged is removed. Nothing happens without one.
void ReplayPayment(RecordFile& tab, RecordFile* tape = nullptr);

// The tab files in the Linux directory `dir` with a redo record beside them.
std::vector<std::string> TabsWithPayments(const std::string& dir);

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_PAYMENT_REDO_H_
