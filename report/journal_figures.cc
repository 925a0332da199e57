// One pass over a tape's journal in its order: tenders and exceptions as they come, the checks
// left unfinished once every tender of the tape is known.
#include "report/journal_figures.h"

#include <limits>
#include <set>
#include <vector>

#include "report/cents.h"
#include "shared/base/text.h"

namespace velp::report {
namespace {

using K = JournalKind;
using R = JournalRecord;

// An amount as money involved: without its sign, the most negative one kept at the largest.
int64_t Magnitude(int64_t cents) {
  // The lowest 64-bit value has no positive counterpart: negating it overflows, which is
  // undefined. It answers the largest value, one cent short of the true size.
  if (cents == std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::max();
  return cents < 0 ? -cents : cents;
}

// The second amount less the first, without its sign, kept within 64 bits.
int64_t Difference(int64_t from, int64_t to) {
  int64_t d = 0;
  // The builtin answers true when the true result does not fit, and then d is not used. From -5 to
  // the largest int64_t overflows and is held at the largest; from 1200 to 900 gives -300, so 300.
  if (__builtin_sub_overflow(to, from, &d)) return std::numeric_limits<int64_t>::max();
  return Magnitude(d);
}

std::string RecordName(const R& r) { return "record " + std::to_string(r.Unsigned(R::kSequence)); }

// Holds what has to be remembered between the records of one tape: which checks have had a tender,
// and which records call a check unfinished. Add takes the records in journal order, and Finish
// must follow the last of them, once. The object is good for one tape, since check numbers are
// told apart only within it.
class JournalPass {
 public:
  JournalPass(const TapeChecks& checks, const std::string& tape, Figures& f)
      : checks_(checks), tape_(tape), f_(f) {}

  // Sorts one record by its kind. Tenders and exceptions go into the figures at once; an
  // unfinished check waits for Finish, because its tender may stand later in the journal.
  void Add(const R& r) {
    const std::optional<K> kind = r.Kind();
    if (!kind) return;
    switch (*kind) {
      case K::kCashSaleTender:
      case K::kTabPayment: Tender(r, *kind); return;
      // Keeps a pointer, not a copy, so the records given to Add must stay where they are until
      // Finish has run.
      case K::kUnfinished: unfinished_.push_back(&r); return;
      case K::kDrawerKick:
        // A drawer opened for another reason is no exception. The opening itself moves no money,
        // so it counts with 0 cents.
        if (r.Unsigned(R::kDetail) == static_cast<uint16_t>(DrawerReason::kNoSale)) {
          Exception(r, ExceptionKind::kNoSale, 0);
        }
        return;
      case K::kVoid: Exception(r, ExceptionKind::kVoid, Magnitude(r.Signed(R::kAmount))); return;
      case K::kCancel:
      case K::kTabLineVoid:
        Exception(r, ExceptionKind::kCancel, Magnitude(r.Signed(R::kAmount)));
        return;
      case K::kQuantityChange:
        // The money of a quantity change is how far the line's amount moved, either way: from 1000
        // to 250 cents counts 750, and so does 250 to 1000.
        Exception(r, ExceptionKind::kQuantityChange,
                  Difference(r.Signed(R::kAmount), r.Signed(R::kNewAmount)));
        return;
      case K::kSpecialPrice:
        // A special price is counted at the new amount, not at the amount replaced or the gap
        // between the two.
        Exception(r, ExceptionKind::kSpecial, Magnitude(r.Signed(R::kNewAmount)));
        return;
      case K::kCoupon:
        Exception(r, ExceptionKind::kCoupon, Magnitude(r.Signed(R::kAmount)));
        return;
      case K::kPriceLevel: Exception(r, ExceptionKind::kPriceLevel, 0); return;
      case K::kOverring:
        Exception(r, ExceptionKind::kOverring, Magnitude(r.Signed(R::kAmount)));
        return;
      case K::kCashOut:
        Exception(r, ExceptionKind::kCashOut, Magnitude(r.Signed(R::kAmount)));
        return;
      default: return;  // sign-ons, drawer kicks of a sale, the lines of a void, ...
    }
  }

  // The checks left unfinished, now that every tender record of the tape is known.
  void Finish() {
    // Checks already listed. A check journaled as unfinished by two records gives one entry, so
    // its money enters the total once.
    std::set<int64_t> listed;
    for (const R* r : unfinished_) {
      const int64_t check = r->Signed(R::kCheck);
      // The tender wins wherever it stands in the journal, before or after this record. Tender has
      // already counted the check, and listing it here too would put its money in both places.
      if (tendered_.contains(check)) {
        Remark("check " + std::to_string(check) + " is journaled as left unfinished (" +
               RecordName(*r) + ") but has a tender record: counted as paid");
        continue;
      }
      if (!listed.insert(check).second) continue;
      UnfinishedCheck u{.tape = tape_, .check = static_cast<int>(check)};
      if (const CheckOnTape* on_tape = Find(check)) {
        u.lines = on_tape->lines;
        u.quantity = on_tape->quantity;
        u.cents = on_tape->cents;
      } else {
        // The amount from the journal appears only in the remark. The entry is still listed, its
        // lines, quantity and cents left at 0.
        Remark("check " + std::to_string(check) + ", journaled as left unfinished with " +
               CentsText(r->Signed(R::kAmount)) + " (" + RecordName(*r) +
               "), has no lines on the tape: nothing of it is counted");
      }
      f_.unfinished_total.Add(u.cents);
      f_.unfinished.push_back(std::move(u));
    }
  }

 private:
  const CheckOnTape* Find(int64_t check) const {
    // The map is keyed by int, so a wider number must be turned away before the cast. Otherwise
    // 4294967297 would be cut to 1 and find the tape's check 1.
    if (check < std::numeric_limits<int>::min() || check > std::numeric_limits<int>::max()) {
      return nullptr;
    }
    const auto it = checks_.find(static_cast<int>(check));
    return it == checks_.end() ? nullptr : &it->second;
  }

  int Operator(const R& r) const { return static_cast<int>(r.Unsigned(R::kOperator)); }

  void Remark(const std::string& text) { f_.remarks.push_back(tape_ + ": " + text); }

  // Counts one payment. The check's total on the tape comes before the amount in the record, so
  // that tenders add up with the tape's checks; the record's amount serves when the tape has no
  // lines of the check.
  void Tender(const R& r, K kind) {
    const int64_t check = r.Signed(R::kCheck);
    // insert reports false for a check already seen. A repeated tender leaves here, before tender,
    // cash or tip is touched.
    if (!tendered_.insert(check).second) {
      Remark("check " + std::to_string(check) + " has a second tender record (" + RecordName(r) +
             "): counted once");
      return;
    }
    int64_t cents = 0;
    if (const CheckOnTape* on_tape = Find(check)) {
      cents = on_tape->cents;
    } else {
      cents = r.Signed(R::kAmount);
      Remark("check " + std::to_string(check) + " has a tender record (" + RecordName(r) +
             ") but no lines on the tape: its amount due, " + CentsText(cents) + ", is counted");
    }
    const std::string name = Trim(r.Text(R::kText));
    f_.tenders[name].Add(cents);
    // A cash sale is cash whatever its text says, and a tab payment is cash when its name is
    // "cash" in any case. The tenders map keeps the name as written, so "Cash" and "CASH" stay
    // separate rows there while both reach this sum.
    if (kind == K::kCashSaleTender || ToUpper(name) == "CASH") f_.cash.Add(cents);
    const int64_t tip = kind == K::kTabPayment ? r.Signed(R::kTip) : 0;
    // Indexing the map creates an entry, so a zero tip must not reach it: an operator without tips
    // would otherwise get a row.
    if (tip != 0) {
      f_.tips.Add(tip);
      f_.tips_by_operator[Operator(r)].Add(tip);
    }
  }

  // Adds the event twice, to the total of its kind and to that of its operator and kind, so the
  // two breakdowns agree. The kind's number is the index into exceptions, which therefore needs a
  // place for each kind passed here.
  void Exception(const R& r, ExceptionKind kind, int64_t cents) {
    f_.exceptions[static_cast<size_t>(kind)].Add(cents);
    f_.operator_exceptions[{Operator(r), kind}].Add(cents);
  }

  // References to what the caller of AddJournal owns; they hold for that one call.
  const TapeChecks& checks_;
  const std::string& tape_;
  Figures& f_;
  std::set<int64_t> tendered_;
  std::vector<const R*> unfinished_;
};

}  // namespace

void AddJournal(std::span<const JournalRecord> records, const TapeChecks& checks,
                const std::string& tape, Figures& f) {
  JournalPass pass(checks, tape, f);
  // Iterating by reference matters: Add keeps the address of unfinished records, and a copy made
  // for the loop would be gone by Finish.
  for (const R& r : records) pass.Add(r);
  pass.Finish();
}

}  // namespace velp::report
