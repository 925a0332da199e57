// Operator maintenance in the owner's journal: each operator added, changed or deleted is a
// record in the journal of the station's current tape (stat.dat names the tape, the Tape Path
// its folder), with the operator's number, name and levels, and which of name, password and
// level changed. The password itself never reaches the journal.
//
// The record is written before PASSWORD.DAT, so no change is ever made without it. A site whose
// tape has no journal (an older one, or no stat.dat) gets no record, and nothing fails.
#ifndef VELP_OPERATORS_CHANGE_JOURNAL_H_
#define VELP_OPERATORS_CHANGE_JOURNAL_H_

#include <string>

#include "shared/base/clock.h"
#include "shared/io/site.h"
#include "shared/records/journal_record.h"
#include "shared/records/operator_record.h"

namespace velp::operators {

class ChangeJournal {
 public:
  // The tape in stat.dat's directory itself (no Tape Path), no station name, the system clock.
  ChangeJournal();
  ChangeJournal(std::string tape_path, std::string station, const Clock& clock);

  // The Tape Path and Station Name of the setup block the station handed over when it ran this
  // program; by hand, those of Setup.Var in the current directory; else none. `site` gives the
  // clock and must outlive the object.
  static ChangeJournal ForSite(const Site& site);

  // Journals the change of operator `number` from `before` to `after`, waiting a few seconds
  // for a journal another program appends to. Returns what row 25 should say about the
  // journal ("" for nothing): a torn record it moved aside, or why it wrote nothing. Throws
  // Error when the journal cannot be written (a full disk): the change is then not made.
  std::string Record(OperatorAction action, long number, const OperatorRecord& before,
                     const OperatorRecord& after) const;

  const std::string& tape_path() const { return tape_path_; }
  const std::string& station() const { return station_; }

 private:
  std::string tape_path_;
  std::string station_;
  const Clock* clock_;
};

}  // namespace velp::operators

#endif  // VELP_OPERATORS_CHANGE_JOURNAL_H_
