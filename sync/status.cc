/*
 * Prints the state of each site and its stations from what earlier pushes stored, and only reads
 * the database. One query per subject first fills maps keyed by station id: last tape, open tabs,
 * journal count, sequence gaps and chain faults. The listing then walks the sites by name, picks
 * out the stations of each, and looks their facts up in those maps. Only the time stamp of a
 * station's last record is queried inside that walk.
 */
#include "sync/status.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "sync/utc_time.h"

namespace velp::sync {
namespace {

// A stored time with its age: "2026-12-23T19:45:00Z (12 min ago)", or "never".
std::string When(const db::Row& row, size_t column, std::time_t now) {
  if (row.IsNull(column)) return "never";
  const std::string& text = row.Text(column);
  const std::optional<std::time_t> t = ParseUtcText(text);
  // Text that ParseUtcText does not accept is still shown, just without an age.
  return t ? text + " (" + AgeText(*t, now) + ")" : text;
}

struct LastTape {
  int64_t id = 0;
  std::string name;
  std::string date;  // "2026-12-23", empty when the name holds none
  int64_t records = 0;
};

// Later by business date, then by name; a tape whose name holds no date before dated ones.
bool Later(const LastTape& a, const LastTape& b) {
  // Dates in year-month-day order compare correctly as strings, and an empty date sorts before any
  // other. The name decides only between equal dates.
  return std::tie(a.date, a.name) > std::tie(b.date, b.name);
}

}  // namespace

void ListStatus(db::Database& db, std::time_t now, std::ostream& out) {
  std::map<int64_t, LastTape> last;  // by station
  for (const db::Row& row :
       db.Run("SELECT station_id, id, name, business_date, records FROM tapes WHERE records > 0")) {
    // The query leaves out tapes without records, so an empty newer tape does not hide the last
    // one that has some.
    LastTape t{.id = row.Int(1),
               .name = row.Text(2),
               .date = row.IsNull(3) ? "" : row.Text(3),
               .records = row.Int(4)};
    // emplace leaves an existing entry alone and returns it, so a station's first tape goes in as
    // it is and another replaces it only when Later says so.
    auto [it, added] = last.emplace(row.Int(0), t);
    if (!added && Later(t, it->second)) it->second = t;
  }
  std::map<int64_t, int64_t> tabs;
  for (const db::Row& row :
       db.Run("SELECT station_id, count(*) FROM open_tabs GROUP BY station_id")) {
    tabs[row.Int(0)] = row.Int(1);
  }
  std::map<int64_t, int64_t> journals;
  for (const db::Row& row :
       db.Run("SELECT station_id, count(*) FROM journals GROUP BY station_id")) {
    journals[row.Int(0)] = row.Int(1);
  }
  // Where a journal's sequence numbers jump: the records between were removed from the file or
  // never reached the database.
  std::multimap<int64_t, std::string> gaps;
  // LAG puts the preceding sequence number of the same journal beside each record. The first
  // record has none, and a comparison with NULL would drop it, hence the separate test that a
  // journal starts at 1.
  for (const db::Row& row : db.Run(
           "SELECT j.station_id, j.name, r.sequence, r.previous FROM (SELECT journal_id, "
           "sequence, LAG(sequence) OVER (PARTITION BY journal_id ORDER BY sequence) AS previous "
           "FROM journal_records) r JOIN journals j ON j.id = r.journal_id "
           "WHERE (r.previous IS NULL AND r.sequence <> 1) OR r.sequence <> r.previous + 1 "
           "ORDER BY j.station_id, j.name, r.sequence")) {
    // With sequences 1, 2, 5 the row for 5 has previous 2 and gives "records 3 to 4"; a journal
    // that starts at 2 gives "record 1".
    const int64_t from = row.IsNull(3) ? 1 : row.Int(3) + 1;
    const int64_t to = row.Int(2) - 1;
    // Entries with the same key keep the order they were inserted in, so the gaps print by journal
    // name and sequence as the query sorted them.
    gaps.emplace(row.Int(0), row.Text(1) + " lacks " +
                                 (from == to ? "record " + std::to_string(from)
                                             : "records " + std::to_string(from) + " to " +
                                                   std::to_string(to)));
  }
  // The first bad record of each journal whose chain breaks, as the last push that read it
  // found it.
  std::multimap<int64_t, std::string> faults;
  for (const db::Row& row :
       db.Run("SELECT station_id, fault FROM journals WHERE fault IS NOT NULL ORDER BY station_id, "
              "name")) {
    faults.emplace(row.Int(0), row.Text(1));
  }
  const db::Rows stations = db.Run(
      "SELECT site_id, id, name, host, directory, last_push, tabs_seen FROM stations "
      "ORDER BY site_id, name");
  const db::Rows sites = db.Run("SELECT id, name, last_push FROM sites ORDER BY name");
  if (sites.empty()) out << "No site has pushed to " << db.name() << " yet.\n";
  for (const db::Row& site : sites) {
    out << "site " << site.Text(1) << ": last push " << When(site, 2, now) << "\n";
    for (const db::Row& st : stations) {
      // The list holds the stations of all sites; within one site they come by name.
      if (st.Int(0) != site.Int(0)) continue;
      out << "  station " << st.Text(2) << " (" << st.Text(3) << ":" << st.Text(4)
          << "): last push " << When(st, 5, now) << "\n";
      const auto t = last.find(st.Int(1));
      if (t == last.end()) {
        out << "    last record: none yet\n";
      } else {
        out << "    last record: " << t->second.name << " record " << t->second.records;
        if (!t->second.date.empty()) out << ", business date " << t->second.date;
        // The tape's record count serves as the number of its last record, which holds because
        // records are numbered from 1 without a break. The stamp is left out when it is NULL, as
        // for a record whose time field is blank.
        const db::Rows stamp =
            db.Run("SELECT time_stamp FROM tape_records WHERE tape_id = $1 AND record = $2",
                   {t->second.id, t->second.records});
        if (!stamp.empty() && !stamp[0].IsNull(0)) out << ", rung at " << stamp[0].Text(0);
        out << "\n";
      }
      const auto j = journals.find(st.Int(1));
      // A station without journals gets no journal line at all. The faults can be printed inside
      // this branch because they come from the same table as the count.
      if (j != journals.end()) {
        out << "    journals: " << j->second;
        const auto [from, to] = gaps.equal_range(st.Int(1));
        out << (from == to ? ", no gap in their sequences" : "");
        for (auto g = from; g != to; ++g) out << "; " << g->second;
        out << "\n";
        const auto [first, end] = faults.equal_range(st.Int(1));
        for (auto f = first; f != end; ++f) out << "    chain broken: " << f->second << "\n";
      }
      const auto n = tabs.find(st.Int(1));
      // The grouped query returns no row for a station without open tabs, so a missing entry
      // counts as 0.
      out << "    open tabs: " << (n == tabs.end() ? 0 : n->second) << ", seen " << When(st, 6, now)
          << "\n";
    }
  }
}

}  // namespace velp::sync
