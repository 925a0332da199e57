/*
 * Checks journals in three widening steps: each against itself, then against the journal it names
 * as the one before, then against the lines of its tape. VerifyJournals walks the tapes in order,
 * carrying the last journal along for the next link, and stops at the first fault of a journal but
 * goes on with the next tape. Anchors are compared with each journal on the way and judged after
 * the last, since one may be found anywhere in the run. The results are lines of text, either held
 * or faults. The order of the tapes matters, both for links and for noticing a missing journal.
 */
#include "report/journal_verify.h"

#include <sys/stat.h>

#include <map>
#include <set>

#include "report/figures.h"
#include "report/tape_journal.h"
#include "shared/base/errors.h"
#include "shared/base/sha256.h"
#include "shared/base/text.h"
#include "shared/io/dospath.h"
#include "shared/io/record_reader.h"
#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"
#include "shared/records/journal_check.h"
#include "shared/records/status_file.h"
#include "shared/records/status_record.h"

namespace velp::report {
namespace {

using R = JournalRecord;

// The current tape as stat.dat names it, and the check in progress on it.
struct Current {
  // Trailing blanks and zero bytes are already taken off, so it can be compared with a tape's file
  // name.
  std::string name;
  long count = 0;
  int check = 0;
};

// Nothing comes back when stat.dat cannot be read or names no tape. No tape is then taken for the
// current one, and each is read as a finished tape.
std::optional<Current> CurrentTape() {
  try {
    const StatusRecord status = ReadStatus();
    std::string name = status.Text(StatusRecord::kTapeName);
    // The length 2 is needed: without it the string would end at the zero byte and hold just the
    // blank. For a name all of blanks find_last_not_of gives npos, npos + 1 is 0, and the whole
    // name is erased.
    name.erase(name.find_last_not_of(std::string(" \0", 2)) + 1);
    if (name.empty()) return std::nullopt;
    return Current{name, status.Int(StatusRecord::kRecordCount),
                   status.Int(StatusRecord::kCheckNumber)};
  } catch (const Error&) {
    return std::nullopt;
  }
}

// False as well when stat fails, so a path that does not exist is simply no file.
bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file `name` in the folder of the file at `path`, whatever the case of its name.
std::string BesideIt(const std::string& path, const std::string& name) {
  const std::string exact = JoinPath(DirectoryOf(path), name);
  try {
    return TranslatePath(exact);
  } catch (const Error&) {
    // The plain path is handed back when it cannot be translated; the caller asks IsFile before
    // reading it.
    return exact;
  }
}

// The check numbers of the tape's closed sales: each with the first tape record that has it.
std::map<int, long> ChecksOnTape(const TapeSource& tape, const std::optional<Current>& current) {
  const bool is_current = current && EqualsIgnoringCase(tape.file_name, current->name);
  RecordFile file = RecordFile::Open(tape.path, CheckLineRecord::kSize, {});
  static const CheckLineRecord kUnused = CheckLineRecord::Initial();
  std::map<int, long> checks;
  // The current tape is read up to the count in stat.dat, raised to at least 1 so that a count of
  // 0 does not become the 0 passed for the other tapes.
  RecordReader reader(file, 2, is_current ? std::max(1L, current->count) : 0);
  for (std::span<const uint8_t> record = reader.Next(); !record.empty(); record = reader.Next()) {
    // Past the tape's lines there are only unused records, whatever stat.dat counts.
    if (std::equal(record.begin(), record.end(), kUnused.bytes.begin())) break;
    const LineKind kind = KindOf(record, reader.record());
    // Cancelled lines count too: a check made only of them still needs its tender or its
    // unfinished record.
    if (kind != LineKind::kSale && kind != LineKind::kCancelled) continue;
    // The number is stored low byte first and is signed: bytes 0x29 0x00 give 41, and 0xff 0xff
    // give -1. Without the cast to 16 bits the second would read as 65535.
    const int check = static_cast<int16_t>(record[CheckLineRecord::kCheckNumber.offset] |
                                           (record[CheckLineRecord::kCheckNumber.offset + 1] << 8));
    // The sale in progress has no tender yet and would be reported as missing one. Only the
    // current tape is excused; the same number on another tape is an ordinary check.
    if (is_current && check == current->check) continue;  // the sale in progress
    // emplace leaves an existing entry alone, so the first record of the check is kept and a fault
    // points at where it begins.
    checks.emplace(check, reader.record());
  }
  return checks;
}

// The journal against its tape; "" when they agree.
std::string CompareWithTape(const JournalContents& j, const TapeSource& tape,
                            const std::optional<Current>& current) {
  // Compares both ways and returns the first disagreement: first payments without lines, in
  // journal order, then checks without a payment, lowest number first.
  const std::map<int, long> on_tape = ChecksOnTape(tape, current);
  std::set<int> journaled;
  for (size_t i = 0; i < j.records.size(); ++i) {
    const R& r = j.records[i];
    const std::optional<JournalKind> kind = r.Kind();
    const int check = static_cast<int>(r.Signed(R::kCheck));
    if (kind == JournalKind::kCashSaleTender || kind == JournalKind::kTabPayment) {
      if (!on_tape.contains(check)) {
        return j.name + ": record " + std::to_string(i + 1) + ": the payment of check " +
               std::to_string(check) + " has no lines on " + tape.file_name;
      }
      journaled.insert(check);
    } else if (kind == JournalKind::kUnfinished) {
      // An unfinished record accounts for a check found on the tape, but unlike a payment it is
      // not required to have lines there.
      journaled.insert(check);
    }
  }
  for (const auto& [check, record] : on_tape) {
    if (!journaled.contains(check)) {
      return tape.file_name + ": record " + std::to_string(record) + ": check " +
             std::to_string(check) + " has no tender record in " + j.name +
             " and is not journaled as left unfinished";
    }
  }
  return "";
}

// Sixteen digits are the fewest ParseAnchor accepts, so the "last" value printed for a journal
// that holds can be given back as an anchor.
std::string Hex16(const Sha256Digest& d) { return HexText(d).substr(0, 16); }

}  // namespace

std::optional<Anchor> ParseAnchor(std::string_view text) {
  const size_t colon = text.find(':');
  // Asks for 1 to 10 digits before the colon. Ten are enough for 4294967295, the largest 32-bit
  // number, and the limit keeps the sum below far inside 64 bits.
  if (colon == std::string_view::npos || colon == 0 || colon > 10) return std::nullopt;
  uint64_t sequence = 0;
  for (char c : text.substr(0, colon)) {
    if (c < '0' || c > '9') return std::nullopt;
    sequence = sequence * 10 + static_cast<uint64_t>(c - '0');
  }
  // Ten digits can still be too many: 4294967296 passes the length test and is turned away here,
  // before the cast would make it 0.
  if (sequence > 0xffffffffull) return std::nullopt;
  // Lower case matters, as VerifyJournals compares the digits character by character.
  const std::string hex = ToLower(text.substr(colon + 1));
  if (hex.size() < 16 || hex.size() > 64 ||
      hex.find_first_not_of("0123456789abcdef") != std::string::npos) {
    return std::nullopt;
  }
  return Anchor{static_cast<uint32_t>(sequence), hex};
}

Verification VerifyJournals(const std::vector<TapeSource>& tapes,
                            const std::vector<Anchor>& anchors) {
  Verification v;
  const std::optional<Current> current = CurrentTape();
  // What each anchor found: the journal whose record holds it, or what the records of that
  // number hold instead.
  std::vector<bool> anchored(anchors.size(), false);
  std::vector<std::string> anchor_seen(anchors.size());
  TapeJournals journals;
  std::optional<JournalContents> before;  // the journal of the tape before, when it had one
  std::string before_tape;
  for (const TapeSource& tape : tapes) {
    const std::optional<std::string> found = journals.FileOf(tape);
    if (!found) {
      // A gap right after a tape with a journal is a fault. The reset that follows means that of
      // several tapes in a row without one, the first alone is blamed.
      if (before) {
        v.faults.push_back(tape.file_name + ": no journal, though the tape before it, " +
                           before_tape + ", has one (" + before->name + "): removed?");
      } else {
        v.held.push_back(tape.file_name + ": no journal (a tape from before journals)");
      }
      before.reset();
      continue;
    }
    const std::string& path = *found;
    JournalContents j = ReadJournal(path);
    JournalCheck check = CheckJournal(j);
    // The link is looked at only when the journal holds by itself, so its own fault is the one
    // reported.
    if (check.ok()) {
      const std::string named = PreviousJournalName(j);
      std::optional<JournalContents> linked;
      if (!named.empty()) {
        if (before && EqualsIgnoringCase(before->name, named)) {
          // Moving empties the carried journal, which is fine because it is replaced by this one
          // at the end of the turn.
          linked = std::move(before);
        } else if (const std::string other = BesideIt(path, named); IsFile(other)) {
          // The journal named may belong to a tape outside this run, as with a run that starts
          // mid-chain, so it is sought in the same folder.
          linked = ReadJournal(other);
        }
      }
      // The result replaces the earlier one, so from here check.ok() means that the journal and
      // its link both hold.
      check = CheckLink(j, linked ? &*linked : nullptr);
    }
    std::string fault = check.message;
    // The tape is compared only when journal and link hold; one fault per journal is reported, the
    // most basic first.
    if (fault.empty()) fault = CompareWithTape(j, tape, current);
    // An anchor names no journal, just a number, and several journals can have a record of that
    // number. Each is tried, and those that do not fit are noted for the message.
    for (size_t a = 0; a < anchors.size(); ++a) {
      const std::optional<Sha256Digest> chain = ChainAt(j, anchors[a].sequence);
      if (!chain) continue;
      const std::string hex = HexText(*chain);
      // Compares as many digits as the anchor has: one of 16 digits is held against the first 16
      // of the 64.
      const bool matches = hex.compare(0, anchors[a].hex.size(), anchors[a].hex) == 0;
      // A match in a journal that fails its check does not satisfy the anchor. A disagreement with
      // the tape does not count against it, as check covers just the journal and its link.
      if (matches && check.ok()) {
        anchored[a] = true;
      } else if (matches) {
        anchor_seen[a] += (anchor_seen[a].empty() ? "" : ", ") + std::string("record ") +
                          std::to_string(anchors[a].sequence) + " of " + j.name +
                          " holds it, but " + j.name + " fails its check";
      } else {
        // Cut to the anchor's own length, so the reader can lay the two values side by side.
        anchor_seen[a] += (anchor_seen[a].empty() ? "" : ", ") + std::string("record ") +
                          std::to_string(anchors[a].sequence) + " of " + j.name + " holds " +
                          hex.substr(0, anchors[a].hex.size());
      }
    }
    if (fault.empty()) {
      const uint32_t last = static_cast<uint32_t>(j.records.size());
      const std::string named = PreviousJournalName(j);
      v.held.push_back(
          j.name + ": " + std::to_string(last) + " records, the chain holds (last " +
          std::to_string(last) + ":" + Hex16(*ChainAt(j, last)) + "), " +
          (named.empty() ? std::string("the first of its chain") : "linked to " + named));
    } else {
      v.faults.push_back(fault);
    }
    // Done last, as j is used up to here. A journal with a fault is carried along too, so the next
    // tape can still be linked to it.
    before = std::move(j);
    before_tape = tape.file_name;
  }
  for (size_t a = 0; a < anchors.size(); ++a) {
    // One journal that holds the anchor is enough, whatever the others showed.
    if (anchored[a]) continue;
    v.faults.push_back("anchor " + std::to_string(anchors[a].sequence) + ":" + anchors[a].hex +
                       ": no journal holds it" +
                       (anchor_seen[a].empty() ? std::string(" (no journal has that record)")
                                               : " (" + anchor_seen[a] + ")"));
  }
  return v;
}

}  // namespace velp::report
