// The journal's checks, record by record in file order: the first record that breaks a rule is
// the one named, and the rule it breaks says what happened to it.
#include "shared/records/journal_check.h"

#include <algorithm>
#include <map>
#include <optional>

#include "shared/base/text.h"
#include "shared/io/whole_file.h"

namespace velp {
namespace {

using H = JournalHeader;
using R = JournalRecord;

// Place 0 stands for the header in the faults made below, and records count from 1, so a record's
// place is its index in `j.records` plus one.
JournalCheck Fault(JournalFault fault, long place, const std::string& text) {
  return {fault, place, text};
}

std::string RecordName(long n) { return "record " + std::to_string(n); }

// Both ends are included: 3 and 3 give "record 3", 3 and 5 give "records 3 to 5".
std::string Range(uint64_t from, uint64_t to) {
  return from == to ? RecordName(static_cast<long>(from))
                    : "records " + std::to_string(from) + " to " + std::to_string(to);
}

// The sequence numbers of the journal's records in file order.
std::vector<uint64_t> Sequences(const JournalContents& j) {
  std::vector<uint64_t> s;
  s.reserve(j.records.size());
  for (const R& r : j.records) s.push_back(r.Unsigned(R::kSequence));
  return s;
}

// Place `i` (from 1) should hold record i and holds record s[i - 1]: removed or reordered.
JournalCheck OutOfSequence(const JournalContents& j, const std::vector<uint64_t>& s, size_t i) {
  // Check() calls this at the first place whose number is wrong, so places 1 to i - 1 are known to
  // hold their own records and `held` is never i.
  const uint64_t held = s[i - 1];
  const std::string at = j.name + ": ";
  // The search starts at index i, which is place i + 1. With numbers 1, 3, 2 and i = 2, record 2
  // is found at index 2, so it is reported as standing at place 3 while place 2 holds record 3.
  const auto later = std::find(s.begin() + static_cast<long>(i), s.end(), i);
  if (later != s.end()) {
    const long place = static_cast<long>(later - s.begin()) + 1;
    return Fault(JournalFault::kReordered, static_cast<long>(i),
                 at + RecordName(static_cast<long>(i)) + ": reordered: it stands at place " +
                     std::to_string(place) + ", and place " + std::to_string(i) + " holds " +
                     RecordName(static_cast<long>(held)));
  }
  // When the numbers resume at the next place, this record's number itself was changed.
  const bool resumes = i < s.size() && s[i] == i + 1;
  // Record i is nowhere later and the number here jumps ahead. With 1, 2, 5, 6 and i = 3, `held`
  // is 5 and place 4 does not hold 4, so records 3 to 4 are named as removed.
  if (held > i && !resumes) {
    return Fault(JournalFault::kRemoved, static_cast<long>(i),
                 at + Range(i, held - 1) + ": removed: place " + std::to_string(i) + " holds " +
                     RecordName(static_cast<long>(held)) + ", after " +
                     (i == 1 ? std::string("the header") : RecordName(static_cast<long>(i - 1))));
  }
  // With 1, 9, 3 and i = 2, place 3 still holds record 3, so nothing is gone and only the number 9
  // is wrong. Without this case the jump to 9 would be told as records 2 to 8 removed.
  if (resumes) {
    return Fault(JournalFault::kEdited, static_cast<long>(i),
                 at + RecordName(static_cast<long>(i)) + ": edited: it carries the number " +
                     std::to_string(held) + " between records " + std::to_string(i - 1) + " and " +
                     std::to_string(i + 1));
  }
  // What is left is a number below i with no record i after it, such as 1, 2, 2 at i = 3: a number
  // from earlier in the file stands here again.
  return Fault(JournalFault::kReordered, static_cast<long>(i),
               at + RecordName(static_cast<long>(i)) + ": reordered: place " + std::to_string(i) +
                   " holds " + RecordName(static_cast<long>(held)) + " again, after " +
                   RecordName(static_cast<long>(i - 1)));
}

// The header's own faults: none, a journal's header, a version this program reads, and a chain
// value that follows from its bytes.
std::optional<JournalCheck> HeaderFault(const JournalContents& j) {
  // The tests go from the coarsest to the finest, since each relies on the one before: fields mean
  // nothing without a header, the version only counts in a journal, and the chain value is worked
  // out only for a layout this program reads.
  const std::string at = j.name + ": ";
  if (!j.header) {
    return Fault(JournalFault::kCutShort, 0,
                 at + "header: cut short: the file holds " + std::to_string(j.total_bytes) +
                     " bytes, not even its header of " + std::to_string(kJournalRecordSize));
  }
  const H& h = *j.header;
  if (h.Text(H::kMagic) != H::kMagicText) {
    return Fault(JournalFault::kNotAJournal, 0,
                 at + "header: not a journal (it does not begin with \"VELPJNL\")");
  }
  if (h.Unsigned(H::kVersion) != kJournalVersion ||
      h.Unsigned(H::kRecordSize) != kJournalRecordSize) {
    return Fault(JournalFault::kUnknownVersion, 0,
                 at + "header: unknown version: journal version " +
                     std::to_string(h.Unsigned(H::kVersion)) + " of " +
                     std::to_string(h.Unsigned(H::kRecordSize)) +
                     "-byte records; this program reads version " +
                     std::to_string(kJournalVersion) + " of " + std::to_string(kJournalRecordSize));
  }
  // The header's chain value starts from the chain value of the previous journal, which the header
  // itself carries, so this test needs no other file. Whether that journal still agrees is left to
  // CheckLink().
  Sha256Digest link;
  const std::span<const uint8_t> stored_link = h.Raw(H::kPreviousChain);
  std::copy(stored_link.begin(), stored_link.end(), link.begin());
  if (ChainValue(link, h.bytes) != StoredChain(h.bytes)) {
    return Fault(JournalFault::kEdited, 0,
                 at + "header: edited: its chain value does not follow from its bytes");
  }
  return std::nullopt;
}

// Which rules a check applies: the chain alone (header, sequence numbers, chain values), or
// every rule of a journal as its writers leave it.
enum class Rules { kChain, kAll };

// Walks the records once and stops at the first fault. Torn bytes and unfinished steps can only be
// judged when all records have been seen, so they come after the loop, and only under kAll.
JournalCheck Check(const JournalContents& j, Rules rules) {
  if (std::optional<JournalCheck> fault = HeaderFault(j)) return *fault;
  const std::string at = j.name + ": ";
  // Record 1 is chained to the header. HeaderFault() has found nothing by now, so the header is
  // there to be read.
  Sha256Digest previous = StoredChain(j.header->bytes);
  const std::vector<uint64_t> s = Sequences(j);
  struct StepSeen {
    size_t first_place = 0;
    uint64_t parts = 0;
    std::vector<bool> held;
  };
  // Keyed by step id. `held` has one flag for each part, so the parts of a step may come in any
  // order and with other steps between them.
  std::map<uint64_t, StepSeen> steps;
  for (size_t i = 1; i <= j.records.size(); ++i) {
    const R& r = j.records[i - 1];
    // The number is tested before the chain: a removed or moved record also breaks the chain, and
    // would otherwise be reported as edited.
    if (s[i - 1] != i) return OutOfSequence(j, s, i);
    const Sha256Digest chain = ChainValue(previous, r.bytes);
    if (chain != StoredChain(r.bytes)) {
      return Fault(
          JournalFault::kEdited, static_cast<long>(i),
          at + RecordName(static_cast<long>(i)) +
              ": edited: its chain value does not follow from its bytes and " +
              (i == 1 ? std::string("the header's") : RecordName(static_cast<long>(i - 1)) + "'s") +
              " (this record was changed, or the one before it and its chain value)");
    }
    previous = chain;
    if (rules == Rules::kChain) continue;
    if (!r.Kind()) {
      return Fault(JournalFault::kUnknownKind, static_cast<long>(i),
                   at + RecordName(static_cast<long>(i)) + ": unknown kind: kind " +
                       std::to_string(r.Unsigned(R::kKind)) + " is no kind of journal version " +
                       std::to_string(kJournalVersion));
    }
    const uint64_t parts = r.Unsigned(R::kParts);
    const uint64_t part = r.Unsigned(R::kPart);
    StepSeen& step = steps[r.Unsigned(R::kStepId)];
    // Zero parts marks an entry the map has just made. A record that itself claims 0 parts leaves
    // it so and fails the next test, as no part lies between 1 and 0.
    if (step.parts == 0) {
      step.first_place = i;
      step.parts = parts;
      step.held.assign(static_cast<size_t>(std::min<uint64_t>(parts, 0xffff)), false);
    }
    // The first record seen of a step sets its number of parts. In a step of 3, a later record
    // that says "of 4", a part 0, or a second part 2 is a fault. The range is tested before `held`
    // is indexed, since part - 1 would wrap round for part 0.
    if (parts != step.parts || part < 1 || part > parts || step.held[part - 1]) {
      return Fault(JournalFault::kEdited, static_cast<long>(i),
                   at + RecordName(static_cast<long>(i)) + ": edited: it claims part " +
                       std::to_string(part) + " of " + std::to_string(parts) +
                       " of a step that does not have it");
    }
    step.held[part - 1] = true;
  }
  if (rules == Rules::kChain) return {};
  // A torn end first: it is what cut the last step short, when one is.
  if (j.torn_bytes != 0) {
    const long place = static_cast<long>(j.records.size()) + 1;
    return Fault(JournalFault::kCutShort, place,
                 at + RecordName(place) + ": cut short: only " + std::to_string(j.torn_bytes) +
                     " of its " + std::to_string(kJournalRecordSize) +
                     " bytes are there (a torn last record; the next append moves them to " +
                     j.name + ".torn)");
  }
  // The map is in order of step id, not of place, so the unfinished step that begins earliest in
  // the file has to be looked for.
  const StepSeen* short_step = nullptr;
  for (const auto& [id, step] : steps) {
    if (std::find(step.held.begin(), step.held.end(), false) == step.held.end()) continue;
    if (short_step == nullptr || step.first_place < short_step->first_place) short_step = &step;
  }
  if (short_step != nullptr) {
    std::string missing;
    // Flags count from 0 and parts from 1: a step of 3 with only its first part held gives "2, 3".
    for (size_t p = 0; p < short_step->held.size(); ++p) {
      if (!short_step->held[p]) missing += (missing.empty() ? "" : ", ") + std::to_string(p + 1);
    }
    return Fault(JournalFault::kCutShort, static_cast<long>(short_step->first_place),
                 at + RecordName(static_cast<long>(short_step->first_place)) +
                     ": cut short: it begins a step of " + std::to_string(short_step->parts) +
                     " records whose part " + missing +
                     " is not in the journal (a step stopped part-way; the station completes "
                     "it when it starts again)");
  }
  return {};
}

}  // namespace

// Only cuts the bytes into header, records and remainder; what they hold is judged by the checks.
// Three whole records' length and 10 bytes more give a header, 2 records and 10 torn bytes. Less
// than one record's length leaves `header` unset, which HeaderFault() reports as cut short.
JournalContents ParseJournal(std::span<const uint8_t> bytes, std::string name) {
  JournalContents j;
  j.name = std::move(name);
  j.total_bytes = static_cast<long>(bytes.size());
  const size_t whole = bytes.size() / kJournalRecordSize;
  j.torn_bytes = static_cast<long>(bytes.size() % kJournalRecordSize);
  if (whole == 0) return j;
  H header;
  std::copy_n(bytes.begin(), kJournalRecordSize, header.bytes.begin());
  j.header = header;
  j.records.resize(whole - 1);
  for (size_t i = 1; i < whole; ++i) {
    std::copy_n(bytes.begin() + static_cast<long>(i * kJournalRecordSize), kJournalRecordSize,
                j.records[i - 1].bytes.begin());
  }
  return j;
}

JournalContents ReadJournal(const std::string& path) {
  const std::string bytes = ReadWholeFile(path);
  const size_t slash = path.find_last_of('/');
  // The records are copied out of `bytes`, so the result does not depend on that local string. The
  // folder is dropped because the name goes into the fault texts.
  return ParseJournal(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                      slash == std::string::npos ? path : path.substr(slash + 1));
}

JournalCheck CheckJournal(const JournalContents& j) { return Check(j, Rules::kAll); }

// Passes over unknown kinds, incomplete steps and a torn end, which CheckJournal() reports.
JournalCheck CheckChain(const JournalContents& j) { return Check(j, Rules::kChain); }

// Picks out the records that can still be vouched for in a damaged journal, in order of sequence
// number wherever they stand in the file. The pointers lead into `j.records`, so `j` must outlive
// them unchanged. With any header fault there is nothing to chain from, and the result is empty.
std::vector<const JournalRecord*> ChainedRecords(const JournalContents& j) {
  if (HeaderFault(j)) return {};
  // The records of each sequence number, each distinct record once.
  std::map<uint64_t, std::vector<const R*>> numbered;
  for (const R& r : j.records) {
    std::vector<const R*>& held = numbered[r.Unsigned(R::kSequence)];
    // An exact copy of a record does no harm and counts once. Two different records under one
    // number are both kept here, which makes that number ambiguous below.
    if (std::none_of(held.begin(), held.end(), [&](const R* h) { return *h == r; })) {
      held.push_back(&r);
    }
  }
  std::vector<const R*> out;
  for (const auto& [sequence, held] : numbered) {
    if (sequence == 0 || held.size() != 1) continue;
    Sha256Digest previous = StoredChain(j.header->bytes);
    // The record before must be there and unambiguous, but need not pass its own test, as only its
    // stored chain value is used. If record 2 of 3 has changed bytes and its old chain value, 1
    // and 3 are returned; if record 2 is gone, 3 is left out too, but a 4 that follows from 3 is
    // kept.
    if (sequence > 1) {
      const auto before = numbered.find(sequence - 1);
      if (before == numbered.end() || before->second.size() != 1) continue;
      previous = StoredChain(before->second[0]->bytes);
    }
    if (ChainValue(previous, held[0]->bytes) == StoredChain(held[0]->bytes)) {
      out.push_back(held[0]);
    }
  }
  return out;
}

std::string PreviousJournalName(const JournalContents& j) {
  if (!j.header) return "";
  return Trim(j.header->Text(H::kPreviousJournal));
}

// Sequence 0 means the header, as in a link to a journal without records. The value is the stored
// one, not worked out again, and a place that does not hold its own number gives nullopt.
std::optional<Sha256Digest> ChainAt(const JournalContents& j, uint32_t sequence) {
  if (!j.header) return std::nullopt;
  if (sequence == 0) return StoredChain(j.header->bytes);
  if (sequence > j.records.size()) return std::nullopt;
  const R& r = j.records[sequence - 1];
  if (r.Unsigned(R::kSequence) != sequence) return std::nullopt;
  return StoredChain(r.bytes);
}

// Compares the link in the header of `j` with the journal before it, null when that one was not
// found. Neither journal's own chain is checked here, and a `j` without a header gives no fault,
// since HeaderFault() reports that.
JournalCheck CheckLink(const JournalContents& j, const JournalContents* before) {
  if (!j.header) return {};
  const H& h = *j.header;
  const std::string at = j.name + ": header: link broken: ";
  const std::string named = PreviousJournalName(j);
  const uint64_t sequence = h.Unsigned(H::kPreviousSequence);
  Sha256Digest link;
  const std::span<const uint8_t> stored_link = h.Raw(H::kPreviousChain);
  std::copy(stored_link.begin(), stored_link.end(), link.begin());
  if (named.empty()) {
    // A first journal is linked to nothing, so its sequence number and chain value must both be
    // zero, as Journal::Create() writes them.
    if (sequence != 0 || link != Sha256Digest{}) {
      return Fault(JournalFault::kLink, 0,
                   at + "it names no journal before it, yet carries a chain value of one");
    }
    return {};
  }
  if (before == nullptr) {
    return Fault(JournalFault::kLink, 0,
                 at + "the journal before it, " + named + ", is missing (removed?)");
  }
  if (!before->header) {
    return Fault(JournalFault::kLink, 0, at + named + ", the journal before it, has no header");
  }
  const uint64_t last = before->records.size();
  // A link to record 40 of a journal that now ends at 38 names records 39 to 40 as cut. This comes
  // before the chain test, which would find no record 40 and call the journal changed instead.
  if (sequence > last) {
    return Fault(JournalFault::kLink, 0,
                 at + "it follows record " + std::to_string(sequence) + " of " + named +
                     ", which ends at record " + std::to_string(last) + ": " +
                     Range(last + 1, sequence) + " were cut from its end");
  }
  const std::optional<Sha256Digest> chain = ChainAt(*before, static_cast<uint32_t>(sequence));
  if (!chain || *chain != link) {
    return Fault(
        JournalFault::kLink, 0,
        at + "it follows " +
            (sequence == 0 ? std::string("the header") : RecordName(static_cast<long>(sequence))) +
            " of " + named + ", which no longer holds the chain value it was linked to (" + named +
            " was changed)");
  }
  // The linked record is intact, but others follow it: a link to 40 in a journal of 42 names
  // records 41 to 42. Journal::Create() links to the last record, so nothing may come after it.
  if (sequence < last) {
    return Fault(JournalFault::kLink, 0,
                 at + "it follows record " + std::to_string(sequence) + " of " + named + ", but " +
                     named + " holds " + Range(sequence + 1, last) + " after it");
  }
  return {};
}

}  // namespace velp
