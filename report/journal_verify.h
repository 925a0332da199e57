// velpreport --verify: each tape's journal checked whole (format, version, sequence, chain), its
// link to the journal before it, and against its tape: every check on the tape has its tender
// record or is journaled as left unfinished, and every journaled payment has its lines on the
// tape. Anchors (a sequence number and the first hex digits of its chain value, as the Z-out
// prints them) tie a journal to the paper in the manager's file.
//
// A tape without a journal is a tape from before journals and holds, unless the tape before it
// in the run has a journal: then its journal was removed. Nothing is locked or written.
#ifndef VELP_REPORT_JOURNAL_VERIFY_H_
#define VELP_REPORT_JOURNAL_VERIFY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/tape_set.h"

namespace velp::report {

struct Anchor {
  uint32_t sequence = 0;
  std::string hex;  // lower case, 16 to 64 digits
};

// "57:0123456789ABCDEF": a sequence number, ":", then 16 to 64 hex digits; nullopt otherwise.
std::optional<Anchor> ParseAnchor(std::string_view text);

struct Verification {
  std::vector<std::string> held;    // one line per journal that holds, and per tape without one
  std::vector<std::string> faults;  // one line per journal that does not, its first bad record
  bool ok() const { return faults.empty(); }
};

// Checks the journals of `tapes` (in their order) and the `anchors`. stat.dat of the installed
// site names the current tape, whose sale in progress has no tender yet. Throws Error for a
// journal or tape that cannot be read.
Verification VerifyJournals(const std::vector<TapeSource>& tapes,
                            const std::vector<Anchor>& anchors);

}  // namespace velp::report

#endif  // VELP_REPORT_JOURNAL_VERIFY_H_
