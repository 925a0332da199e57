/*
 * Brings the database's copy of a station's journals up to the files. Run asks once how far the
 * database holds each journal, Push decides from that answer whether a file must be read and
 * loaded, and Load writes the missing records in a transaction of its own. Load asks again once it
 * holds the journal's row, as the first answer may be out of date by then. If the digest of the
 * held records does not match the file, Compare goes through them one by one. A refused journal
 * leaves the others to go on; a database error is not caught here and ends the run.
 */
#include "sync/journal_push.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "shared/base/errors.h"
#include "sync/journal_rows.h"

namespace velp::sync {
namespace {

using R = JournalRecord;

// The most records of one journal a refusal lists one by one.
constexpr size_t kListedRecords = 10;

// How far the database holds a journal, as the push first asks it.
struct Loaded {
  int64_t records = 0;  // the highest sequence number loaded
  bool complete = false;
  int64_t size = -1;
  int64_t time = -1;
  std::string digest;
  std::string header;  // its 256 bytes
  // Kept so that a fault that appears, changes or goes away counts as news for the next push.
  std::optional<std::string> fault;
};

uint64_t SequenceOf(const R& r) { return r.Unsigned(R::kSequence); }

// The final records numbered up to `last`: a prefix, as they are in sequence order.
std::span<const R> UpTo(const std::vector<R>& records, int64_t last) {
  // Records 1 to 5 with `last` 3 give the first three; a `last` past the end gives all. The span
  // points into `records`, which must outlive it.
  const auto end = std::find_if(records.begin(), records.end(), [&](const R& r) {
    return SequenceOf(r) > static_cast<uint64_t>(last);
  });
  return {records.data(), static_cast<size_t>(end - records.begin())};
}

std::string HeaderBytes(const JournalHeader& h) {
  return std::string(reinterpret_cast<const char*>(h.bytes.data()), h.bytes.size());
}

std::string Plural(size_t n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

class JournalPusher {
 public:
  JournalPusher(db::Database& db, const JournalStation& station, PushReport& report)
      : db_(db), station_(station), report_(report) {}

  void Run(const std::vector<LocalJournal>& journals) {
    const std::map<std::string, Loaded> loaded = LoadedJournals();
    for (const LocalJournal& journal : journals) {
      const auto it = loaded.find(journal.name);
      Push(journal, it == loaded.end() ? nullptr : &it->second);
    }
  }

 private:
  // "site NEW BAR, station BAR 1, journal a122326.JNL".
  std::string Where(const LocalJournal& journal) const {
    return station_.where + ", journal " + journal.name;
  }

  std::map<std::string, Loaded> LoadedJournals() {
    std::map<std::string, Loaded> out;
    for (const db::Row& row :
         db_.Run("SELECT name, records, complete, file_size, file_time, digest, header, fault "
                 "FROM journals WHERE station_id = $1",
                 {station_.id})) {
      // The column numbers follow the order of the SELECT above; change both together.
      out[row.Text(0)] = {
          .records = row.Int(1),
          .complete = row.Int(2) != 0,
          .size = row.Int(3),
          .time = row.Int(4),
          .digest = row.Text(5),
          .header = row.Raw(6),
          .fault = row.IsNull(7) ? std::nullopt : std::optional<std::string>(row.Text(7))};
    }
    return out;
  }

  void Push(const LocalJournal& journal, const Loaded* loaded) {
    // Same size and time as when last loaded. Only a complete journal is skipped on this without
    // being read; an incomplete one is read at each push.
    const bool unchanged = loaded && loaded->size == journal.size && loaded->time == journal.time;
    if (loaded && loaded->complete && unchanged) return;  // loaded whole, and the file as then
    FinalJournal final;
    try {
      final = ReadFinalJournal(journal, station_.current);
    } catch (const Error& e) {
      report_.refusals.push_back(e.what());
      return;
    }
    if (final.busy) {
      // A note and not a refusal, so a busy journal does not change the exit status.
      report_.notes.push_back(journal.shown +
                              ": the station kept appending while it was read; the next push "
                              "takes it");
      return;
    }
    if (final.waits) return;
    // Counted ahead of the checks below, so a torn record is told even when there is nothing new
    // to load.
    if (final.torn_bytes != 0) ++report_.torn;
    std::optional<std::string> fault;
    if (!final.fault.ok()) {
      fault = final.fault.message;
      // Whole records that are not final. With 10 whole and 7 final the line ends "3 records of
      // its 10 are left without a chain and not loaded".
      const size_t left = static_cast<size_t>(final.whole) - final.records.size();
      std::string line = station_.where + ", journal " + final.fault.message;
      if (final.fault.place == 0) {
        line += "; nothing of it is loaded";
      } else if (left > 0) {
        line += "; " + Plural(left, "record", "records") + " of its " +
                std::to_string(final.whole) + (left == 1 ? " is" : " are") +
                " left without a chain and not loaded";
      }
      // Reported before the test for news, so a fault already stored is told again whenever the
      // file is read.
      report_.refusals.push_back(line);
    }
    // A journal the database already knows goes on even with no final records, so that records it
    // holds and the file lacks are noticed.
    if (!final.header || (!loaded && final.records.empty())) return;  // nothing to load
    const bool complete = final.complete();
    if (loaded) {
      const bool same = loaded->header == HeaderBytes(*final.header) &&
                        JournalDigest(UpTo(final.records, loaded->records)) == loaded->digest;
      // With 40 records loaded and 40 final in the file, the prefix is the whole and nothing is
      // new; with 42 it is 40 of 42 and the journal is loaded. A complete journal whose size or
      // time changed is loaded again even if its records are the same, so that the stored size and
      // time catch up and the next push can skip it unread.
      const bool nothing_new =
          same && UpTo(final.records, loaded->records).size() == final.records.size() &&
          complete == loaded->complete && (!complete || unchanged) && fault == loaded->fault;
      if (nothing_new) return;
    }
    Load(journal, final, complete, fault);
  }

  // The journal in one transaction: the final records the database does not hold.
  void Load(const LocalJournal& journal, const FinalJournal& final, bool complete,
            const std::optional<std::string>& fault) {
    db::Transaction t(db_);
    // The order must match the placeholders: station and name are $1 and $2, the header's values
    // $3 to $8, then the empty digest $9 and the time $10.
    std::vector<db::Value> insert = {station_.id, journal.name};
    for (db::Value& v : JournalHeaderValues(*final.header)) insert.push_back(std::move(v));
    insert.push_back(JournalDigest({}));
    insert.push_back(station_.now);
    // A new journal starts as a row of 0 records with the digest of none, so it takes the same
    // path below as one partly loaded. A row already there is left as it is.
    db_.Run(
        "INSERT INTO journals (station_id, name, tape_name, created, previous_journal, "
        "previous_sequence, previous_chain, header, records, digest, complete, file_size, "
        "file_time, loaded_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, 0, $9, 0, -1, -1, $10) "
        "ON CONFLICT (station_id, name) DO NOTHING",
        insert);
    // Holds the journal's row to the end of the transaction, so a second push of the same
    // journal waits for this one and then sees how far it got.
    db_.Run("UPDATE journals SET records = records WHERE station_id = $1 AND name = $2",
            {station_.id, journal.name});
    const db::Row row = db_.Run(
                               "SELECT id, records, digest, header FROM journals "
                               "WHERE station_id = $1 AND name = $2",
                               {station_.id, journal.name})
                            .at(0);
    const int64_t id = row.Int(0);
    // Read after the UPDATE above, so it includes what another push committed in the meantime.
    const int64_t have = row.Int(1);
    if (row.Raw(3) != HeaderBytes(*final.header)) {
      RefuseHeader(journal, *final.header, row.Raw(3));
      return;  // rolled back
    }
    std::vector<const R*> send;
    // A match means the held records are the start of the file's: with 40 held and 42 final, 41
    // and 42 are sent. Otherwise Compare decides, and it may still fill a gap among the held
    // numbers.
    if (JournalDigest(UpTo(final.records, have)) == row.Text(2)) {
      for (const R& r : final.records) {
        if (SequenceOf(r) > static_cast<uint64_t>(have)) send.push_back(&r);
      }
    } else if (!Compare(journal, final, id, &send)) {
      return;  // rolled back
    }
    std::vector<std::vector<db::Value>> rows;
    rows.reserve(send.size());
    for (const R* r : send) rows.push_back(JournalRecordRow(id, *r));
    db_.Copy("journal_records", JournalRecordColumns(), rows);
    // Never lower than what the database had, and unchanged when the file has no final records.
    const int64_t last =
        final.records.empty()
            ? have
            : std::max(have, static_cast<int64_t>(SequenceOf(final.records.back())));
    // The count and the digest over that many records are written together, as the next push
    // checks one by the other. This runs even with nothing to send, to store completeness, size,
    // time and fault.
    db_.Run(
        "UPDATE journals SET records = $2, digest = $3, complete = $4, file_size = $5, "
        "file_time = $6, fault = $7, loaded_at = $8 WHERE id = $1",
        {id, last, JournalDigest(UpTo(final.records, last)), int64_t{complete ? 1 : 0},
         journal.size, journal.time, fault ? db::Value(*fault) : db::Value(), station_.now});
    t.Commit();
    // Counted only once committed; a journal where only the row changed is not counted as sent.
    if (!rows.empty()) {
      ++report_.journals;
      report_.journal_records += static_cast<int64_t>(rows.size());
    }
  }

  // The records the database holds, each against the file's record of its number. True when
  // every one is among the file's final records, with `send` the final records it lacks;
  // otherwise reports each that differs and returns false.
  bool Compare(const LocalJournal& journal, const FinalJournal& final, int64_t id,
               std::vector<const R*>* send) {
    std::map<uint64_t, const R*> finals;  // the file's final record of each number
    for (const R& r : final.records) finals.emplace(SequenceOf(r), &r);
    // Serves only to describe a difference; whether a record matches is decided by `finals` alone.
    // emplace keeps an entry already there, so a final record is not replaced by an unchained one.
    std::map<uint64_t, const R*> here = finals;  // and else its first other record of it
    for (const R& r : final.unchained) here.emplace(SequenceOf(r), &r);
    std::set<uint64_t> held;  // the numbers the database holds
    size_t differing = 0;
    for (const db::Row& row : db_.Run(
             "SELECT sequence, raw FROM journal_records WHERE journal_id = $1 ORDER BY sequence",
             {id})) {
      const auto n = static_cast<uint64_t>(row.Int(0));
      held.insert(n);
      R there;
      const std::string& raw = row.Raw(1);
      // Copies no more than a record's size, whatever the stored length; the length is tested
      // separately below, so a longer or shorter row never passes as equal.
      std::copy_n(raw.begin(), std::min(raw.size(), kJournalRecordSize), there.bytes.begin());
      const auto final_record = finals.find(n);
      if (final_record != finals.end() && *final_record->second == there &&
          raw.size() == kJournalRecordSize) {
        continue;
      }
      const auto it = here.find(n);
      // Beyond the tenth, differences are counted but not listed: 12 give ten lines and a closing
      // line that says 12.
      if (++differing > kListedRecords) continue;
      std::string line =
          Where(journal) + ", record " + std::to_string(n) + " differs from the database's:";
      if (it == here.end()) {
        line += " the file does not hold it";
      } else {
        const std::vector<std::string> fields = JournalDifferences(*it->second, there);
        for (size_t i = 0; i < fields.size(); ++i) line += (i ? "; " : " ") + fields[i];
        // With no field to name, the difference is the stored length or that the file's record is
        // not among the final ones.
        if (fields.empty() && raw.size() != kJournalRecordSize) {
          line += " the database holds " + std::to_string(raw.size()) + " bytes";
        } else if (fields.empty()) {
          line += " the file's is left without a chain";
        }
      }
      report_.refusals.push_back(line);
    }
    // One differing record refuses the whole journal, so nothing is sent on top of records that do
    // not agree.
    if (differing > 0) {
      std::string end = Where(journal) + ": not loaded; " + Plural(differing, "record", "records") +
                        " of the database " + (differing == 1 ? "differs" : "differ") +
                        " from the file's final ones";
      if (differing > kListedRecords) {
        end += " (the first " + std::to_string(kListedRecords) + " listed)";
      }
      report_.refusals.push_back(end);
      return false;
    }
    // With 1, 2 and 4 held and 1 to 5 final, this sends 3 and 5, in the file's order.
    for (const R& r : final.records) {
      if (!held.count(SequenceOf(r))) send->push_back(&r);
    }
    return true;
  }

  void RefuseHeader(const LocalJournal& journal, const JournalHeader& here,
                    const std::string& raw) {
    JournalHeader there;
    std::copy_n(raw.begin(), std::min(raw.size(), kJournalRecordSize), there.bytes.begin());
    std::string line = Where(journal) + ": not loaded; its header differs from the database's:";
    const std::vector<std::string> fields = JournalHeaderDifferences(here, there);
    for (size_t i = 0; i < fields.size(); ++i) line += (i ? "; " : " ") + fields[i];
    // Headers that differ in bytes but in no named field are told apart by the stored length.
    if (fields.empty()) line += " the database holds " + std::to_string(raw.size()) + " bytes";
    report_.refusals.push_back(line);
  }

  // References to the caller's objects, which must outlive the pusher; PushJournals uses it within
  // a single call.
  db::Database& db_;
  const JournalStation& station_;
  PushReport& report_;
};

}  // namespace

void PushJournals(db::Database& db, const JournalStation& station,
                  const std::vector<LocalJournal>& journals, PushReport& report) {
  JournalPusher(db, station, report).Run(journals);
}

}  // namespace velp::sync
