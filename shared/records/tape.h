// The register tape, the tab files and stat.dat: the operations every program that records a
// line shares.
//
// A tape is a file of CheckLineRecords: record 1 is the tape-opening record and records 2 to the
// StatusRecord's count are the lines written. A tab file's record 1 is the tab header, whose
// product page field holds the next free record number; its other fields are what a new line
// inherits, because a line is filled in the buffer that still holds the header.
#ifndef VELP_SHARED_RECORDS_TAPE_H_
#define VELP_SHARED_RECORDS_TAPE_H_

#include <functional>
#include <string>
#include <string_view>

#include "shared/io/recordfile.h"
#include "shared/io/site.h"
#include "shared/records/checkline_record.h"
#include "shared/records/status_record.h"

namespace velp {

inline constexpr long kTapeRecords = 500;  // records of a new tape

// The generation of a tab's lines (its header's field 7). A payment and a sort that moves
// lines change it, so a station whose entry wrote lines in an earlier generation knows they
// are no longer where it left them. It counts from 0 to 32767 and starts again at 0.
int TabGeneration(const CheckLineRecord& header);
void NextTabGeneration(CheckLineRecord& header);

// Runs one file operation: the station passes its handler, which may run it again after a
// failure. An empty step runs the operation once.
using FileStep = std::function<void(const std::function<void()>&)>;

// Creates `dos_path` (or overwrites its first 500 records) with `first` as record 1 (a new
// tape's opening record) and CheckLineRecord::Initial() records after it, 500 in all, in one
// write, on disk before it returns, and closes it. Throws Error.
void InitialiseTape(std::string_view dos_path,
                    const CheckLineRecord& first = CheckLineRecord::Initial());

// Whether the tape `dos_path` holds nothing but its tape-opening record and initial records,
// so a drawer opening stopped before stat.dat named it left it behind unused. A tape held open
// (a station's current tape) or of any other content is not. Throws Error for a file that
// cannot be opened.
bool TapeHoldsNoLines(std::string_view dos_path);

// The tab file of `table` in `tab_dir`: "c:\PROD\" and 12 give "c:\PROD\tab12.chk".
std::string TabFileName(std::string_view tab_dir, float table);

// Opens a tab file or a register tape for update: locked against other stations (Error 70 at
// once while another open holds it), every write on disk before it returns, not created
// unless `create` says so for a tab (Error 53 for a missing file, 76 for a missing directory). A
// tab file's rewrite or payment that was stopped is completed (or dropped) first, under the
// lock (shared/records/tab_redo.h, shared/records/payment_redo.h), so every reader of a tab
// opens it here.
RecordFile OpenTabFile(std::string_view dos_path, bool create = false);
RecordFile OpenTape(std::string_view dos_path);

// stat.dat in the directory of the installed site (CurrentSite()): like every other file,
// stat.dat is reached through the site the program installed, never one handed in beside it.
std::string StatusFilePath();

// Record 1 of stat.dat. The file is opened and closed again: read-only, or with
// `for_update` for update, as its writer does, so that a station holding the file makes this
// read fail with Error 70 at once. A missing file is Error 53, a file without record 1 Error 62.
StatusRecord ReadStatus(bool for_update = false);

// Writes record 1 of stat.dat (opened for update, not created, closed again), on
// disk before it returns.
void WriteStatus(const StatusRecord& status);

// The largest check number; the one after it is 1, so the number never overflows its field.
inline constexpr int kLastCheckNumber = 32766;

// The check number after `check`: check + 1, and 1 after kLastCheckNumber.
int NextCheckNumber(int check);

// Whether a stat.dat record can be used with its tape of `tape_records` records: a record
// count from 1 (the tape-opening record) to the tape's last record, and a check number from 1
// to kLastCheckNumber.
bool StatusFitsTape(const StatusRecord& status, long tape_records);

// Adds 1 to the check number of stat.dat (opened for update, so locked, from the
// read to the write, and closed again; on disk before it returns). Returns the new check
// number; after kLastCheckNumber it is 1. The open, the read, the new number
// and the write each go through `step` on their own, so a repeated write writes the same
// number again, never one more.
int AdvanceCheckNumber(const FileStep& step);

// Appends `line` to the register tape `tape` (opened by OpenTape, so durable): r is stat.dat's
// record count + 1, `check_number` goes into field 18, the line is written as record r and on
// disk, and only then is the count r written back (without a sync of its own: the tape itself
// says where its lines end, TapeLineEnd), so the count never names a record that was not
// written. stat.dat stays open for update, so locked, from the read to the write. Returns r.
// Error 6 (nothing written) when r would not fit the count.
long AppendToTape(RecordFile& tape, CheckLineRecord& line, int check_number);

// The last line of a tape: the record before its first unused record (the record a new tape is
// filled with) after record 1, or the file's last record. Lines are only ever added at that
// end and dropped from it, the first dropped one made unused first, so this is where the lines
// end whatever a stop left of stat.dat's count. 1 for a tape without lines.
long TapeLineEnd(const RecordFile& tape);

// Appends a line to the open tab file `tab` (opened by OpenTabFile). `buffer` is the tab record
// buffer: record 1 is read into it, and for a product or special line the header's operator
// (field 3) is set to `operator_number`. `fill` then sets the line's fields in the buffer, so
// the fields it leaves alone keep the header's values. The line is written as record r (the
// header's next free record number), then the header, with its operator and the next free
// record number r + 1, is written once and left in the buffer: two writes, each on disk once.
// Returns r.
// A header whose next free record number is below 2 counts as a tab without lines (r = 2),
// so a damaged header never has a line written over it. Error 62 for a file without record 1;
// Error 6 (nothing written) when r + 1 would not fit the header. Each read and write goes
// through `step` on its own, so a repeated one never writes twice what was written.
long AppendTabLine(RecordFile& tab, CheckLineRecord& buffer, bool product_or_special,
                   float operator_number, const std::function<void(CheckLineRecord&)>& fill,
                   const FileStep& step = {});

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_TAPE_H_
