/*
 * Sends one station's tapes, journals and open tabs to the database and gathers the outcome in a
 * PushReport. The station is registered first, since its row id is needed by all that follows.
 * Each tape is then weighed against what the database holds, and loaded in a transaction of its
 * own if there is something new or something that differs. Journals follow, and the open tabs come
 * last. A tape that is refused adds a message and does not stop the others; a tape's counts are
 * added only after its commit.
 */
#include "sync/push.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "shared/base/errors.h"
#include "sync/journal_push.h"
#include "sync/station_setup.h"
#include "sync/tape_rows.h"

namespace velp::sync {
namespace {

// The most records of one tape a refusal lists one by one.
constexpr size_t kListedRecords = 10;

// How far the database holds a tape, as the push first asks it.
struct Loaded {
  int64_t records = 0;
  bool complete = false;
  // No file has a size of -1, so a row whose load never finished cannot pass for an unchanged
  // file. LoadTape inserts new rows with the same -1.
  int64_t size = -1;
  int64_t time = -1;
  // Covers the first `records` records of the tape, as Digest computes it.
  std::string digest;
};

// Carries out one push. It is built for a single Run and keeps references to its arguments, so
// these must outlive it.
class Pusher {
 public:
  Pusher(db::Database& db, const PushSource& source, const std::string& now, PushReport& report)
      : db_(db), source_(source), now_(now), report_(report) {}

  void Run() {
    // A refused station sends nothing at all, its open tabs included.
    if (!Register()) return;
    // Read once, without a lock, only to decide which tapes need work; LoadTape asks again under
    // the lock before it writes.
    std::map<std::string, Loaded> loaded = LoadedTapes();
    // Without stat.dat's tape name no one can tell which tape still changes, so tapes and journals
    // are both left out. The open tabs do not depend on it and are still sent.
    if (!source_.status_problem.empty()) {
      if (!source_.tapes.empty()) {
        report_.refusals.push_back(source_.status_problem +
                                   "; no tape is sent, since the "
                                   "current one is not known");
      }
    } else {
      for (const LocalTape& tape : source_.tapes) {
        auto it = loaded.find(tape.source.file_name);
        PushTape(tape, it == loaded.end() ? std::nullopt : std::optional<Loaded>(it->second));
      }
      PushJournals(db_,
                   {.id = station_id_,
                    .where = "site " + source_.site + ", station " + source_.station,
                    .now = now_,
                    .current = source_.current_tape},
                   source_.journals, report_);
    }
    SendTabs();
  }

 private:
  // "site NEW BAR, station BAR 1, tape a122326.TAP": where a refused record belongs.
  std::string Where(const std::string& tape) const {
    return "site " + source_.site + ", station " + source_.station + ", tape " + tape;
  }

  // The site's and the station's rows; false when another directory holds the Station Name.
  bool Register() {
    // Inserting with DO NOTHING and then selecting gives the id whether the row is new, old or
    // just made by another push.
    db_.Run("INSERT INTO sites (name) VALUES ($1) ON CONFLICT (name) DO NOTHING", {source_.site});
    site_id_ = db_.Run("SELECT id FROM sites WHERE name = $1", {source_.site}).at(0).Int(0);
    db_.Run(
        "INSERT INTO stations (site_id, name, host, directory) VALUES ($1, $2, $3, $4) "
        "ON CONFLICT (site_id, name) DO NOTHING",
        {site_id_, source_.station, source_.host, source_.directory});
    const db::Row station = db_.Run(
                                   "SELECT id, host, directory FROM stations "
                                   "WHERE site_id = $1 AND name = $2",
                                   {site_id_, source_.station})
                                .at(0);
    station_id_ = station.Int(0);
    // On a station's first push the row is the one just inserted, so host and directory match.
    // Later pushes must come from the same pair.
    if (station.Text(1) != source_.host || station.Text(2) != source_.directory) {
      report_.refusals.push_back(
          "site " + source_.site + " has a station " + source_.station + " already, pushed from " +
          station.Text(1) + ":" + station.Text(2) + "; this directory (" + source_.host + ":" +
          source_.directory + ") claims the same Station Name: nothing is sent until it has a " +
          "Station Name of its own in Setup.Var");
      return false;
    }
    return true;
  }

  std::map<std::string, Loaded> LoadedTapes() {
    std::map<std::string, Loaded> out;
    for (const db::Row& row :
         db_.Run("SELECT name, records, complete, file_size, file_time, digest FROM tapes "
                 "WHERE station_id = $1",
                 {station_id_})) {
      out[row.Text(0)] = {.records = row.Int(1),
                          .complete = row.Int(2) != 0,
                          .size = row.Int(3),
                          .time = row.Int(4),
                          .digest = row.Text(5)};
    }
    return out;
  }

  void PushTape(const LocalTape& tape, const std::optional<Loaded>& loaded) {
    // Size and time must both match. The current tape was not stored as complete, so it is read on
    // every push even when its file looks the same.
    const bool unchanged = loaded && loaded->size == tape.size && loaded->time == tape.time;
    if (loaded && loaded->complete && unchanged) return;  // loaded whole, and the file as then
    FinalRecords final;
    try {
      // The try covers only the reading of files, so a tape that cannot be read is refused by
      // itself, while an error from LoadTape is not caught here.
      final = ReadFinalRecords(tape);
    } catch (const Error& e) {
      report_.refusals.push_back(e.what());
      return;
    } catch (const SiteFileError& e) {
      report_.refusals.push_back(e.what());
      return;
    }
    if (final.busy) {
      report_.notes.push_back(tape.source.shown +
                              ": the station kept writing while it was read; the next push "
                              "takes it");
      return;
    }
    report_.held += final.held;
    // An empty tape, or one that still waits, gets no row in the database.
    if (final.records.empty()) return;
    if (loaded) {
      const auto have = static_cast<size_t>(loaded->records);
      // The size is tested first, so Digest is never asked for more records than the file gave.
      const bool same =
          final.records.size() >= have && Digest(final.records, have) == loaded->digest;
      // A tape with no new records may still need its row updated: when it has stopped being the
      // current one, or when a complete tape's file has a new time, so that the next push can skip
      // it unread. If the digests differ, LoadTape is called as well; it repeats the check under
      // the lock and makes the refusal.
      const bool nothing_new = final.records.size() == have && final.complete == loaded->complete &&
                               (!final.complete || unchanged);
      if (same && nothing_new) return;
    }
    LoadTape(tape, final);
  }

  // The tape in one transaction, from the record after those the database holds.
  void LoadTape(const LocalTape& tape, const FinalRecords& final) {
    const std::string& name = tape.source.file_name;
    db::Transaction t(db_);
    db::Value date;
    if (tape.source.date) {
      char text[16];
      std::snprintf(text, sizeof text, "%04d-%02d-%02d", tape.source.date->year,
                    tape.source.date->month, tape.source.date->day);
      date = std::string(text);
    }
    // A new row starts with 0 records and the digest of none, so a first load passes the same
    // check below as a later one. The insert is part of the transaction and vanishes if the load
    // is refused.
    db_.Run(
        "INSERT INTO tapes (station_id, name, business_date, records, digest, complete, "
        "file_size, file_time, loaded_at) VALUES ($1, $2, $3, 0, $4, 0, -1, -1, $5) "
        "ON CONFLICT (station_id, name) DO NOTHING",
        {station_id_, name, date, Digest({}, 0), now_});
    // Holds the tape's row to the end of the transaction, so a second push of the same tape
    // waits for this one and then sees how far it got.
    db_.Run("UPDATE tapes SET records = records WHERE station_id = $1 AND name = $2",
            {station_id_, name});
    // Read only after the update has taken the lock: another push may have added records since
    // LoadedTapes ran.
    const db::Row row = db_.Run(
                               "SELECT id, records, digest FROM tapes "
                               "WHERE station_id = $1 AND name = $2",
                               {station_id_, name})
                            .at(0);
    const int64_t id = row.Int(0);
    const auto have = static_cast<size_t>(row.Int(1));
    if (final.records.size() < have || Digest(final.records, have) != row.Text(2)) {
      Refuse(tape, final, id, have);
      return;  // rolled back
    }
    std::vector<std::vector<db::Value>> rows;
    rows.reserve(final.records.size() - have);
    // Index i holds record i + 1. With 40 records held and 43 final, indexes 40 to 42 are sent as
    // records 41 to 43.
    for (size_t i = have; i < final.records.size(); ++i) {
      rows.push_back(TapeRecordRow(id, static_cast<long>(i + 1), final.records[i]));
    }
    db_.Copy("tape_records", TapeRecordColumns(), rows);
    // Size and time are those noted when the folder was listed, before the tape was read. If the
    // file changed after that, they will not match at the next push and it is read again.
    db_.Run(
        "UPDATE tapes SET records = $2, digest = $3, complete = $4, file_size = $5, "
        "file_time = $6, loaded_at = $7 WHERE id = $1",
        {id, static_cast<int64_t>(final.records.size()),
         Digest(final.records, final.records.size()), int64_t{final.complete ? 1 : 0}, tape.size,
         tape.time, now_});
    t.Commit();
    // Counted after the commit, and only if records were sent; an update of the row alone does not
    // count as a tape.
    if (!rows.empty()) {
      ++report_.tapes;
      report_.records += static_cast<int64_t>(rows.size());
    }
  }

  // Reports each record of `tape` that differs from the database's `have` records.
  void Refuse(const LocalTape& tape, const FinalRecords& final, int64_t id, size_t have) {
    const std::string where = Where(tape.source.file_name);
    size_t differing = 0;
    for (const db::Row& row :
         db_.Run("SELECT record, raw FROM tape_records WHERE tape_id = $1 ORDER BY record", {id})) {
      const int64_t n = row.Int(0);
      // Records past the file's final ones have nothing to be compared with; the closing message
      // covers them when no other record differs.
      if (n < 1 || static_cast<size_t>(n) > final.records.size()) continue;
      CheckLineRecord there;
      const std::string& raw = row.Raw(1);
      std::copy_n(raw.begin(), std::min(raw.size(), CheckLineRecord::kSize), there.bytes.begin());
      const CheckLineRecord& here = final.records[static_cast<size_t>(n - 1)];
      // The size is checked too, because the copy above takes at most one record's length: a
      // stored record that is too long could otherwise look equal.
      if (here == there && raw.size() == CheckLineRecord::kSize) continue;
      // Goes on counting past the listed ones, so the closing message gives the true total.
      if (++differing > kListedRecords) continue;
      std::string line = where + ", record " + std::to_string(n) + " differs from the database's:";
      const std::vector<std::string> fields = Differences(here, there);
      for (size_t i = 0; i < fields.size(); ++i) line += (i ? "; " : " ") + fields[i];
      if (fields.empty()) line += " the database holds " + std::to_string(raw.size()) + " bytes";
      report_.refusals.push_back(line);
    }
    std::string end = where + ": not loaded; ";
    if (differing > 0) {
      end += std::to_string(differing) + " final record" + (differing == 1 ? "" : "s") +
             " of the file differ" + (differing == 1 ? "s" : "") + " from the database's";
      if (differing > kListedRecords) {
        end += " (the first " + std::to_string(kListedRecords) + " listed)";
      }
    } else if (final.records.size() < have) {
      end += "the database holds records 1 to " + std::to_string(have) +
             ", the file's final records end at " + std::to_string(final.records.size());
    } else {
      // Reached when no stored record differs and the file is long enough, so only the digest in
      // the tape's row disagrees.
      end += "the database's digest of its records does not match them";
    }
    report_.refusals.push_back(end);
  }

  // Replaces the station's whole set of tabs in one transaction, so a failure midway leaves the
  // old set in place. With no tabs open, the delete alone clears those of the last push.
  void SendTabs() {
    const std::vector<std::string_view> columns = {"station_id",      "directory", "table_number",
                                                   "lines",           "quantity",  "amount_cents",
                                                   "operator_number", "seen_at"};
    std::vector<std::vector<db::Value>> rows;
    for (const report::OpenTab& tab : source_.tabs.tabs) {
      // Rounded because a product of doubles can fall just short: 0.29 * 100 is
      // 28.999999999999996, which a plain cast would make 28. Infinite, NaN or huge amounts become
      // NULL below, since casting them to int64_t is undefined; 9e18 lies just under its limit.
      const double cents = std::round(tab.amount * 100);
      rows.push_back({station_id_, tab.directory, int64_t{tab.table}, int64_t{tab.lines},
                      int64_t{tab.quantity},
                      std::isfinite(cents) && std::fabs(cents) < 9e18
                          ? db::Value(static_cast<int64_t>(cents))
                          : db::Value(),
                      int64_t{tab.op}, now_});
    }
    for (const std::string& note : source_.tabs.notes) report_.notes.push_back(note);
    db::Transaction t(db_);
    db_.Run("DELETE FROM open_tabs WHERE station_id = $1", {station_id_});
    db_.Copy("open_tabs", columns, rows);
    db_.Run("UPDATE stations SET tabs_seen = $2, last_push = $2 WHERE id = $1",
            {station_id_, now_});
    db_.Run("UPDATE sites SET last_push = $2 WHERE id = $1", {site_id_, now_});
    t.Commit();
    report_.tabs = rows.size();
  }

  db::Database& db_;
  const PushSource& source_;
  const std::string& now_;
  PushReport& report_;
  // Both ids are set by Register, which must succeed before any other method uses them.
  int64_t site_id_ = 0;
  int64_t station_id_ = 0;
};

}  // namespace

PushReport Push(db::Database& db, const PushSource& source, const std::string& now) {
  PushReport report;
  Pusher(db, source, now, report).Run();
  return report;
}

}  // namespace velp::sync
