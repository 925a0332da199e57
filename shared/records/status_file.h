// stat.dat: the name of the station's current tape, the tape's record count and the check
// number in progress, in one record. The register tape's owner (register_tape.h) and the
// payment's redo record are its writers; every check number that moves on, moves in
// WriteSaleClosed.
#ifndef VELP_SHARED_RECORDS_STATUS_FILE_H_
#define VELP_SHARED_RECORDS_STATUS_FILE_H_

#include <string>
#include <string_view>

#include "shared/io/file_step.h"
#include "shared/io/recordfile.h"
#include "shared/records/status_record.h"

namespace velp {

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

// The stat.dat record of a tape just made: its name, the count 1 (its opening record) and the
// check number 1.
StatusRecord NewTapeStatus(std::string_view tape_name);

// The largest check number; the one after it is 1, so the number never overflows its field.
inline constexpr int kLastCheckNumber = 32766;

// The check number after `check`: check + 1, and 1 after kLastCheckNumber.
int NextCheckNumber(int check);

// Whether a stat.dat record can be used with its tape of `tape_records` records: a record
// count from 1 (the tape-opening record) to the tape's last record, and a check number from 1
// to kLastCheckNumber.
bool StatusFitsTape(const StatusRecord& status, long tape_records);

// A sale closed: `status` takes the check number `next_check` and is written as record 1 of
// `stat` (stat.dat, open for update), on disk before this returns, with whatever else the
// caller set in it (a payment's record count). This is the one write that moves a check number
// on: the station's advance and a payment's both end here.
void WriteSaleClosed(RecordFile& stat, StatusRecord& status, int next_check);

// Adds 1 to the check number of stat.dat (opened for update, so locked, from the
// read to the write, and closed again; on disk before it returns). Returns the new check
// number; after kLastCheckNumber it is 1. The open, the read and the write each go through
// `step` on their own, so a repeated write writes the same number again, never one more.
int AdvanceCheckNumber(const FileStep& step);

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_STATUS_FILE_H_
