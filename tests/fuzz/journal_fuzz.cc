// The journal's reader and its checks on any bytes: the input as one journal, and cut in two
// as a journal and the one before it. Nothing may throw; a journal that holds has every chain
// value follow from its bytes, its sequence numbers 1, 2, ... and every step whole; a journal
// that holds keeps every record standing on its own, and the records kept where it does not
// are numbered once, in order, each chained to the one numbered before it; each record prints
// as a line; a redo record's step read back gives its bytes again; the report's figures of its
// records, held or not, count each check in one tender at most and no money of an exception
// below zero.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "report/figures.h"
#include "report/journal_figures.h"
#include "report/journal_listing.h"
#include "shared/records/journal.h"
#include "shared/records/journal_check.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using namespace velp;
using R = JournalRecord;

// The records kept one by one: in rising sequence numbers, each chained to the record kept
// before it when that is the one numbered before it; all of them when the chain holds.
void CheckChained(const JournalContents& j) {
  const std::vector<const R*> kept = ChainedRecords(j);
  for (size_t i = 0; i < kept.size(); ++i) {
    const uint64_t s = kept[i]->Unsigned(R::kSequence);
    if (i > 0 && s <= kept[i - 1]->Unsigned(R::kSequence)) fuzz::Broken("kept out of order");
    if (i > 0 && s == kept[i - 1]->Unsigned(R::kSequence) + 1 &&
        ChainValue(StoredChain(kept[i - 1]->bytes), kept[i]->bytes) !=
            StoredChain(kept[i]->bytes)) {
      fuzz::Broken("a record kept that does not follow from the one before it");
    }
  }
  if (CheckChain(j).ok() && kept.size() != j.records.size()) {
    fuzz::Broken("a chain that holds, yet not every record is kept");
  }
}

void CheckHeld(const JournalContents& j) {
  const JournalCheck c = CheckJournal(j);
  for (const R& r : j.records) (void)report::JournalLine(r);
  CheckChained(j);
  if (c.ok() && !CheckChain(j).ok()) fuzz::Broken("a journal holds whose chain does not");
  if (!c.ok()) {
    if (c.message.empty()) fuzz::Broken("a journal that does not hold without a message");
    return;
  }
  if (!j.header || j.torn_bytes != 0) fuzz::Broken("a journal without its header or torn holds");
  Sha256Digest previous = StoredChain(j.header->bytes);
  for (size_t i = 0; i < j.records.size(); ++i) {
    const R& r = j.records[i];
    if (r.Unsigned(R::kSequence) != i + 1) fuzz::Broken("a journal out of sequence holds");
    if (ChainValue(previous, r.bytes) != StoredChain(r.bytes)) {
      fuzz::Broken("a journal with a broken chain holds");
    }
    if (!r.Kind()) fuzz::Broken("a journal with a kind of no version holds");
    previous = StoredChain(r.bytes);
  }
}

// The records as the report counts them, beside a tape of checks 1 to 3.
void CheckFigures(const JournalContents& j) {
  report::Figures f;
  f.tapes.push_back({});
  const report::TapeChecks checks = {{1, {371, 1, 1}}, {2, {742, 2, 2}}, {3, {-200, 1, 1}}};
  report::AddJournal(j.records, checks, "a122326.TAP", f);
  long tendered = 0;
  for (const auto& [name, t] : f.tenders) tendered += t.count;
  if (tendered > static_cast<long>(j.records.size())) fuzz::Broken("more tenders than records");
  if (f.cash.count > tendered) fuzz::Broken("more cash checks than checks");
  for (const report::CentsTally& t : f.exceptions) {
    if (t.cents < 0 || t.count < 0) fuzz::Broken("an exception's money below zero");
  }
  for (const auto& [key, t] : f.operator_exceptions) {
    if (t.cents < 0) fuzz::Broken("an operator's exception money below zero");
  }
  (void)f.Drawer();
  (void)f.DrawerCash();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const JournalContents whole = ParseJournal(bytes, "a122326.JNL");
  CheckHeld(whole);
  CheckFigures(whole);
  (void)CheckLink(whole, nullptr);
  // Cut at a record's edge: the first part as the journal before the second.
  const size_t cut = (size / 2) - (size / 2) % kJournalRecordSize;
  const JournalContents before = ParseJournal(bytes.first(cut), "a122226.JNL");
  const JournalContents after = ParseJournal(bytes.subspan(cut), "a122326.JNL");
  CheckHeld(before);
  CheckHeld(after);
  (void)CheckLink(after, &before);
  for (uint32_t s = 0; s < 4; ++s) (void)ChainAt(whole, s);
  if (const std::optional<JournalStep> step = JournalStep::FromBytes(bytes)) {
    const std::vector<uint8_t> again = step->Bytes();
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) {
      fuzz::Broken("a step read back does not give its bytes");
    }
  }
  return 0;
}
