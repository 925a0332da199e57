// The journal beside a tape as the report reads it (a122326.JNL beside a122326.TAP): its records
// when it is a journal this program reads, with what is wrong with it said, or none for a tape
// from before journals. It is read whole without a lock; what a station appends afterwards is
// not seen.
#ifndef VELP_REPORT_TAPE_JOURNAL_H_
#define VELP_REPORT_TAPE_JOURNAL_H_

#include <optional>
#include <string>
#include <vector>

#include "report/tape_set.h"
#include "shared/records/journal_record.h"

namespace velp::report {

// The Linux path of the journal beside `tape` when a regular file is there; nullopt otherwise.
std::optional<std::string> JournalFileOf(const TapeSource& tape);

struct TapeJournal {
  // nullopt when the tenders of the tape are unknown: no journal, one that cannot be read, or
  // one of another format or version. Otherwise every whole record after the header, also
  // when the journal does not hold as written.
  std::optional<std::vector<JournalRecord>> records;
  // What is wrong with a journal that is there, and what the report does with it
  // ("a122326.JNL: record 12: edited: ...; its records are counted as they stand"); "" when
  // there is none or it holds.
  std::string fault;
};

TapeJournal ReadTapeJournal(const TapeSource& tape);

}  // namespace velp::report

#endif  // VELP_REPORT_TAPE_JOURNAL_H_
