// The owner's journal's part of the one invariant the kill runs read over a site after a stop
// and a restart: every journal whole and its chain and link as the library checks them; every
// closed check on a tape with exactly one tender record in that tape's journal, or journaled
// as left unfinished, and every tender record's check on the tape; no more drawer openings
// on the drawer's spool than drawer records; every line the screen showed voided or cancelled
// journaled so; every line whose quantity was changed journaled so.
#ifndef VELP_TESTS_JOURNAL_INVARIANT_H_
#define VELP_TESTS_JOURNAL_INVARIANT_H_

#include <set>
#include <string>
#include <vector>

#include "shared/records/journal_record.h"
#include "tests/pos_test_site.h"

namespace velp::pos_test {

// What the journal invariant needs of a run besides the site's files.
struct JournalExpectations {
  // Lines the screen showed voided or cancelled: each must be journaled as a line of a voided
  // entry, a line cancelled (F8) or a line voided on the tab screen.
  std::set<std::string> gone;
  // Lines a path changed the quantity of: a tape line of one at another quantity than 1 must
  // have its change journaled.
  std::set<std::string> changed;
};

// One line for each thing that does not hold, none when it all does.
std::vector<std::string> JournalViolations(const TestSite& site, const JournalExpectations& e);

// Makes the journal of the site's tape `tape_name` (in tapes/) as a drawer opening does: its
// header, linked to no journal before, and its tape_opened record.
void MakeTapeJournal(const TestSite& site, const std::string& tape_name);

// The records of kind `kind` in the journals of the site's tapes.
std::vector<JournalRecord> JournalRecordsOf(const TestSite& site, JournalKind kind);

}  // namespace velp::pos_test

#endif  // VELP_TESTS_JOURNAL_INVARIANT_H_
