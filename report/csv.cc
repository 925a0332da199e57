/*
 * Flattens a finished Report into rows of five text cells and writes those rows as CSV. FigureRows
 * walks the figures in a fixed order and hands them to Rows, whose overloads turn counts,
 * quantities and amounts into text. CsvText then joins the cells under a header row. Keys stay in
 * code page 437 until CsvText converts them, so a direct caller of FigureRows gets them as stored.
 */
#include "report/csv.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "report/cents.h"
#include "report/figures.h"
#include "shared/base/cp437.h"

namespace velp::report {
namespace {

// Text without a comma, quote or line end comes back unchanged. Otherwise SOUP, 8" becomes "SOUP,
// 8""": an opening quote, the text with its own quote doubled, and a closing quote.
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

class Rows {
 public:
  void Add(const std::string& section, const std::string& key, const std::string& lines,
           const std::string& quantity, const std::string& amount) {
    rows_.push_back({section, key, lines, quantity, amount});
  }
  void Add(const std::string& section, const std::string& key, const Tally& t) {
    Add(section, key, std::to_string(t.lines), std::to_string(t.quantity), Cents(t.amount));
  }
  // The count takes the lines column and quantity stays empty. The amount is held in cents here,
  // hence CentsText where a Tally goes through Cents.
  void Add(const std::string& section, const std::string& key, const CentsTally& t) {
    Add(section, key, std::to_string(t.count), "", CentsText(t.cents));
  }
  // Moves the rows out, so it has to be the last call on a Rows.
  std::vector<FigureRow> Take() { return std::move(rows_); }

 private:
  std::vector<FigureRow> rows_;
};

}  // namespace

std::vector<FigureRow> FigureRows(const Report& report) {
  const Figures& f = report.figures;
  Rows rows;
  rows.Add("total", "sales", f.sales);
  rows.Add("total", "tax", std::to_string(f.sales.lines), std::to_string(f.sales.quantity),
           Cents(f.tax));
  rows.Add("total", "opening", f.opening);
  rows.Add("total", "cash_out", f.cash_out);
  rows.Add("total", "overring", f.overring);
  rows.Add("total", "cancelled", f.cancelled);
  rows.Add("total", "drawer", "", "", Cents(f.Drawer()));
  rows.Add("total", "checks", std::to_string(f.checks), "", Cents(f.ChecksAmount()));
  rows.Add("total", "rounding", "", "", Cents(f.Rounding()));
  rows.Add("total", "cash_tenders", f.cash);
  rows.Add("total", "drawer_cash", "", "", Cents(f.DrawerCash()));
  if (!f.DrawerCashComplete()) rows.Add("total", "drawer_cash_incomplete", f.unknown);
  rows.Add("total", "tips", f.tips);
  rows.Add("total", "unfinished", f.unfinished_total);
  // The site sections depend on f.sites: DatabaseReader begins sites only when it reports several,
  // so a database report of one site has none of these rows.
  for (const SiteFigures& site : f.sites) rows.Add("site", site.name, site.figures.sales);
  for (const SiteFigures& site : f.sites) {
    for (const auto& [name, t] : site.figures.tenders)
      rows.Add("site_tender", site.name + " " + name, t);
  }
  for (const SiteFigures& site : f.sites) {
    if (!site.figures.DrawerCashComplete())
      rows.Add("site_tender_unknown", site.name, site.figures.unknown);
  }
  for (const SiteFigures& site : f.sites) {
    rows.Add("site_drawer", site.name, "", "", Cents(site.figures.Drawer()));
  }
  for (const SiteFigures& site : f.sites) {
    rows.Add("site_drawer_cash", site.name, "", "", Cents(site.figures.DrawerCash()));
  }
  if (report.open_tabs) {
    for (const OpenTab& tab : report.open_tabs->tabs) {
      const std::string table = std::to_string(tab.table);
      // With the place "THE QUAY/", table 12 of the network drive gets the key "THE QUAY/G:12";
      // with "THE QUAY/TILL 2/", a station's own table 12 gets "THE QUAY/TILL 2/12".
      rows.Add("open_tab", tab.place + (tab.directory == kNetworkTabs ? "G:" + table : table),
               Tally{.lines = tab.lines, .quantity = tab.quantity, .amount = tab.amount});
    }
  }
  for (const auto& [name, t] : f.tenders) rows.Add("tender", name, t);
  for (const TapeFigures& t : f.tapes) {
    if (!t.journal) rows.Add("tender_unknown", t.name, CentsTally{t.checks, t.checks_cents});
  }
  for (const auto& [op, t] : f.tips_by_operator) rows.Add("tip", std::to_string(op), t);
  for (const UnfinishedCheck& u : f.unfinished) {
    rows.Add("unfinished", u.tape + " " + std::to_string(u.check), std::to_string(u.lines),
             std::to_string(u.quantity), CentsText(u.cents));
  }
  for (ExceptionKind kind : kAllExceptions) {
    // The kind's numeric value is its index in f.exceptions, so the enum and that array have to
    // stay in step.
    const CentsTally& t = f.exceptions[static_cast<size_t>(kind)];
    if (t.count > 0) rows.Add("exception", std::string(ExceptionName(kind)), t);
  }
  for (const auto& [key, t] : f.operator_exceptions) {
    rows.Add("exception_operator",
             std::to_string(key.first) + " " + std::string(ExceptionName(key.second)), t);
  }
  for (const auto& [op, t] : f.operators) rows.Add("operator", std::to_string(op), t);
  for (size_t c = 0; c < f.classes.size(); ++c) {
    // The index is the class character itself: entry 65 gives the key "A". Classes without records
    // get no row.
    if (f.classes[c].records > 0)
      rows.Add("class", std::string(1, static_cast<char>(c)), f.classes[c]);
  }
  for (const auto& [name, t] : SortedProducts(f)) rows.Add("product", name, *t);
  for (int hour : HourOrder()) {
    const Tally& t = f.hours[static_cast<size_t>(hour)];
    if (t.records == 0) continue;
    char key[8];
    std::snprintf(key, sizeof key, "%02d", hour);
    // kNoHour is an index into f.hours like the real hours, so what has no hour still gets a row,
    // keyed "none"; hour 9 is keyed "09".
    rows.Add("hour", hour == kNoHour ? "none" : key, t);
  }
  for (const TapeFigures& t : f.tapes) rows.Add("tape", t.name, t.sales);
  return rows.Take();
}

std::string CsvText(const Report& report) {
  std::string out = "section,key,lines,quantity,amount\r\n";
  for (const FigureRow& r : FigureRows(report)) {
    // Only the key needs Field: section names are literals without commas or quotes, and the
    // counts are digits or empty.
    out += r.section + "," + Field(Cp437ToUtf8(r.key)) + "," + r.lines + "," + r.quantity + "," +
           r.amount + "\r\n";
  }
  return out;
}

}  // namespace velp::report
