/*
 * Turns the journals of a run of tapes into readable text. For each tape ListJournals finds the
 * journal, reads it, writes a heading and one JournalLine per record, and then checks the whole.
 * As the check comes after the records, a journal that fails it is still listed, with the reason
 * below it and again among the faults. Which values a line shows, and under what names, is decided
 * by the row of the record's kind, not by the record itself. Text fields pass from CP437 to UTF-8
 * on their way out.
 */
#include "report/journal_listing.h"

#include "report/cents.h"
#include "report/tape_journal.h"
#include "shared/base/cp437.h"
#include "shared/base/text.h"
#include "shared/records/journal_check.h"

namespace velp::report {
namespace {

using R = JournalRecord;
using H = JournalHeader;

// "12-23-2026 20:01:15" from the journal's "20261223200115"; the text as it is otherwise.
std::string Moment(const std::string& text) {
  // A time that does not parse is shown as it stands, so a damaged field stays visible in the
  // listing and does not stop it.
  const std::optional<LocalTime> t = ParseJournalTime(text);
  if (!t) return Cp437ToUtf8(text);
  return DateText(*t) + " " + TimeText(*t);
}

// Fills up with blanks on the right but never cuts: a longer text stays whole and pushes the rest
// of the line along.
std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Fills up with blanks on the left: "7" in a width of 2 becomes " 7", while "123" stays as it is.
std::string RightAligned(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string Whole(int64_t n) { return std::to_string(n); }

// What kDetail of an operator change says: "add", "change name,password".
std::string OperatorDetail(uint64_t detail) {
  // The low byte is the action and indexes this table. Place 0 is a filler: 0, like 4 and above,
  // is written as its number, such as "action 0" or "action 9", and the table is not read past its
  // end.
  static constexpr const char* kActions[] = {"", "add", "change", "delete"};
  const uint64_t action = detail & 0xff;
  std::string text =
      action < 4 && action > 0 ? kActions[action] : "action " + Whole(static_cast<int64_t>(action));
  std::string changed;
  if (detail & kChangedName) changed += ",name";
  if (detail & kChangedPassword) changed += ",password";
  if (detail & kChangedLevel) changed += ",level";
  // Each part was added with a comma before it, so the first one is dropped: ",name,password"
  // becomes "name,password".
  if (!changed.empty()) text += " " + changed.substr(1);
  return text;
}

std::string Trimmed(const std::string& field) { return Cp437ToUtf8(Trim(field)); }

// Without a header the journal can say nothing of itself, so the heading falls back on the tape's
// file name. With one, the name, time and station are the journal's own words, and an empty name
// of the journal before marks the start of a chain.
std::string Heading(const JournalContents& j, const std::string& tape) {
  if (!j.header) return j.name + ": the journal of " + tape;
  const H& h = *j.header;
  const std::string previous = PreviousJournalName(j);
  return j.name + ": the journal of " + Trimmed(h.Text(H::kTapeName)) + ", begun " +
         Moment(h.Text(H::kCreated)) + " at " + Trimmed(h.Text(H::kStation)) + ", " +
         (previous.empty()
              ? std::string("the first of its chain")
              : "after " + previous + " (its record " +
                    Whole(static_cast<int64_t>(h.Unsigned(H::kPreviousSequence))) + ")");
}

}  // namespace

// Builds the fixed columns first, which any record has, then the values its kind names. The kind's
// row may be missing, for a number this program does not know.
std::string JournalLine(const R& r) {
  const uint16_t number = static_cast<uint16_t>(r.Unsigned(R::kKind));
  const JournalKindRow* kind = FindJournalKind(number);
  std::string line = RightAligned(Whole(static_cast<int64_t>(r.Unsigned(R::kSequence))), 6) + " " +
                     Moment(r.Text(R::kTime)) + " " + Padded(Trimmed(r.Text(R::kStation)), 8) +
                     " op " +
                     RightAligned(Whole(static_cast<int64_t>(r.Unsigned(R::kOperator))), 2) + " " +
                     Padded(kind ? std::string(kind->name) : "kind " + Whole(number), 15);
  const int64_t check = r.Signed(R::kCheck);
  const int64_t table = r.Signed(R::kTable);
  // The blanks are as wide as what they replace, so later columns stay in line: " check " is 7 and
  // the number 5, making 12; " table " is 7 and the number 2, making 9.
  line += check != 0 ? " check " + RightAligned(Whole(check), 5) : std::string(12, ' ');
  line += table != 0 ? " table " + RightAligned(Whole(table), 2) : std::string(9, ' ');
  // An empty label in the kind's row means the kind does not hold that value, so the calls below
  // can offer the values one after another without asking.
  auto add = [&](std::string_view label, const std::string& value) {
    if (!label.empty()) line += " " + std::string(label) + " " + value;
  };
  // An unknown kind ends with its number: no row says which of its fields mean anything.
  if (kind == nullptr) return line;
  if (kind->kind == JournalKind::kDrawerKick) {
    // A reason without a name is shown as its number, so the line still tells what was recorded.
    const std::string_view reason = DrawerReasonName(static_cast<uint16_t>(r.Unsigned(R::kDetail)));
    add("reason",
        reason.empty() ? Whole(static_cast<int64_t>(r.Unsigned(R::kDetail))) : std::string(reason));
  }
  if (kind->kind == JournalKind::kOperatorChange) {
    add("operator", Whole(static_cast<int64_t>(r.Unsigned(R::kSubject))) + " " +
                        OperatorDetail(r.Unsigned(R::kDetail)));
  }
  add(kind->amount, CentsText(r.Signed(R::kAmount)));
  add(kind->tendered, CentsText(r.Signed(R::kTendered)));
  add(kind->tip, CentsText(r.Signed(R::kTip)));
  add(kind->change, CentsText(r.Signed(R::kChange)));
  add(kind->quantity, Whole(r.Signed(R::kQuantity)));
  add(kind->new_quantity, Whole(r.Signed(R::kNewQuantity)));
  const std::string text = Trimmed(r.Text(R::kText));
  // Text that is present is shown even when the kind has no name for it, under plain "text", so
  // nothing written in that field goes unseen.
  if (!text.empty()) add(kind->text.empty() ? "text" : kind->text, text);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

JournalListing ListJournals(const std::vector<TapeSource>& tapes) {
  JournalListing listing;
  TapeJournals journals;
  for (const TapeSource& tape : tapes) {
    const std::optional<std::string> path = journals.FileOf(tape);
    // A tape without a journal gets its line of text but is no fault here; VerifyJournals is where
    // that may count as one.
    if (!path) {
      listing.text += tape.file_name + ": no journal\n";
      continue;
    }
    const JournalContents j = ReadJournal(*path);
    listing.text += Heading(j, tape.file_name) + "\n";
    for (const R& r : j.records) listing.text += JournalLine(r) + "\n";
    const JournalCheck check = CheckJournal(j);
    if (!check.ok()) {
      // The message goes into the text for the reader and into faults for the caller, who can tell
      // failure without searching the text.
      listing.text += "NOT AS WRITTEN: " + check.message + "\n";
      listing.faults.push_back(check.message);
    }
  }
  return listing;
}

}  // namespace velp::report
