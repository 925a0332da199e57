// The journal beside a tape as the report reads it (a122326.JNL beside a122326.TAP): its records
// when it is a journal this program reads, with what is wrong with it said, or none for a tape
// from before journals. It is read whole without a lock; what a station appends afterwards is
// not seen.
#ifndef VELP_REPORT_TAPE_JOURNAL_H_
#define VELP_REPORT_TAPE_JOURNAL_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "report/tape_set.h"
#include "shared/records/journal_record.h"

namespace velp::report {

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

// The journals beside the tapes of one run. A journal's name is matched as every open matches
// it (JournalPath): the name itself, else the one file of the folder equal to it ignoring case;
// each folder is listed at most once, so a folder of a year of tapes without journals is not
// read again for each tape.
class TapeJournals {
 public:
  // The Linux path of the journal beside `tape` when a regular file is there; nullopt otherwise.
  std::optional<std::string> FileOf(const TapeSource& tape) { return Find(tape).path; }
  // That journal read and checked; two files that match its name ignoring case are a fault.
  TapeJournal Read(const TapeSource& tape);

 private:
  struct Found {
    std::optional<std::string> path;
    std::vector<std::string> alike;  // two or more names equal ignoring case, none exactly
  };
  Found Find(const TapeSource& tape);

  // By folder: the names of its files ending ".JNL" in any case, by their lower-case spelling.
  std::map<std::string, std::multimap<std::string, std::string>> folders_;
};

}  // namespace velp::report

#endif  // VELP_REPORT_TAPE_JOURNAL_H_
