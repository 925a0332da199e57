// The tables a site's records are kept in, the same on both engines, and their version.
//
//   velp_schema   each version applied, with when
//   sites         a site by its name, with the time of its last push
//   stations      a site's stations by their Station Name, with the machine and directory
//                 that push for each, its last push and when its open tabs were last read
//   tapes         a station's register tapes by file name, with the business date the name
//                 carries and how far the tape is loaded (records 1 to `records`, their
//                 digest, and the file's size and time as last read)
//   tape_records  every record loaded: its 108 raw bytes beside the fields decoded from them,
//                 keyed by tape and record number, so a tape reads back in order
//   open_tabs     each station's open tabs as last seen (table, lines, amount, operator)
//   journals      a station's journals by file name ("a122326.JNL"), with what their header
//                 says (the tape, the journal before with its last sequence number and chain
//                 value, the header's 256 bytes), how far each is loaded (the highest sequence
//                 number loaded, and the digest of the records loaded up to it, SHA-256 over
//                 their bytes in sequence order, a journal whose chain breaks lacking those the
//                 break leaves without a chain), and the first bad record the last push that
//                 read it found (fault, NULL while the chain holds)
//   journal_records  every journal record loaded: its 256 raw bytes beside its decoded
//                 fields (sequence, kind, time, station, operator, check, table, quantities,
//                 amounts in cents, text, chain value), keyed by journal and sequence number
//
// Integers are BIGINT, texts TEXT (UTF-8; a record's texts are code page 437, turned into
// Unicode), the times of pushes TEXT in UTC ("2026-12-23T19:45:00Z"), the times a record
// carries TEXT in the site's own time ("19:30" on a tape, "2026-12-23T19:45:03" in a journal),
// amounts BIGINT cents, chain values and digests lower-case hex.
#ifndef VELP_SHARED_DB_SCHEMA_H_
#define VELP_SHARED_DB_SCHEMA_H_

#include "shared/db/database.h"

namespace velp::db {

// The version this program writes and reads.
inline constexpr int kSchemaVersion = 2;

// The version the database holds: 0 when it has none of these tables.
int SchemaVersion(Database& db);

// Creates the tables or brings them up to kSchemaVersion, in one transaction that a second
// migration waits for, and returns the version found before. Throws DbError, and changes
// nothing, when the database holds a newer version than this program knows.
int Migrate(Database& db, std::string_view now);

// Throws DbError unless the database holds exactly kSchemaVersion (0 says velpsync migrate or
// a push makes the tables).
void RequireCurrentSchema(Database& db);

}  // namespace velp::db

#endif  // VELP_SHARED_DB_SCHEMA_H_
