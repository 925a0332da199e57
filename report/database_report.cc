/*
 * Builds a Report from the sites, stations, tapes, journals and open tabs kept in a database.
 * DatabaseReader reads sites, stations, tapes and journals in that order, because each step keeps
 * only the rows that belong to what an earlier step kept. Sites, stations and tapes are sorted,
 * and the rows refer to their site or station by its place in those lists, not by database id. The
 * records of each tape and its journal then pass through one FigureBuilder, site by site, and the
 * open tabs follow. Records of the wrong size become notes in the report, while an unknown site or
 * an empty selection throws ReportError.
 */
#include "report/database_report.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <tuple>

#include "report/figures.h"
#include "report/open_tabs.h"
#include "shared/base/cp437.h"
#include "shared/base/text.h"
#include "shared/db/schema.h"
#include "shared/records/checkline_record.h"
#include "shared/records/journal.h"
#include "shared/records/journal_record.h"

namespace velp::report {
namespace {

// A name the database holds in UTF-8 as the report's texts hold names, in code page 437; a
// character without a glyph there, or a byte that is no UTF-8, becomes "?".
std::string Cp437Name(std::string_view utf8) {
  if (std::optional<std::string> whole = Utf8ToCp437(utf8)) return *whole;
  std::string out;
  // Reached only when the name does not convert as a whole; going character by character saves the
  // rest of it. In "Café €" the lead byte 0xC3 of é gives n = 2 and the letter is kept, while the
  // three bytes of € become a single "?".
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    n = std::min(n, utf8.size() - i);
    const std::optional<std::string> one = Utf8ToCp437(utf8.substr(i, n));
    out += one && one->size() == 1 ? *one : "?";
    i += n;
  }
  return out;
}

// A business date as the tapes table holds it, "2026-12-23"; nullopt for NULL or another form.
std::optional<BusinessDate> DateOf(const db::Row& row, size_t column) {
  if (row.IsNull(column)) return std::nullopt;
  BusinessDate d;
  char end = 0;
  // The final %c catches trailing text: "2026-12-23" fills three fields and is accepted,
  // "2026-12-23 00:00" fills four and is refused.
  if (std::sscanf(row.Text(column).c_str(), "%4d-%2d-%2d%c", &d.year, &d.month, &d.day, &end) !=
      3) {
    return std::nullopt;
  }
  return d;
}

// The span borrows the bytes of `raw`, which must outlive it.
std::span<const uint8_t> BytesOf(const std::string& raw) {
  return {reinterpret_cast<const uint8_t*>(raw.data()), raw.size()};
}

struct SiteRow {
  int64_t id = 0;
  std::string name;   // UTF-8, for messages
  std::string shown;  // code page 437, for the report
  // Empty when the column is NULL. Build copies it into the site's figures, which exist only in a
  // report of several sites.
  std::optional<std::string> last_push;
};

struct StationRow {
  int64_t id = 0;
  size_t site = 0;  // its site's place in the sites reported
  std::string name;
  std::string shown;
  std::optional<std::string> tabs_seen;
};

struct TapeRow {
  int64_t id = 0;
  size_t station = 0;  // its station's place in the stations reported
  std::string name;
  std::optional<BusinessDate> date;
  // Both the highest record number AddTape asks for and the number of rows it expects back.
  int64_t records = 0;
  // A tape that is not complete counts as its station's current one, which is what brings that
  // station's open tabs into the report.
  bool complete = false;
};

struct JournalRow {
  int64_t id = 0;
  std::string name;
  // The first bad record the last push found in a journal whose chain does not hold.
  std::optional<std::string> fault;
};

// Good for one report: Build moves report_ out and does not clear the lists it filled. The
// database and the scope are held by reference and must outlive the reader.
class DatabaseReader {
 public:
  DatabaseReader(db::Database& db, const DatabaseScope& scope) : db_(db), scope_(scope) {}

  Report Build() {
    // Comes before the first query, since the SELECTs below name tables and columns of the current
    // schema.
    db::RequireCurrentSchema(db_);
    // Lives until Build returns or throws, so the queries AddTape makes for each tape run inside
    // it too.
    db::Transaction read(db_, db::Access::kRead);
    ReadSites();
    ReadStations();
    ReadTapes();
    ReadJournals();
    several_sites_ = sites_.size() > 1;
    // Comparing neighbours is enough because stations_ is sorted by site: the sites 0, 0, 1 give
    // true at s = 1. Both flags must be set before AddTape and ReadOpenTabs, which build names
    // from them through PlaceOf.
    for (size_t s = 1; s < stations_.size(); ++s) {
      several_stations_ = several_stations_ || stations_[s].site == stations_[s - 1].site;
    }
    FigureBuilder builder;
    // Runs on across the sites instead of restarting: tapes_ is sorted by site, so each site's
    // tapes are the next stretch of the list.
    size_t next = 0;
    for (size_t s = 0; s < sites_.size(); ++s) {
      if (several_sites_) builder.BeginSite(sites_[s].shown);
      for (; next < tapes_.size() && stations_[tapes_[next].station].site == s; ++next) {
        AddTape(tapes_[next], builder);
      }
    }
    ReadOpenTabs();
    // Has to follow the last AddTape and precede the notes below, which copy the remarks out of
    // the finished figures.
    report_.figures = builder.Take();
    // A site's figures are in the order of sites_, one for each when there are several.
    for (size_t s = 0; s < report_.figures.sites.size() && s < sites_.size(); ++s) {
      report_.figures.sites[s].last_push = sites_[s].last_push;
    }
    report_.names_read = false;
    for (const std::string& fault : report_.journal_faults) report_.notes.push_back(fault);
    for (const std::string& remark : report_.figures.remarks) report_.notes.push_back(remark);
    return std::move(report_);
  }

 private:
  void ReadSites() {
    std::vector<SiteRow> all;
    for (const db::Row& row : db_.Run("SELECT id, name, last_push FROM sites")) {
      all.push_back({row.Int(0), row.Text(1), Cp437Name(row.Text(1)),
                     row.IsNull(2) ? std::nullopt : std::optional<std::string>(row.Text(2))});
    }
    // By name as bytes: the same order from both engines, whatever a server's collation.
    std::sort(all.begin(), all.end(),
              [](const SiteRow& a, const SiteRow& b) { return a.name < b.name; });
    if (all.empty()) throw ReportError(db_.name() + ": no site has pushed to it yet");
    if (scope_.sites.empty()) {
      sites_ = std::move(all);
      return;
    }
    // A set of ids, so a site named twice is reported once. The sites come out in name order, not
    // in the order they were asked for.
    std::set<int64_t> wanted;
    for (const std::string& name : scope_.sites) {
      bool found = false;
      for (const SiteRow& site : all) {
        if (EqualsIgnoringCase(site.name, name)) {
          wanted.insert(site.id);
          found = true;
        }
      }
      if (!found) {
        std::string names;
        for (const SiteRow& site : all) names += (names.empty() ? "" : ", ") + site.name;
        throw ReportError(db_.name() + " holds no site " + name + " (its sites: " + names + ")");
      }
    }
    for (SiteRow& site : all) {
      if (wanted.count(site.id) > 0) sites_.push_back(std::move(site));
    }
  }

  void ReadStations() {
    std::map<int64_t, size_t> site_of;
    for (size_t s = 0; s < sites_.size(); ++s) site_of[sites_[s].id] = s;
    for (const db::Row& row : db_.Run("SELECT id, site_id, name, tabs_seen FROM stations")) {
      const auto site = site_of.find(row.Int(1));
      // A station of a site outside the scope is dropped here; its tapes, journals and tabs then
      // fail the lookup in StationOf and are dropped as well.
      if (site == site_of.end()) continue;
      stations_.push_back(
          {.id = row.Int(0),
           .site = site->second,
           .name = row.Text(2),
           .shown = Cp437Name(row.Text(2)),
           .tabs_seen = row.IsNull(3) ? std::nullopt : std::optional<std::string>(row.Text(3))});
    }
    std::sort(stations_.begin(), stations_.end(), [](const StationRow& a, const StationRow& b) {
      return std::tie(a.site, a.name) < std::tie(b.site, b.name);
    });
    // Must wait for the sort, which changes the places this map records.
    for (size_t s = 0; s < stations_.size(); ++s) station_of_[stations_[s].id] = s;
  }

  // The place in stations_ of the station `id`; nullopt for a station of a site not reported.
  std::optional<size_t> StationOf(int64_t id) const {
    const auto it = station_of_.find(id);
    if (it == station_of_.end()) return std::nullopt;
    return it->second;
  }

  // "site THE QUAY, station TILL 2, tape a122326.TAP": where a note's record belongs.
  std::string Where(const TapeRow& tape) const {
    // Uses the UTF-8 names because the text goes into messages; PlaceOf uses the code page 437
    // names because its text goes into the figures.
    const StationRow& station = stations_[tape.station];
    return "site " + sites_[station.site].name + ", station " + station.name + ", tape " +
           tape.name;
  }

  void ReadTapes() {
    for (const db::Row& row :
         db_.Run("SELECT id, station_id, name, business_date, records, complete FROM tapes "
                 "WHERE records > 0")) {
      const std::optional<size_t> station = StationOf(row.Int(1));
      if (!station) continue;
      TapeRow tape{.id = row.Int(0),
                   .station = *station,
                   .name = row.Text(2),
                   .date = DateOf(row, 3),
                   .records = row.Int(4),
                   .complete = row.Int(5) != 0};
      if (scope_.range.active()) {
        // With a date range, a tape without a date is left out with a note, while a dated tape
        // outside the range is left out silently.
        if (!tape.date) {
          report_.notes.push_back(Where(tape) + ": no business date in its name; left out (" +
                                  scope_.range.Text() + ")");
          continue;
        }
        if (!scope_.range.Holds(*tape.date)) continue;
      }
      tapes_.push_back(std::move(tape));
    }
    // Site by site; in a site older dates first (a name without one after them), then by
    // station and name.
    std::sort(tapes_.begin(), tapes_.end(), [this](const TapeRow& a, const TapeRow& b) {
      const size_t sa = stations_[a.station].site, sb = stations_[b.station].site;
      // false sorts before true, so `!has_value()` puts dated tapes first. Since the date comes
      // before the station, two stations' tapes of one day stand together ahead of the next day's.
      return std::make_tuple(sa, !a.date.has_value(), a.date, a.station, a.name) <
             std::make_tuple(sb, !b.date.has_value(), b.date, b.station, b.name);
    });
    if (tapes_.empty()) {
      throw ReportError(scope_.range.active()
                            ? "no tape dated " + scope_.range.Text() + " in " + db_.name()
                            : db_.name() + " holds no tape of the sites asked for");
    }
  }

  void ReadJournals() {
    for (const db::Row& row : db_.Run("SELECT id, station_id, name, fault FROM journals")) {
      const std::optional<size_t> station = StationOf(row.Int(1));
      if (!station) continue;
      // Keyed by the station's place in stations_, the same number TapeRow::station holds, so
      // JournalOf can look it up directly.
      journals_[*station].push_back(
          {row.Int(0), row.Text(2),
           row.IsNull(3) ? std::nullopt : std::optional<std::string>(row.Text(3))});
    }
  }

  // The journal of `tape` among its station's: the one of its name, else the one equal to it
  // ignoring case, as the report over the files finds it.
  const JournalRow* JournalOf(const TapeRow& tape) const {
    const auto listed = journals_.find(tape.station);
    if (listed == journals_.end()) return nullptr;
    const std::string name = JournalName(tape.name);
    const JournalRow* alike = nullptr;
    int alike_count = 0;
    for (const JournalRow& j : listed->second) {
      if (j.name == name) return &j;
      if (EqualsIgnoringCase(j.name, name)) {
        alike = &j;
        ++alike_count;
      }
    }
    // For a122326.TAP, a lone A122326.JNL is taken. If a122326.jnl is there too, neither name is
    // exact and nothing tells which belongs to the tape, so the tape counts as having no journal.
    // An exact match has already returned above.
    return alike_count == 1 ? alike : nullptr;
  }

  // What the report puts before the name of a station's tape or table: its site in a report of
  // several sites, its station where a site reported has more than one.
  std::string PlaceOf(const StationRow& station) const {
    // Gives "THE QUAY/TILL 2/" with both flags set, "TILL 2/" for one site with several stations,
    // and an empty string for one site with one station.
    std::string place = several_sites_ ? sites_[station.site].shown + "/" : "";
    if (several_stations_) place += station.shown + "/";
    return place;
  }

  void AddTape(const TapeRow& tape, FigureBuilder& builder) {
    builder.BeginTape(PlaceOf(stations_[tape.station]) + Cp437Name(tape.name), tape.date);
    const db::Rows records = db_.Run(
        "SELECT record, raw FROM tape_records WHERE tape_id = $1 AND record <= $2 "
        "ORDER BY record",
        {tape.id, tape.records});
    // The query cannot return records numbered past tape.records, so a gap in the numbering shows
    // up as too few rows. The tape is still counted with the records there are.
    if (static_cast<int64_t>(records.size()) != tape.records) {
      report_.notes.push_back(Where(tape) + ": the database holds " +
                              std::to_string(records.size()) + " of its records 1 to " +
                              std::to_string(tape.records));
    }
    for (const db::Row& row : records) {
      const std::string& raw = row.Raw(1);
      if (raw.size() != CheckLineRecord::kSize) {
        report_.notes.push_back(Where(tape) + ", record " + std::to_string(row.Int(0)) + ": " +
                                std::to_string(raw.size()) + " bytes, not " +
                                std::to_string(CheckLineRecord::kSize) + "; not counted");
        continue;
      }
      builder.Add(BytesOf(raw), static_cast<long>(row.Int(0)));
    }
    const JournalRow* journal = JournalOf(tape);
    if (journal == nullptr) {
      // nullopt says the tape has no journal; a journal whose records were all left out is passed
      // as an empty span instead.
      builder.EndTape(std::nullopt);
      return;
    }
    if (journal->fault) {
      report_.journal_faults.push_back(Where(tape) + ", journal " + *journal->fault +
                                       "; its records are counted as the database holds them, "
                                       "without those the break left unchained");
    }
    std::vector<JournalRecord> kept;
    for (const db::Row& row :
         db_.Run("SELECT sequence, raw FROM journal_records WHERE journal_id = $1 "
                 "ORDER BY sequence",
                 {journal->id})) {
      const std::string& raw = row.Raw(1);
      // The size is checked before the copy because std::copy does not check that the bytes fit
      // the record.
      if (raw.size() != kJournalRecordSize) {
        report_.notes.push_back(Where(tape) + ", journal record " + std::to_string(row.Int(0)) +
                                ": " + std::to_string(raw.size()) + " bytes, not " +
                                std::to_string(kJournalRecordSize) + "; not counted");
        continue;
      }
      JournalRecord& record = kept.emplace_back();
      std::copy(raw.begin(), raw.end(), record.bytes.begin());
    }
    // The span only views `kept`, which stays alive until EndTape returns.
    builder.EndTape(std::span<const JournalRecord>(kept));
  }

  // Each station's last snapshot of its tabs when the report covers its current tape, and its
  // site's shared tables once.
  void ReadOpenTabs() {
    std::vector<bool> current(stations_.size(), false);
    bool any = false;
    for (const TapeRow& tape : tapes_) {
      // Looks only at the tapes reported, so a date range that leaves out a station's current tape
      // leaves out its tabs too.
      if (!tape.complete) current[tape.station] = any = true;
    }
    // report_.open_tabs stays unset, and FigureRows then writes no open_tab rows.
    if (!any) return;
    struct Seen {
      OpenTab tab;
      std::string at;
    };
    std::vector<std::vector<OpenTab>> local(stations_.size());
    std::vector<std::map<int, Seen>> shared(sites_.size());  // by table
    for (const db::Row& row :
         db_.Run("SELECT station_id, directory, table_number, lines, quantity, amount_cents, "
                 "operator_number, seen_at FROM open_tabs")) {
      const std::optional<size_t> station = StationOf(row.Int(0));
      if (!station || !current[*station]) continue;
      const StationRow& st = stations_[*station];
      const bool network = row.Text(1) == kNetworkTabs;
      // The amount is stored in cents, so 1250 becomes 12.50. A network tab is named by its site
      // alone, because the stations of a site share it.
      OpenTab tab{
          .directory = network ? kNetworkTabs : kLocalTabs,
          .table = static_cast<int>(row.Int(2)),
          .lines = static_cast<long>(row.Int(3)),
          .quantity = row.Int(4),
          .amount = row.IsNull(5) ? 0 : static_cast<double>(row.Int(5)) / 100,
          .op = static_cast<int>(row.Int(6)),
          .place = network ? (several_sites_ ? sites_[st.site].shown + "/" : "") : PlaceOf(st)};
      if (row.IsNull(5)) {
        report_.notes.push_back("site " + sites_[st.site].name + ", station " + st.name +
                                ": the amount of table " + std::to_string(tab.table) +
                                " is past what the database holds; counted as 0.00");
      }
      if (!network) {
        local[*station].push_back(std::move(tab));
        continue;
      }
      const std::string& at = row.Text(7);
      // Several stations of a site can have sent the same shared table. The first row met is
      // stored as a copy, which leaves `tab` intact for the next line.
      auto [it, added] = shared[st.site].try_emplace(tab.table, Seen{tab, at});
      // The later seen_at wins, compared as text; on equal times the row met first stays.
      if (!added && at > it->second.at) it->second = {std::move(tab), at};
    }
    OpenTabs tabs;
    // Within a site, each current station's own tabs come first, by table number, and the shared
    // ones follow, already in that order from the map.
    for (size_t s = 0; s < sites_.size(); ++s) {
      for (size_t st = 0; st < stations_.size(); ++st) {
        if (stations_[st].site != s || !current[st]) continue;
        std::sort(local[st].begin(), local[st].end(),
                  [](const OpenTab& a, const OpenTab& b) { return a.table < b.table; });
        for (OpenTab& tab : local[st]) tabs.tabs.push_back(std::move(tab));
        // Added for each current station even if it has no open tabs, so the report can still say
        // when they were last seen.
        tabs.seen.push_back(
            {sites_[s].shown, stations_[st].shown, stations_[st].tabs_seen.value_or("no time")});
      }
      for (auto& [table, seen] : shared[s]) tabs.tabs.push_back(std::move(seen.tab));
    }
    report_.open_tabs = std::move(tabs);
  }

  db::Database& db_;
  const DatabaseScope& scope_;
  Report report_;
  std::vector<SiteRow> sites_;
  std::vector<StationRow> stations_;
  std::map<int64_t, size_t> station_of_;  // by id: its place in stations_
  std::vector<TapeRow> tapes_;
  std::map<size_t, std::vector<JournalRow>> journals_;  // by station
  bool several_sites_ = false;
  bool several_stations_ = false;
};

}  // namespace

// Makes a fresh reader for each call. A ReportError thrown while reading passes through to the
// caller.
Report BuildDatabaseReport(db::Database& db, const DatabaseScope& scope) {
  return DatabaseReader(db, scope).Build();
}

}  // namespace velp::report
