// The register tape as a file: a file of CheckLineRecords whose record 1 is the tape-opening
// record and whose records 2 to stat.dat's count are the lines written; past its lines there
// are only unused records (CheckLineRecord::Initial()). These are the operations on the file
// itself; a station reaches its tape through its owner (register_tape.h).
#ifndef VELP_SHARED_RECORDS_TAPE_H_
#define VELP_SHARED_RECORDS_TAPE_H_

#include <span>
#include <string_view>

#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"

namespace velp {

inline constexpr long kTapeRecords = 500;  // records of a new tape

// Creates `dos_path` (or overwrites its first 500 records) with `first` as record 1 (a new
// tape's opening record) and CheckLineRecord::Initial() records after it, 500 in all, in one
// write, on disk before it returns, and closes it. Throws Error; a file that the failed write
// leaves empty (a full disk) is removed first.
void InitialiseTape(std::string_view dos_path,
                    const CheckLineRecord& first = CheckLineRecord::Initial());

// Whether the tape `dos_path` holds nothing but its tape-opening record and initial records,
// or nothing at all, so a drawer opening stopped before stat.dat named it left it behind
// unused. A tape held open (a station's current tape) or of any other content is not. Throws
// Error for a file that cannot be opened.
bool TapeHoldsNoLines(std::string_view dos_path);

// Opens a register tape for update: locked against other stations (Error 70 at once while
// another open holds it), every write on disk before it returns, not created (Error 53 for a
// missing file, 76 for a missing directory).
RecordFile OpenTape(std::string_view dos_path);

// Writes `lines` to the open tape from record `first` on, in one write, on disk before it
// returns. Every line that reaches a register tape goes through here: a station's append and
// a payment's lines alike.
void PutLines(RecordFile& tape, long first, std::span<const CheckLineRecord> lines);

// Appends `line` to the register tape `tape` (opened by OpenTape, so durable): r is stat.dat's
// record count + 1, `check_number` goes into field 18, the line is written as record r and on
// disk, and only then is the count r written back (without a sync of its own: the tape itself
// says where its lines end, TapeLineEnd), so the count never names a record that was not
// written. stat.dat stays open for update, so locked, from the read to the write. Returns r.
// Error 6 (nothing written) when r would not fit the count.
long AppendToTape(RecordFile& tape, CheckLineRecord& line, int check_number);

// Writes the unused record of a new tape (CheckLineRecord::Initial()) over records `first` to
// `last` of a tape or tab file, in one write, on disk before it returns for a durable file.
// Nothing when `last` < `first`.
void MakeUnused(RecordFile& file, long first, long last);

// The last line of a tape: the record before its first unused record (the record a new tape is
// filled with) after record 1, or the file's last record. Lines are only ever added at that
// end and dropped from it, every dropped one made unused in one write, so this is where the
// lines end whatever a stop left of stat.dat's count. 1 for a tape without lines.
long TapeLineEnd(const RecordFile& tape);

// Makes every record after `end` (the tape's line end) unused, so that a line appended at the
// end never joins records left past it to the tape's lines: one write, from the first record
// past `end` that is not unused to the last, on disk before it returns; nothing is written
// when there is none. Returns whether it wrote.
bool ClearPastLineEnd(RecordFile& tape, long end);

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_TAPE_H_
