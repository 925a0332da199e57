// A tape record as the database keeps it: the columns of tape_records decoded from its 108
// bytes; the digest over a tape's first records that tells whether what was loaded is still
// what the file holds; and, when it is not, the fields in which two records differ.
#ifndef VELP_SYNC_TAPE_ROWS_H_
#define VELP_SYNC_TAPE_ROWS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/db/database.h"
#include "shared/records/checkline_record.h"

namespace velp::sync {

// The columns of tape_records in the order TapeRecordRow gives their values.
const std::vector<std::string_view>& TapeRecordColumns();

// The row of record number `record` of tape `tape_id`: the time stamp ("19:30", NULL when
// blank), operator, line class, quantity, price, tax and amount in cents (NULL past what
// BIGINT holds), description (trimmed), check and table number (NULL when blank), line code,
// each text turned from code page 437 into UTF-8, and the raw bytes.
std::vector<db::Value> TapeRecordRow(int64_t tape_id, long record, const CheckLineRecord& r);

// A digest of the first `count` records (16 hex digits of 64-bit FNV-1a over their bytes): a
// change to one byte always changes it.
std::string Digest(const std::vector<CheckLineRecord>& records, size_t count);

// The fields in which `here` and `there` differ, one text each: `price "  4.5" here, " 3.5" in
// the database`. Texts are shown in quotes, numbers as numbers.
std::vector<std::string> Differences(const CheckLineRecord& here, const CheckLineRecord& there);

}  // namespace velp::sync

#endif  // VELP_SYNC_TAPE_ROWS_H_
