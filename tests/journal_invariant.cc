/*
 * Compares the files a run leaves on a site and returns a sentence for each disagreement found. A
 * first pass over the journals in tapes/ checks them and gathers drawer kicks, voided texts and
 * changed quantities. A second pass matches the checks on a tape with the tender records of that
 * tape's own journal, and needs the changes gathered by the first. The drawer spool and the
 * expected voids are compared last. A fault is noted and the work goes on, so one call can report
 * several.
 */
#include "tests/journal_invariant.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <optional>

#include "shared/base/text.h"
#include "shared/records/checkline_record.h"
#include "shared/records/journal.h"
#include "shared/records/journal_check.h"
#include "shared/records/status_record.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

namespace fs = std::filesystem;
using R = CheckLineRecord;
using J = JournalRecord;

// The journals of the site's tapes, by file name.
std::map<std::string, JournalContents> Journals(const TestSite& site) {
  std::map<std::string, JournalContents> journals;
  for (const auto& e : fs::directory_iterator(site.Path("tapes"))) {
    // Only the last suffix counts, so torn bytes kept as a122326.JNL.torn are not read as a
    // journal.
    if (e.path().extension() == ".JNL") {
      journals.emplace(e.path().filename().string(), ReadJournal(e.path().string()));
    }
  }
  return journals;
}

// Also true of a journal with a header and no records; either state is accepted where the tape
// itself does not exist.
bool OnlyAnOpening(const JournalContents& j) {
  for (const J& r : j.records) {
    if (r.Kind() != JournalKind::kTapeOpened) return false;
  }
  return true;
}

std::string TextOf(const J& r) { return Trim(r.Text(J::kText)); }

}  // namespace

std::vector<JournalRecord> JournalRecordsOf(const TestSite& site, JournalKind kind) {
  std::vector<JournalRecord> out;
  for (const auto& [name, j] : Journals(site)) {
    for (const J& r : j.records) {
      if (r.Kind() == kind) out.push_back(r);
    }
  }
  return out;
}

void MakeTapeJournal(const TestSite& site, const std::string& tape_name) {
  // A named local, because the span passed to Create points at it and it must outlive that call.
  const JournalEntry opened =
      JournalEntry(JournalKind::kTapeOpened).Operator(3).Amount(0).Text(tape_name);
  Journal::Create(site.Path("tapes/" + tape_name), "", site.setup().station_name,
                  {.year = 2026, .month = 12, .day = 23, .hour = 17},
                  std::span<const JournalEntry>(&opened, 1));
}

std::vector<std::string> JournalViolations(const TestSite& site, const JournalExpectations& e) {
  std::vector<std::string> bad;
  StatusRecord status;
  const std::string stat = site.ReadFile("stat.dat");
  // Copies at most one record: a short stat.dat leaves the rest of `status` as constructed, and
  // bytes past the record are ignored.
  std::copy_n(stat.begin(), std::min(stat.size(), StatusRecord::kSize), status.bytes.begin());
  const std::string current = Trim(status.Text(StatusRecord::kTapeName));

  const std::map<std::string, JournalContents> journals = Journals(site);
  long kicks = 0;
  std::set<std::string> voided, changes;
  for (const auto& [name, j] : journals) {
    if (j.total_bytes % static_cast<long>(kJournalRecordSize) != 0) {
      bad.push_back(name + " is not whole journal records");
    }
    if (const JournalCheck check = CheckJournal(j); !check.ok()) bad.push_back(check.message);
    // A journal before that is not on disk goes on as null, which CheckLink reports if the header
    // names one and accepts if it names none.
    const std::string before = PreviousJournalName(j);
    std::optional<JournalContents> linked;
    if (!before.empty() && fs::exists(site.Path("tapes/" + before))) {
      linked = ReadJournal(site.Path("tapes/" + before));
    }
    if (const JournalCheck link = CheckLink(j, linked ? &*linked : nullptr); !link.ok()) {
      bad.push_back(link.message);
    }
    const std::string tape = name.substr(0, name.size() - 4) + ".TAP";
    if (!fs::exists(site.Path("tapes/" + tape)) && !OnlyAnOpening(j)) {
      bad.push_back(name + " holds records of a tape that is not there");
    }
    for (const J& r : j.records) {
      if (r.Kind() == JournalKind::kDrawerKick) ++kicks;
      // Kept as a set of texts over all the tapes, so one journaled "Pint" answers for that text
      // however often it was voided.
      if (r.Kind() == JournalKind::kVoidLine || r.Kind() == JournalKind::kCancel ||
          r.Kind() == JournalKind::kTabLineVoid) {
        voided.insert(TextOf(r));
      }
      if (r.Kind() == JournalKind::kQuantityChange) changes.insert(TextOf(r));
    }
  }

  // Each tape's checks against its own journal.
  for (const auto& entry : fs::directory_iterator(site.Path("tapes"))) {
    if (entry.path().extension() != ".TAP") continue;
    const std::string tape = entry.path().filename().string();
    const std::string jname = tape.substr(0, tape.size() - 4) + ".JNL";
    const auto found = journals.find(jname);
    if (found == journals.end()) {
      bad.push_back(tape + " has no journal");
      continue;
    }
    const bool is_current = tape == current;
    const std::vector<R> records =
        testing::RecordsOf<R>(testing::ReadFileBytes(entry.path().string()));
    // On the current tape, records past the count in stat.dat are not read: with a count of 40 and
    // 42 records in the file, the walk ends at 40.
    const long end = is_current ? std::min<long>(status.Int(StatusRecord::kRecordCount),
                                                 static_cast<long>(records.size()))
                                : static_cast<long>(records.size());
    std::map<int, long> checks;  // check number -> its first record
    // Record numbers count from 1, hence the r - 1 below. The walk skips record 1 and stops at the
    // first record still in its initial state.
    for (long r = 2; r <= end; ++r) {
      const R& line = records[static_cast<size_t>(r - 1)];
      if (line.bytes == R::Initial().bytes) break;
      const char cls = static_cast<char>(std::toupper(line.Text(R::kLineClass)[0]));
      const std::string description = Trim(line.Text(R::kDescription));
      if (cls == 'C' || cls == 'O' || description == "Cash Out Drawer" ||
          description == "Overring") {
        continue;  // a cash transaction (cancelled, its drawer failed) is no check
      }
      const int check = line.Int(R::kCheckNumber);
      // The check stat.dat names on the current tape is not held to be closed, so it needs no
      // tender record and its quantities are not examined.
      if (is_current && check == status.Int(StatusRecord::kCheckNumber)) continue;
      checks.emplace(check, r);
      if (e.changed.count(description) && line.Int(R::kQuantity) != 1 &&
          !changes.count(description)) {
        bad.push_back(tape + ": record " + std::to_string(r) +
                      " has a quantity changed without its journal record");
      }
    }
    std::map<int, int> tenders, unfinished;
    for (const J& r : found->second.records) {
      const int check = static_cast<int>(r.Signed(J::kCheck));
      if (r.Kind() == JournalKind::kCashSaleTender || r.Kind() == JournalKind::kTabPayment) {
        ++tenders[check];
        if (!checks.count(check)) {
          bad.push_back(jname + ": a tender of check " + std::to_string(check) +
                        ", which has no lines on " + tape);
        }
      }
      if (r.Kind() == JournalKind::kUnfinished) ++unfinished[check];
    }
    for (const auto& [check, first] : checks) {
      // Exactly one ending is allowed: 1 + 0 and 0 + 1 pass, while 0 + 0, 2 + 0 and 1 + 1 are
      // reported. A check absent from either map counts as 0.
      if (tenders[check] + unfinished[check] != 1) {
        bad.push_back(tape + ": check " + std::to_string(check) + " has " +
                      std::to_string(tenders[check]) + " tender records and " +
                      std::to_string(unfinished[check]) + " journaled as left unfinished");
      }
    }
  }

  // An opening is counted as 4 bytes of the spool, so 12 bytes make 3. More kick records than
  // openings is accepted; only the reverse is reported.
  const long openings = static_cast<long>(site.ReadFile(TestSite::kDrawerSpool).size() / 4);
  if (openings > kicks) {
    bad.push_back("the drawer opened " + std::to_string(openings) + " times for " +
                  std::to_string(kicks) + " drawer records in the journals");
  }
  for (const std::string& line : e.gone) {
    // The comparison is with trimmed journal text, so an expected line must come without padding.
    if (!voided.count(line)) {
      bad.push_back(line + " was shown voided or cancelled and is not journaled so");
    }
  }
  return bad;
}

}  // namespace velp::pos_test
