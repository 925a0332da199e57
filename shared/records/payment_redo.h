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
//
// The record names its files as the setup names them, through the site's drives: the tape as
// the Tape Path and its name, the table file, the tab; stat.dat is the site's own. A site
// copied or restored to another directory therefore completes a stopped payment into its own
// files. It also carries the paying station's name, the tape's opening record, and the
// payment's records for the owner's journal (journal.h), appended once with the payment. A
// record of the first version, which held absolute paths, is still completed when every file
// it names lies inside the site; one naming a file outside it is refused and left beside the
// tab (Error 75 naming the record), as is a record of a version this program does not know.
#ifndef VELP_SHARED_RECORDS_PAYMENT_REDO_H_
#define VELP_SHARED_RECORDS_PAYMENT_REDO_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"
#include "shared/records/journal.h"

namespace velp {

// The format the station writes; 1 named its files by absolute Linux paths.
inline constexpr uint32_t kPaymentVersion = 2;

struct PaymentRecord {
  uint32_t version = kPaymentVersion;
  std::string tape_path;               // the register tape: the Tape Path and its name (version
                                       // 1: an absolute Linux path)
  std::string tape_name;               // its name as stat.dat holds it
  std::string status_path;             // version 1 only: stat.dat, absolute; else the site's own
  std::string table_path;              // the table file as the setup names it (version 1:
                                       // absolute); empty when there is none
  std::string tab_path;                // the tab's DOS name; version 1: empty
  std::string station;                 // the paying station's Station Name
  int table = 0;                       // the table freed, 0 for none
  long first = 0;                      // the tape record of the first line: stat.dat's count + 1
  int next_check = 0;                  // stat.dat's check number once the tab is paid
  CheckLineRecord tape_opening;        // record 1 of the tape the lines go to
  uint32_t journal_after = 0;          // the journal's last sequence number when planned
  std::vector<uint8_t> journal;        // the payment's journal step (JournalStep::Bytes); empty
                                       // when its tape has no journal
  CheckLineRecord paid_header;         // the tab header as the payment found it
  CheckLineRecord emptied_header;      // the tab header once paid (next free record 2)
  std::vector<CheckLineRecord> lines;  // the tab's lines as the tape gets them
};

// What a payment is made of besides the tab itself.
struct PaymentPlan {
  std::string tab_dos_path = "";      // the tab as the station opened it ("c:\PROD\tab12.chk")
  std::string tape_dos_path = "";     // the Tape Path and the tape's name
  std::string table_dos_path = "";    // the table file; empty for none
  int table = 0;                      // put into each line's field 20
  int check_number = 0;               // put into each line's field 18
  std::string station = "";           // the SetupBlock's Station Name
  std::vector<uint8_t> journal = {};  // the journal step to append with the payment, or none
  uint32_t journal_after = 0;         // the journal's LastSequence() when the step was made
};

// The redo record of the tab at Linux path `tab_path`.
std::string TabPaymentPath(const std::string& tab_path);

// The payment of the open, locked tab `tab`, ready to apply: its lines from records 2 to the
// header's next free record - 1 with the plan's check number in field 18 and table in field
// 20, and stat.dat of the installed site, read now for the tape's name, the first tape record
// and the check number that follows (NextCheckNumber), and the tape's opening record. Error 6
// when the tape's record count would not fit its field; Error 62 for a tab without a header.
PaymentRecord PlanPayment(const RecordFile& tab, const PaymentPlan& plan);

// Puts `payment` on disk beside the tab at Linux path `tab_path` (its directory synced too).
void WritePaymentRecord(const std::string& tab_path, const PaymentRecord& payment);

// Writes what of `payment` is not yet done: the lines to the tape (through `tape` when the
// caller holds that tape open, otherwise opened here), the emptied header into `tab`, the
// table's status, the journal's records (appended once, AppendOnce), then stat.dat. Running it
// again after a failure or a kill writes the same bytes again, or nothing once it is all done.
// The lines go only right after the tape's lines, where the tape holds unused records or these
// lines already, and only to the tape whose opening record the payment found: otherwise Error
// 75 naming the redo record, and nothing written. Returns what the journal's append did
// (nothing for a tape without a journal, or a payment found done). Throws Error.
JournalAppend ApplyPayment(const PaymentRecord& payment, RecordFile& tab,
                           RecordFile* tape = nullptr);

// Removes the redo record beside the tab at `tab_path`. It is not synced: a record that comes
// back after a power cut finds stat.dat counting its lines and is dropped.
void RemovePaymentRecord(const std::string& tab_path);

// Completes the payment of the open, locked tab `tab` that was stopped: a whole redo record is
// applied and removed, one cut short or damaged is removed. Nothing happens without one. A
// record that cannot be applied here is left beside the tab: Error 70 for one another station
// made (a Station Name other than the installed site's: that station completes it when it
// starts, and the tab is held until then), Error 75 naming the record for one of a version
// this program does not know or naming a file outside the site (an absolute path of the first
// version, or a name this site's drives do not lead into it).
void ReplayPayment(RecordFile& tab, RecordFile* tape = nullptr);

// Whether the redo record beside the tab at `tab_path` was made by another station than the
// installed site's (ReplayPayment leaves it to that station). False without one.
bool PaymentOfAnotherStation(const std::string& tab_path);

// The tab files in the Linux directory `dir` with a redo record beside them.
std::vector<std::string> TabsWithPayments(const std::string& dir);

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_PAYMENT_REDO_H_
