// The Z-out (Shift+F10): the total of the amounts of every line on the current register tape,
// shown in the totals panel and, on "P", printed on the Check Printer. It changes neither the
// tape nor stat.dat; the owner's journal records that it was taken. The printout ends with what
// the drawer should hold in cash and the journal's last record, which anchors its chain on
// paper.
#ifndef VELP_POS_DAY_Z_OUT_H_
#define VELP_POS_DAY_Z_OUT_H_

#include <cstdint>
#include <optional>
#include <string>

#include "pos/core/outcome.h"
#include "pos/core/station.h"
#include "shared/base/clock.h"
#include "shared/records/journal_check.h"

namespace velp::pos {

// The amounts (field 10) of records 2 to `count` of the open register tape, summed in double
// precision; the opening record 1 and cancelled lines (IsCancelled) are never counted, and a
// count beyond the records the tape holds adds nothing for the records missing.
double ZOutTotal(Station& st, long count);

// What the printout adds after its own lines, from the tape and its journal.
struct ZOutJournal {
  // In cents: the tape's opening cash + the journal's cash tenders (cash sales, and payments
  // whose tender is "CASH") - the tape's cash outs + its overrings (stored negative).
  int64_t drawer_cash = 0;
  uint32_t sequence = 0;  // the journal's last record (0: its header)
  std::string chain;      // the first 16 hex digits of that record's chain value
};

// The figures of the tape's records 1 to `count` and of `journal`; nullopt for a tape without
// a journal (or one of a format this program does not read), whose tenders are not known.
std::optional<ZOutJournal> ZOutJournalOf(Station& st, long count,
                                         const std::optional<JournalContents>& journal);

// The printout's lines, each ended by CR LF: the station, the date (two-digit year), time,
// operator, cash and tape (upper case); then the drawer's cash and the journal's last sequence
// number and chain value ("none" for both without a journal), then six blank lines of paper
// feed.
std::string ZOutPrintout(const std::string& station_name, const LocalTime& now, int operator_number,
                         double total, const std::string& tape_name,
                         const std::optional<ZOutJournal>& journal);

// Shows the total at row 8, column 66, journals it, asks on row 25, prints on "P" or "p".
// Returns kRedraw.
Outcome ZOutReport(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_DAY_Z_OUT_H_
