// What the journal of a tape adds to the figures: the tender of each check and its tip, the
// checks left unfinished, and the exceptions (voids, cancels, drawer openings without a sale,
// and the others of ExceptionKind) with who made them. Each record counts as the journal holds
// it; a check's money is what its tape says the guest was asked, so the tenders, the checks
// left unfinished and the checks of the tape add up alike.
#ifndef VELP_REPORT_JOURNAL_FIGURES_H_
#define VELP_REPORT_JOURNAL_FIGURES_H_

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "report/figures.h"
#include "shared/records/journal_record.h"

namespace velp::report {

// What a tape holds of one of its checks: its total as the guest was asked for it, in cents,
// and its counted lines and their quantity.
struct CheckOnTape {
  int64_t cents = 0;
  long lines = 0;
  int64_t quantity = 0;
};
using TapeChecks = std::map<int, CheckOnTape>;  // by check number

// Adds the journal `records` of the tape named `tape`, whose checks are `checks`, to `f`:
// - a tender record (a cash sale's or a tab payment's) counts its check in the tender of its
//   trimmed text, with the check's total from `checks`, or the amount due it holds when the
//   tape has no lines of that check (a remark says so); a second one for the same check is
//   not counted again (a remark); a cash sale, or a tender whose name upper-cased is "CASH",
//   is cash; a tab payment's tip counts for the operator who took the payment;
// - a check journaled as left unfinished is listed with what the tape holds of it (nothing,
//   and a remark, when the tape holds none of it; a check that has a tender record is paid,
//   not unfinished, and a remark says so);
// - the exceptions, each event once, its money made positive.
// Records of an unknown kind, and kinds that hold no figure, count nowhere.
void AddJournal(std::span<const JournalRecord> records, const TapeChecks& checks,
                const std::string& tape, Figures& f);

}  // namespace velp::report

#endif  // VELP_REPORT_JOURNAL_FIGURES_H_
