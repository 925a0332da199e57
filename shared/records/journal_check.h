// Reading a journal whole and telling whether it is as its writers left it: the header's format
// and version, the sequence numbers, every chain value, the kinds, a torn end, steps cut
// short, and the link to the journal of the tape before. A check names the first record that
// is wrong and what is wrong with it, in words an owner reads ("record 12: edited ...").
//
// Reading takes no lock, so a station may append meanwhile; what it appends after the read is
// not seen.
#ifndef VELP_SHARED_RECORDS_JOURNAL_CHECK_H_
#define VELP_SHARED_RECORDS_JOURNAL_CHECK_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/records/journal_record.h"

namespace velp {

struct JournalContents {
  std::string name;  // the file's name, for messages ("a122326.JNL")
  std::optional<JournalHeader> header;
  std::vector<JournalRecord> records;  // after the header, in file order
  long torn_bytes = 0;                 // bytes past the last whole record
  long total_bytes = 0;
};

// The journal in `bytes`, named `name`.
JournalContents ParseJournal(std::span<const uint8_t> bytes, std::string name);
// The journal at Linux path `path`, read without a lock. Throws Error (53 when there is none).
JournalContents ReadJournal(const std::string& path);

enum class JournalFault {
  kNone,
  kNotAJournal,     // no journal header where it starts
  kUnknownVersion,  // a version or record size this program does not read
  kEdited,          // a record's chain value does not follow from its bytes
  kRemoved,         // sequence numbers missing
  kReordered,       // sequence numbers out of order
  kUnknownKind,     // a kind no journal of this version holds
  kCutShort,        // a torn last record, a step stopped part-way, or no whole header
  kLink,            // the header does not follow from the journal before it
};

struct JournalCheck {
  JournalFault fault = JournalFault::kNone;
  long place = 0;       // of the first bad record: 0 the header, n the nth record after it
  std::string message;  // "a122326.JNL: record 12: edited: ..."; "" when all holds

  bool ok() const { return fault == JournalFault::kNone; }
};

// The journal by itself: everything but the link.
JournalCheck CheckJournal(const JournalContents& journal);

// The chain alone: the header, then each record's sequence number and chain value in file
// order. A torn end, a step cut short and a kind this program does not know pass, so the first
// record named is the first whose place or bytes were changed.
JournalCheck CheckChain(const JournalContents& journal);

// The records that stand on their own where the chain as a whole does not hold: each record
// whose sequence number no other record of the file claims with other bytes, and whose chain
// value follows from its bytes and the stored chain value of the record numbered one before it
// (the header's for record 1). An edited record is left out, and the record after a removed
// one; the rest are kept. In sequence order, pointing into `journal`; none when its header does
// not hold.
std::vector<const JournalRecord*> ChainedRecords(const JournalContents& journal);

// The link of `journal`'s header to the journal before it: `before` is the journal its header
// names (JournalHeader::kPreviousJournal), read from the folder `journal` is in, or nullptr
// when that file is missing. A header that names none links to nothing, and holds.
JournalCheck CheckLink(const JournalContents& journal, const JournalContents* before);

// The name of the journal `journal`'s header links to; "" for none.
std::string PreviousJournalName(const JournalContents& journal);

// The chain value of the record with sequence number `sequence` (0: the header) as stored,
// when the journal holds it at its place; nullopt otherwise.
std::optional<Sha256Digest> ChainAt(const JournalContents& journal, uint32_t sequence);

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_JOURNAL_CHECK_H_
