// A journal as the database keeps it: the columns of journal_records decoded from a record's
// 256 bytes, the header's columns of journals, the digest of the records a journal has loaded,
// and, when a record or a header differs from the database's, the fields in which they differ.
#ifndef VELP_SYNC_JOURNAL_ROWS_H_
#define VELP_SYNC_JOURNAL_ROWS_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/db/database.h"
#include "shared/records/journal_record.h"

namespace velp::sync {

// The columns of journal_records in the order JournalRecordRow gives their values.
const std::vector<std::string_view>& JournalRecordColumns();

// The row of `r` in journal `journal_id`: its sequence number, kind and the kind's name (NULL
// for a kind this program does not know: it is loaded as it is), detail, time
// ("2026-12-23T19:45:03", NULL for one that is no time), station, operator, check, table,
// subject, step id (its 8 bytes as a signed BIGINT), part and parts, quantities, amounts in
// cents, text (trimmed; code page 437 turned into UTF-8), chain value (hex) and raw bytes.
std::vector<db::Value> JournalRecordRow(int64_t journal_id, const JournalRecord& r);

// The columns of journals that the header gives, in the order JournalHeaderValues gives them:
// tape_name, created, previous_journal (NULL for none), previous_sequence, previous_chain
// (hex), header (its 256 bytes).
std::vector<db::Value> JournalHeaderValues(const JournalHeader& h);

// The digest of the records a journal has loaded (64 hex digits of SHA-256 over their bytes in
// sequence order): a change to any byte, or a record more or less, changes it.
std::string JournalDigest(std::span<const JournalRecord> records);

// The fields in which `here` and `there` differ, one text each: `amount 7.42 here, 9.42 in the
// database`. Texts are shown in quotes, chain values by their first 16 hex digits.
std::vector<std::string> JournalDifferences(const JournalRecord& here, const JournalRecord& there);
std::vector<std::string> JournalHeaderDifferences(const JournalHeader& here,
                                                  const JournalHeader& there);

}  // namespace velp::sync

#endif  // VELP_SYNC_JOURNAL_ROWS_H_
