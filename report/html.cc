// The page is built from the report's figure rows (FigureRows, what the CSV writes) and the
// names and dates beside them, section by section, each a heading, a chart where one helps
// and a table with the chart's figures. A section of its own for each kind of figure keeps
// room for more; a chain's sites have theirs after the open tabs.
#include "report/html.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "report/cents.h"
#include "report/csv.h"
#include "report/figures.h"
#include "report/layout.h"
#include "report/open_tabs.h"
#include "shared/base/cp437.h"
#include "shared/base/errors.h"
#include "shared/base/sha256.h"
#include "shared/base/utf8.h"
#include "shared/io/file_replacement.h"

namespace velp::report {
namespace {

// The whole style of the page; the Content-Security-Policy lets in this text alone, by its
// hash. Colours, not pictures, draw the bars; fonts are the reader's own.
constexpr std::string_view kStyle = R"css(
:root{--ink:#1f2328;--muted:#59626d;--line:#d5dae0;--paper:#f7f5f0;--card:#fff;--head:#e9edf2;
--bar:#3a6ea5;--peak:#c8611b}
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%;text-size-adjust:100%}
body{margin:0 auto;max-width:64rem;padding:1rem;color:var(--ink);background:var(--paper);
font:16px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"Noto Sans","DejaVu Sans",sans-serif}
h1{font-size:1.5rem;margin:0}
h2{font-size:1.15rem;margin:1.75rem 0 .5rem;padding-bottom:.2rem;border-bottom:2px solid var(--line)}
p{margin:.4rem 0}
.scope,.note,caption,figcaption{color:var(--muted)}
.scope{margin:.2rem 0 1rem}
.headline{display:grid;grid-template-columns:repeat(auto-fit,minmax(9.5rem,1fr));gap:.75rem}
.figure{background:var(--card);border:1px solid var(--line);border-radius:.5rem;padding:.7rem .8rem}
.label{font-size:.9rem;color:var(--muted)}
.value{font-size:2rem;font-weight:700;line-height:1.2;font-variant-numeric:tabular-nums}
.note{font-size:.85rem}
.scroll{overflow-x:auto}
table{border-collapse:collapse;width:100%;background:var(--card);font-variant-numeric:tabular-nums}
caption{text-align:left;font-size:.9rem;padding:.2rem 0 .4rem}
th,td{padding:.3rem .5rem;border-bottom:1px solid var(--line);text-align:left;vertical-align:top}
thead th{background:var(--head);font-size:.85rem}
tbody th{font-weight:400}
.n{text-align:right;white-space:nowrap}
tfoot th,tfoot td,tr.busiest th,tr.busiest td{font-weight:700}
tfoot th,tfoot td{border-top:2px solid var(--ink)}
td.b{width:28%;padding-left:.25rem;vertical-align:middle}
svg.hbar{display:block;width:100%;height:.75rem}
svg.hbar rect,.chart .bar rect{fill:var(--bar)}
.chart{margin:0 0 .75rem}
.chart svg{display:block;background:var(--card)}
.chart .busiest rect{fill:var(--peak)}
.chart text{font-size:12px;fill:var(--ink)}
.chart .busiest .amount{font-weight:700}
.chart line{stroke:var(--muted);stroke-width:1}
figcaption{font-size:.9rem;margin-top:.3rem}
ul{padding-left:1.2rem}
.warn{color:#9a2b00;font-weight:600}
.money{color:var(--muted);font-size:.85em}
.pair{display:flex;flex-wrap:wrap;gap:0 1.25rem;align-items:flex-start}
.pair>.chart{width:min-content;max-width:100%}
.pair>.scroll{flex:1 1 18rem}
@media (max-width:30rem){body{padding:.6rem;font-size:15px}.value{font-size:1.6rem}
th,td{padding:.25rem .3rem}td.b{width:16%}}
@page{size:A4;margin:12mm}
@media print{body{background:#fff;max-width:none;padding:0;font-size:10pt}
.scroll{overflow:visible}.chart svg{width:100%;height:auto}
section{break-inside:avoid}tr{break-inside:avoid}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}}
)css";

// The hour chart's geometry, in pixels: room above the bars for the amounts (standing on end,
// each character of 12-pixel digits at most kLabelChar wide), the tallest bar, the hours
// below; one column per hour.
constexpr int kLabelChar = 7;
constexpr int kLabelRoom = 16;
constexpr int kChartHeight = 180;
constexpr int kChartBottom = 40;
constexpr int kHourStep = 34;
constexpr int kHourBar = 24;
constexpr int kChartMargin = 8;

std::string Escaped(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Text as the records store it, in code page 437.
std::string Stored(std::string_view cp437) { return Escaped(Cp437ToUtf8(cp437)); }

// A note of the report: UTF-8 as the system gives file names, or the bytes of a record.
std::string NoteText(std::string_view text) {
  return DecodeUtf8(text) ? Escaped(text) : Stored(text);
}

std::string Base64(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = static_cast<uint32_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= bytes[i + 2];
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

// One decimal, whatever the locale.
std::string Decimal(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
  return std::string(text, end.ptr);
}

// A row's amount as a number, for the length of its bar.
double AmountOf(const FigureRow& row) { return std::strtod(row.amount.c_str(), nullptr); }

// The figure rows by section, in their order.
class Rows {
 public:
  explicit Rows(std::vector<FigureRow> rows) : rows_(std::move(rows)) {}

  // The row of `section` and `key`; one of empty fields when there is none.
  const FigureRow& Find(std::string_view section, std::string_view key) const {
    static const FigureRow kNone;
    for (const FigureRow& r : rows_) {
      if (r.section == section && r.key == key) return r;
    }
    return kNone;
  }
  const FigureRow& Total(std::string_view key) const { return Find("total", key); }

  std::vector<const FigureRow*> Of(std::string_view section) const {
    std::vector<const FigureRow*> of;
    for (const FigureRow& r : rows_) {
      if (r.section == section) of.push_back(&r);
    }
    return of;
  }

 private:
  std::vector<FigureRow> rows_;
};

struct Cell {
  std::string html;
  enum Kind { kText, kNumber, kBar } kind = kText;
};

Cell Number(const std::string& text) { return {Escaped(text), Cell::kNumber}; }

struct TableRow {
  std::vector<Cell> cells;
  std::string cls = "";  // the row's class: "busiest" or ""
};

struct Table {
  std::string id;
  std::string caption;  // HTML; "" for none
  std::vector<Cell> head;
  std::vector<TableRow> body = {};
  std::optional<TableRow> foot = std::nullopt;
};

std::string ClassOf(const Cell& c) {
  switch (c.kind) {
    case Cell::kNumber: return " class=\"n\"";
    case Cell::kBar: return " class=\"b\"";
    case Cell::kText: break;
  }
  return "";
}

// A row: its first cell heads it.
std::string RowHtml(const TableRow& row) {
  std::string out = row.cls.empty() ? "<tr>" : "<tr class=\"" + row.cls + "\">";
  for (size_t i = 0; i < row.cells.size(); ++i) {
    const Cell& c = row.cells[i];
    out += i == 0 ? "<th scope=\"row\"" + ClassOf(c) + ">" + c.html + "</th>"
                  : "<td" + ClassOf(c) + ">" + c.html + "</td>";
  }
  return out + "</tr>\n";
}

std::string TableHtml(const Table& t) {
  std::string out = "<div class=\"scroll\"><table id=\"" + t.id + "\">\n";
  if (!t.caption.empty()) out += "<caption>" + t.caption + "</caption>\n";
  out += "<thead><tr>";
  for (const Cell& c : t.head) out += "<th scope=\"col\"" + ClassOf(c) + ">" + c.html + "</th>";
  out += "</tr></thead>\n<tbody>\n";
  for (const TableRow& row : t.body) out += RowHtml(row);
  out += "</tbody>\n";
  if (t.foot) out += "<tfoot>\n" + RowHtml(*t.foot) + "</tfoot>\n";
  return out + "</table></div>\n";
}

// The columns of a figure row after its label: lines, quantity, amount.
std::vector<Cell> Counts(const FigureRow& r) {
  return {Number(r.lines), Number(r.quantity), Number(r.amount)};
}

// A bar as long as `amount` is of `best`, in a cell of its own; none for nothing or less.
Cell Bar(double amount, double best) {
  const double width = amount > 0 && best > 0 ? 100 * amount / best : 0;
  return {
      "<svg class=\"hbar\" viewBox=\"0 0 100 10\" preserveAspectRatio=\"none\" "
      "aria-hidden=\"true\"><rect width=\"" +
          Decimal(width) + "\" height=\"10\"></rect></svg>",
      Cell::kBar};
}

double Best(const std::vector<const FigureRow*>& rows) {
  double best = 0;
  for (const FigureRow* r : rows) best = std::max(best, AmountOf(*r));
  return best;
}

std::vector<Cell> Heads(std::initializer_list<std::pair<const char*, Cell::Kind>> heads) {
  std::vector<Cell> cells;
  for (const auto& [text, kind] : heads) cells.push_back({text, kind});
  return cells;
}

// The headings of a table of figure rows: `first`, then the counts, then the bar's column
// when `bar` says so.
std::vector<Cell> CountHeads(std::initializer_list<std::pair<const char*, Cell::Kind>> first,
                             bool bar = false) {
  std::vector<Cell> cells = Heads(first);
  for (const char* count : {"Lines", "Quantity", "Amount"}) cells.push_back({count, Cell::kNumber});
  if (bar) cells.push_back({"", Cell::kBar});
  return cells;
}

void NoSales(std::string& out) { out += "<p>No sales.</p>\n"; }

std::string Section(std::string_view id, std::string_view title) {
  return "<section id=\"" + std::string(id) + "\">\n<h2>" + std::string(title) + "</h2>\n";
}

// Whether any tape of the report had its journal read: without one, tenders and tips are
// unknown.
bool AnyJournal(const Report& report) {
  for (const TapeFigures& t : report.figures.tapes) {
    if (t.journal) return true;
  }
  return false;
}

std::string ChecksText(const std::string& count) {
  return count + (count == "1" ? " check" : " checks");
}

// The large figures: sales, checks, what the drawer should hold (in cash by the journals'
// tenders when there are journals, otherwise if every check was cash) and, when known, tips.
void Headline(std::string& out, const Report& report, const Rows& rows) {
  struct Figure {
    const char* id;
    const char* label;
    std::string value;
    std::string note;
  };
  const FigureRow& checks = rows.Total("checks");
  std::vector<Figure> figures = {
      {"headline-sales", "Sales", rows.Total("sales").amount, ""},
      {"headline-checks", "Checks", checks.lines, checks.amount + " as the guests were asked"}};
  if (AnyJournal(report)) {
    const FigureRow& unknown = rows.Total("drawer_cash_incomplete");
    const FigureRow& tips = rows.Total("tips");
    figures.push_back(
        {"headline-drawer-cash", "Drawer should hold in cash", rows.Total("drawer_cash").amount,
         unknown.section.empty() ? "by the tenders of the journals"
                                 : "INCOMPLETE: the tenders of " + ChecksText(unknown.lines) +
                                       " (" + unknown.amount + ") are unknown"});
    figures.push_back(
        {"headline-tips", "Tips", tips.amount,
         tips.lines + (tips.lines == "1" ? " payment" : " payments") + ", in no drawer figure"});
  } else {
    figures.push_back({"headline-drawer", "Drawer should hold", rows.Total("drawer").amount,
                       "if every check was paid in cash (no journal: the tenders are unknown)"});
  }
  out +=
      "<section id=\"headline\" aria-label=\"The figures of the report\">\n"
      "<div class=\"headline\">\n";
  for (const Figure& f : figures) {
    out += "<div class=\"figure\"><div class=\"label\">" + std::string(f.label) +
           "</div><div class=\"value\" id=\"" + f.id + "\">" + Escaped(f.value) + "</div>";
    if (!f.note.empty()) out += "<div class=\"note\">" + Escaped(f.note) + "</div>";
    out += "</div>\n";
  }
  out += "</div>\n</section>\n";
}

// The drawer twice: in cash by the journals' tenders, and if every check was paid in cash;
// then the checks left unfinished, which neither counts.
void Drawer(std::string& out, const Rows& rows) {
  auto line = [&](const char* label, const char* key) {
    const FigureRow& r = rows.Total(key);
    return TableRow{{{label}, Number(r.lines), Number(r.amount)}};
  };
  const std::vector<Cell> head =
      Heads({{"", Cell::kText}, {"Count", Cell::kNumber}, {"Amount", Cell::kNumber}});
  Table cash{
      .id = "drawer-cash",
      .caption = "In cash, by the tenders the journals hold",
      .head = head,
      .body = {line("Opening cash", "opening"),
               line("+ Cash tenders (cash sales, tenders named CASH)", "cash_tenders"),
               line("\u2212 Cash outs", "cash_out"),
               line("+ Overrings (kept negative)", "overring")},
      .foot = TableRow{
          {{"= Drawer should hold in cash"}, {""}, Number(rows.Total("drawer_cash").amount)}}};
  const FigureRow& unknown = rows.Total("drawer_cash_incomplete");
  Table all{
      .id = "drawer",
      .caption = "If every check was paid in cash",
      .head = head,
      .body = {line("Opening cash", "opening"),
               line("+ Checks, each as the guest was asked", "checks"),
               line("\u2212 Checks left unfinished", "unfinished"),
               line("\u2212 Cash outs", "cash_out"),
               line("+ Overrings (kept negative)", "overring")},
      .foot = TableRow{{{"= Drawer should hold"}, {""}, Number(rows.Total("drawer").amount)}}};
  out += Section("drawer-section", "The drawer") + "<div class=\"pair\">\n" + TableHtml(cash);
  out += TableHtml(all) + "</div>\n";
  if (!unknown.section.empty()) {
    out += "<p class=\"warn\" id=\"drawer-cash-incomplete\">INCOMPLETE: the tenders of <span>" +
           Escaped(unknown.lines) + "</span>" + (unknown.lines == "1" ? " check" : " checks") +
           " (<span>" + Escaped(unknown.amount) +
           "</span>) are unknown (tapes without a journal): whatever of them was paid in cash is "
           "not in the drawer in cash.</p>\n";
  }
  const std::vector<const FigureRow*> unfinished = rows.Of("unfinished");
  if (!unfinished.empty()) {
    Table t{.id = "unfinished",
            .caption = "Checks left unfinished, in neither drawer figure",
            .head = CountHeads({{"Tape", Cell::kText}, {"Check", Cell::kNumber}}),
            .body = {}};
    for (const FigureRow* r : unfinished) {
      const size_t blank = r->key.rfind(' ');
      const std::string tape = blank == std::string::npos ? r->key : r->key.substr(0, blank);
      const std::string check = blank == std::string::npos ? "" : r->key.substr(blank + 1);
      std::vector<Cell> cells{{Stored(tape)}, Number(check)};
      for (Cell& c : Counts(*r)) cells.push_back(std::move(c));
      t.body.push_back({std::move(cells)});
    }
    out += TableHtml(t);
  }
  out += "</section>\n";
}

// How each check was paid, by the tender read back from the PAYMENT window; the tapes without
// a journal apart, their tenders unknown.
void Tenders(std::string& out, const Rows& rows) {
  out += Section("tenders-section", "Tenders");
  const std::vector<const FigureRow*> tenders = rows.Of("tender");
  const std::vector<const FigureRow*> unknown = rows.Of("tender_unknown");
  if (tenders.empty()) out += "<p>No tenders.</p>\n";
  if (!tenders.empty()) {
    const double best = Best(tenders);
    Table t{.id = "tenders",
            .caption = "Each check as the guest was asked for it; tips apart",
            .head = Heads({{"Tender", Cell::kText},
                           {"Checks", Cell::kNumber},
                           {"Amount", Cell::kNumber},
                           {"", Cell::kBar}}),
            .body = {}};
    for (const FigureRow* r : tenders) {
      t.body.push_back({{{r->key.empty() ? "(no name)" : Stored(r->key)},
                         Number(r->lines),
                         Number(r->amount),
                         Bar(AmountOf(*r), best)}});
    }
    out += TableHtml(t);
  }
  if (!unknown.empty()) {
    Table t{.id = "tenders-unknown",
            .caption = "Tapes without a journal: how their checks were paid is unknown",
            .head = Heads(
                {{"Tape", Cell::kText}, {"Checks", Cell::kNumber}, {"Amount", Cell::kNumber}}),
            .body = {}};
    for (const FigureRow* r : unknown) {
      t.body.push_back({{{Stored(r->key)}, Number(r->lines), Number(r->amount)}});
    }
    out += TableHtml(t);
  }
  out += "</section>\n";
}

void Totals(std::string& out, const Rows& rows) {
  const FigureRow& sales = rows.Total("sales");
  const FigureRow& cancelled = rows.Total("cancelled");
  Table t{
      .id = "totals",
      .caption = "",
      .head = CountHeads({{"", Cell::kText}}),
      .body = {
          {{{"Sales"}, Number(sales.lines), Number(sales.quantity), Number(sales.amount)}},
          {{{"Tax of the sales"}, {""}, {""}, Number(rows.Total("tax").amount)}},
          {{{"Rounding (checks less sales)"}, {""}, {""}, Number(rows.Total("rounding").amount)}},
          {{{"Cancelled lines, not in the sales"},
            Number(cancelled.lines),
            Number(cancelled.quantity),
            Number(cancelled.amount)}}}};
  out += Section("totals-section", "The sales") + TableHtml(t) + "</section>\n";
}

std::string HourLabel(const std::string& key) { return key == "none" ? "no time" : key; }

// The bars of the hours that have lines, in the order the rows give them (a business day's),
// each labelled with its amount; the busiest hour's bar in a colour of its own.
std::string HourChart(const std::vector<const FigureRow*>& hours, const FigureRow* busiest) {
  const double best = Best(hours);
  size_t longest = 0;
  for (const FigureRow* r : hours) longest = std::max(longest, r->amount.size());
  const int top = kLabelRoom + kLabelChar * static_cast<int>(longest);
  const int width = 2 * kChartMargin + static_cast<int>(hours.size()) * kHourStep;
  const int height = top + kChartHeight + kChartBottom;
  const int base = top + kChartHeight;
  const std::string w = std::to_string(width);
  const std::string h = std::to_string(height);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + w + " " + h +
                    "\" width=\"" + w + "\" height=\"" + h +
                    "\" role=\"img\" aria-label=\"Sales by hour, as in its table\">\n";
  for (size_t i = 0; i < hours.size(); ++i) {
    const FigureRow& r = *hours[i];
    const double amount = AmountOf(r);
    const double bar = amount > 0 && best > 0 ? kChartHeight * amount / best : 0;
    const int left = kChartMargin + static_cast<int>(i) * kHourStep + (kHourStep - kHourBar) / 2;
    const int middle = left + kHourBar / 2;
    const std::string bar_top = Decimal(base - bar);
    const std::string label_x = std::to_string(middle + 4);
    const std::string label_y = Decimal(base - bar - 4);
    const bool peak = &r == busiest;
    out += std::string("<g class=\"bar") + (peak ? " busiest" : "") + "\"><title>" +
           HourLabel(r.key) + ": " + Escaped(r.amount) + (peak ? ", the busiest hour" : "") +
           "</title><rect x=\"" + std::to_string(left) + "\" y=\"" + bar_top + "\" width=\"" +
           std::to_string(kHourBar) + "\" height=\"" + Decimal(bar) +
           "\"></rect><text class=\"amount\" x=\"" + label_x + "\" y=\"" + label_y +
           "\" transform=\"rotate(-90 " + label_x + " " + label_y + ")\">" + Escaped(r.amount) +
           "</text>";
    const std::string mid = std::to_string(middle);
    const std::string below = std::to_string(base + 16);
    if (r.key == "none") {
      out += "<text class=\"hour\" x=\"" + mid + "\" y=\"" + below +
             "\" text-anchor=\"middle\"><tspan x=\"" + mid + "\">no</tspan><tspan x=\"" + mid +
             "\" dy=\"13\"> time</tspan></text>";
    } else {
      out += "<text class=\"hour\" x=\"" + mid + "\" y=\"" + below + "\" text-anchor=\"middle\">" +
             Escaped(r.key) + "</text>";
    }
    out += "</g>\n";
  }
  out += "<line x1=\"" + std::to_string(kChartMargin) + "\" y1=\"" + std::to_string(base) +
         "\" x2=\"" + std::to_string(width - kChartMargin) + "\" y2=\"" + std::to_string(base) +
         "\"></line>\n</svg>";
  return out;
}

void Hours(std::string& out, const Rows& rows) {
  out += Section("hours-section", "Sales by hour");
  const std::vector<const FigureRow*> hours = rows.Of("hour");
  if (hours.empty()) {
    NoSales(out);
    out += "</section>\n";
    return;
  }
  // The busiest hour: of the hours with a time stamp, the first with the largest amount.
  const FigureRow* busiest = nullptr;
  for (const FigureRow* r : hours) {
    if (r->key != "none" && AmountOf(*r) > 0 && (!busiest || AmountOf(*r) > AmountOf(*busiest))) {
      busiest = r;
    }
  }
  out += "<div class=\"pair\">\n<figure class=\"chart\">\n<div class=\"scroll\">" +
         HourChart(hours, busiest) +
         "</div>\n<figcaption>The business day from 05 to 04, each hour from the time stamps of "
         "its lines";
  if (busiest) out += "; the busiest hour, " + Escaped(busiest->key) + ", stands out";
  out += ". The table has the same figures.</figcaption>\n</figure>\n";
  Table t{.id = "hours", .caption = "", .head = CountHeads({{"Hour", Cell::kText}}), .body = {}};
  if (busiest) t.caption = "Busiest hour: " + Escaped(busiest->key) + ", " + busiest->amount;
  for (const FigureRow* r : hours) {
    std::vector<Cell> cells{{HourLabel(r->key)}};
    for (Cell& c : Counts(*r)) cells.push_back(std::move(c));
    t.body.push_back({std::move(cells), r == busiest ? "busiest" : ""});
  }
  out += TableHtml(t) + "</div>\n</section>\n";
}

// A table of rows of `section` with a label, their counts and a bar, best first as the rows
// come.
void BarTable(std::string& out, const std::vector<const FigureRow*>& rows, Table t,
              const std::function<std::vector<Cell>(const FigureRow&)>& label) {
  const double best = Best(rows);
  for (const FigureRow* r : rows) {
    std::vector<Cell> cells = label(*r);
    for (Cell& c : Counts(*r)) cells.push_back(std::move(c));
    cells.push_back(Bar(AmountOf(*r), best));
    t.body.push_back({std::move(cells), ""});
  }
  out += TableHtml(t);
}

void Products(std::string& out, const Rows& rows) {
  out += Section("products-section", "Sales by product, best first");
  const std::vector<const FigureRow*> products = rows.Of("product");
  if (products.empty()) {
    NoSales(out);
  } else {
    BarTable(out, products,
             {.id = "products",
              .caption = "",
              .head = CountHeads({{"Product", Cell::kText}}, true),
              .body = {}},
             [](const FigureRow& r) {
               return std::vector<Cell>{{r.key.empty() ? "(no description)" : Stored(r.key)}};
             });
  }
  out += "</section>\n";
}

std::string OperatorName(const Report& report, int op) {
  if (!report.names_read) return "";  // a report over a database: no names to read
  const auto it = report.operator_names.find(op);
  return it == report.operator_names.end() ? "(not in PASSWORD.DAT)" : Stored(it->second);
}

// A count and its money in one cell, the money under the count; the count alone for what
// holds no money.
Cell CountAndMoney(const FigureRow& r, bool money) {
  if (r.section.empty()) return {""};
  return {Escaped(r.lines) +
              (money ? "<br><span class=\"money\">" + Escaped(r.amount) + "</span>" : ""),
          Cell::kNumber};
}

// The heading of an exception kind's column, short so that the columns of every kind fit
// beside the sales.
const char* ExceptionHeading(ExceptionKind kind) {
  switch (kind) {
    case ExceptionKind::kVoid: return "Voids";
    case ExceptionKind::kCancel: return "Cancels";
    case ExceptionKind::kNoSale: return "No sale";
    case ExceptionKind::kQuantityChange: return "Quantity changes";
    case ExceptionKind::kSpecial: return "Special prices";
    case ExceptionKind::kCoupon: return "Coupons";
    case ExceptionKind::kPriceLevel: return "Price levels";
    case ExceptionKind::kOverring: return "Overrings";
    case ExceptionKind::kCashOut: return "Cash outs";
  }
  return "";
}

bool HoldsMoney(ExceptionKind kind) {
  return kind != ExceptionKind::kNoSale && kind != ExceptionKind::kPriceLevel;
}

// Every operator with sales, tips or exceptions, one row each: the sales, the tips, and beside
// them a column for each kind of exception that happened, so a pattern shows; the last row
// the totals of all.
void Operators(std::string& out, const Report& report, const Rows& rows) {
  out += Section("operators-section", "Operators: sales, tips and exceptions");
  std::vector<ExceptionKind> kinds;
  for (ExceptionKind kind : kAllExceptions) {
    if (!rows.Find("exception", ExceptionName(kind)).section.empty()) kinds.push_back(kind);
  }
  std::set<int> numbers;
  for (const char* section : {"operator", "tip"}) {
    for (const FigureRow* r : rows.Of(section)) numbers.insert(std::atoi(r->key.c_str()));
  }
  for (const FigureRow* r : rows.Of("exception_operator")) {
    numbers.insert(std::atoi(r->key.c_str()));
  }
  if (numbers.empty()) {
    NoSales(out);
    out += "</section>\n";
    return;
  }
  Table t{.id = "operators",
          .caption = kinds.empty() ? "No exceptions" : "",
          .head = CountHeads({{"No", Cell::kNumber}, {"Name", Cell::kText}}),
          .body = {}};
  t.head.push_back({"Tips", Cell::kNumber});
  for (ExceptionKind kind : kinds) t.head.push_back({ExceptionHeading(kind), Cell::kNumber});
  for (int op : numbers) {
    const std::string key = std::to_string(op);
    const FigureRow& r = rows.Find("operator", key);
    std::vector<Cell> cells{Number(key), {OperatorName(report, op)}};
    for (Cell& c : Counts(r)) cells.push_back(std::move(c));
    cells.push_back(CountAndMoney(rows.Find("tip", key), true));
    for (ExceptionKind kind : kinds) {
      cells.push_back(CountAndMoney(
          rows.Find("exception_operator", key + " " + std::string(ExceptionName(kind))),
          HoldsMoney(kind)));
    }
    t.body.push_back({std::move(cells)});
  }
  const FigureRow& total = rows.Total("sales");
  std::vector<Cell> foot{{""}, {"All operators"}};
  for (Cell& c : Counts(total)) foot.push_back(std::move(c));
  foot.push_back(CountAndMoney(rows.Total("tips"), true));
  for (ExceptionKind kind : kinds) {
    foot.push_back(CountAndMoney(rows.Find("exception", ExceptionName(kind)), HoldsMoney(kind)));
  }
  t.foot = TableRow{std::move(foot)};
  out += TableHtml(t);
  long without = 0;
  for (const TapeFigures& tape : report.figures.tapes) without += tape.journal ? 0 : 1;
  if (without > 0) {
    out += "<p class=\"note\">Tips and exceptions are unknown for " + std::to_string(without) +
           (without == 1 ? " tape" : " tapes") + " without a journal (see Tenders).</p>\n";
  }
  out += "</section>\n";
}

void OpenTabsSection(std::string& out, const Report& report, const Rows& rows) {
  if (!report.open_tabs) return;
  out += Section("open-tabs-section", "Open tabs");
  const std::vector<OpenTab>& tabs = report.open_tabs->tabs;
  const std::vector<const FigureRow*> tab_rows = rows.Of("open_tab");
  if (tabs.empty()) {
    out += "<p>No open tabs.</p>\n</section>\n";
    return;
  }
  Table t{.id = "open-tabs",
          .caption = "Their money is not on the tape yet",
          .head = CountHeads(
              {{"Table", Cell::kText}, {"No", Cell::kNumber}, {"Operator", Cell::kText}}),
          .body = {}};
  for (size_t i = 0; i < tabs.size() && i < tab_rows.size(); ++i) {
    std::vector<Cell> cells{{Escaped(tab_rows[i]->key)},
                            Number(std::to_string(tabs[i].op)),
                            {OperatorName(report, tabs[i].op)}};
    for (Cell& c : Counts(*tab_rows[i])) cells.push_back(std::move(c));
    t.body.push_back({std::move(cells), ""});
  }
  const Tally total = TotalOf(tabs);
  t.foot = TableRow{{{std::to_string(tabs.size()) + (tabs.size() == 1 ? " tab" : " tabs")},
                     {""},
                     {""},
                     Number(std::to_string(total.lines)),
                     Number(std::to_string(total.quantity)),
                     Number(Cents(total.amount))}};
  out += TableHtml(t) + "</section>\n";
}

// When a site last pushed, for under its name: the time the database keeps
// ("2026-12-23T19:45:00Z") as a time element, read with the page's dates, "pushed 12-23-26
// 19:45 UTC", the time kept on one line; a time of another form as it stands.
std::string PushText(const std::optional<std::string>& stored) {
  if (!stored) return "no push finished yet";
  const std::string& t = *stored;
  const bool utc = t.size() == 20 && t[4] == '-' && t[7] == '-' && t[10] == 'T' && t[13] == ':' &&
                   t[16] == ':' && t[19] == 'Z';
  if (!utc) return "pushed " + Escaped(t);
  const std::string shown =
      t.substr(5, 2) + "-" + t.substr(8, 2) + "-" + t.substr(2, 2) + " " + t.substr(11, 5);
  return "pushed <time class=\"n\" datetime=\"" + Escaped(t) + "\">" + Escaped(shown) +
         "</time> UTC";
}

// For a chain, one row per site with its own figures, as the CSV's site rows give them: its
// sales, its checks by tender (a column for each tender of the chain, the money under the
// count) and those whose tenders are unknown, what its drawer should hold in cash and if every
// check was paid in cash; under its name, when it last pushed. The last row is the chain's. A
// report of one site has none.
void Sites(std::string& out, const Report& report, const Rows& rows) {
  const std::vector<SiteFigures>& sites = report.figures.sites;
  if (sites.empty()) return;
  out += Section("sites-section", "Sites") +
         "<p class=\"note\">Each site on its own; the rest of the page is all of them "
         "together.</p>\n";
  const std::vector<const FigureRow*> site_rows = rows.Of("site");
  const std::vector<const FigureRow*> tender_rows = rows.Of("site_tender");
  const std::vector<const FigureRow*> unknown_rows = rows.Of("site_tender_unknown");
  const std::vector<const FigureRow*> drawer_rows = rows.Of("site_drawer");
  const std::vector<const FigureRow*> cash_rows = rows.Of("site_drawer_cash");
  // The chain's tenders, in the CSV's order: every site's are among them.
  std::vector<std::string> tenders;
  for (const FigureRow* r : rows.Of("tender")) tenders.push_back(r->key);
  const bool unknown = !unknown_rows.empty();
  Table t{.id = "sites",
          .caption = "",
          .head = Heads({{"Site, last push", Cell::kText},
                         {"Lines", Cell::kNumber},
                         {"Quantity", Cell::kNumber},
                         {"Sales", Cell::kNumber}}),
          .body = {}};
  for (const std::string& tender : tenders) {
    t.head.push_back({tender.empty() ? "(no name)" : Stored(tender), Cell::kNumber});
  }
  if (unknown) t.head.push_back({"Tenders unknown", Cell::kNumber});
  for (const char* head : {"Drawer in cash", "Drawer if all cash"}) {
    t.head.push_back({head, Cell::kNumber});
  }
  // The site rows follow the sites; a site's tender rows are its tenders in order, and it has
  // a row of unknown tenders when its tapes without a journal have checks.
  size_t next_tender = 0, next_unknown = 0;
  for (size_t s = 0;
       s < sites.size() && s < site_rows.size() && s < drawer_rows.size() && s < cash_rows.size();
       ++s) {
    const SiteFigures& site = sites[s];
    std::vector<Cell> cells{
        {Stored(site.name) + "<br><span class=\"money\">" + PushText(site.last_push) + "</span>"}};
    for (Cell& c : Counts(*site_rows[s])) cells.push_back(std::move(c));
    std::vector<Cell> by_tender(tenders.size(), Cell{""});
    for (const auto& [name, tally] : site.figures.tenders) {
      if (next_tender >= tender_rows.size()) break;
      const FigureRow& r = *tender_rows[next_tender++];
      const auto column = std::find(tenders.begin(), tenders.end(), name);
      if (column != tenders.end())
        by_tender[static_cast<size_t>(column - tenders.begin())] = CountAndMoney(r, true);
    }
    for (Cell& c : by_tender) cells.push_back(std::move(c));
    if (unknown) {
      const bool has = !site.figures.DrawerCashComplete() && next_unknown < unknown_rows.size();
      cells.push_back(has ? CountAndMoney(*unknown_rows[next_unknown++], true) : Cell{""});
    }
    cells.push_back(Number(cash_rows[s]->amount));
    cells.push_back(Number(drawer_rows[s]->amount));
    t.body.push_back({std::move(cells)});
  }
  std::vector<Cell> foot{{"All sites"}};
  for (Cell& c : Counts(rows.Total("sales"))) foot.push_back(std::move(c));
  for (const std::string& tender : tenders) {
    foot.push_back(CountAndMoney(rows.Find("tender", tender), true));
  }
  if (unknown) foot.push_back(CountAndMoney(rows.Total("drawer_cash_incomplete"), true));
  foot.push_back(Number(rows.Total("drawer_cash").amount));
  foot.push_back(Number(rows.Total("drawer").amount));
  t.foot = TableRow{std::move(foot)};
  out += TableHtml(t) + "</section>\n";
}

void Classes(std::string& out, const Rows& rows) {
  out += Section("classes-section", "Sales by class");
  const std::vector<const FigureRow*> classes = rows.Of("class");
  if (classes.empty()) {
    NoSales(out);
  } else {
    Table t{.id = "classes",
            .caption = "",
            .head = CountHeads({{"Class", Cell::kText}, {"", Cell::kText}}),
            .body = {}};
    for (const FigureRow* r : classes) {
      std::vector<Cell> cells{{Stored(r->key)}, {r->key.empty() ? "" : ClassName(r->key[0])}};
      for (Cell& c : Counts(*r)) cells.push_back(std::move(c));
      t.body.push_back({std::move(cells), ""});
    }
    out += TableHtml(t);
  }
  out += "</section>\n";
}

void Tapes(std::string& out, const Report& report, const Rows& rows) {
  const std::vector<const FigureRow*> tape_rows = rows.Of("tape");
  const std::vector<TapeFigures>& tapes = report.figures.tapes;
  out += Section("tapes-section", "Sales by tape");
  Table t{
      .id = "tapes",
      .caption = "",
      .head = CountHeads({{"Tape", Cell::kText}, {"Date", Cell::kText}, {"Checks", Cell::kNumber}}),
      .body = {}};
  for (size_t i = 0; i < tapes.size() && i < tape_rows.size(); ++i) {
    std::vector<Cell> cells{{Stored(tape_rows[i]->key)},
                            {tapes[i].date ? tapes[i].date->Text() : ""},
                            Number(std::to_string(tapes[i].checks))};
    for (Cell& c : Counts(*tape_rows[i])) cells.push_back(std::move(c));
    t.body.push_back({std::move(cells), ""});
  }
  out += TableHtml(t) + "</section>\n";
}

void Notes(std::string& out, const Report& report) {
  if (report.notes.empty()) return;
  out += Section("notes-section", "Remarks") + "<ul id=\"notes\">\n";
  for (const std::string& note : report.notes) out += "<li>" + NoteText(note) + "</li>\n";
  out += "</ul>\n</section>\n";
}

// FILE as typed, as the name to write: a DOS name as it stands, a Linux path made absolute.
std::string NameToWrite(const std::string& typed) {
  const bool dos = typed.find('\\') != std::string::npos ||
                   (typed.size() >= 2 && typed[1] == ':' &&
                    ((typed[0] >= 'A' && typed[0] <= 'Z') || (typed[0] >= 'a' && typed[0] <= 'z')));
  if (dos) return typed;
  return std::filesystem::absolute(typed).lexically_normal().string();
}

}  // namespace

std::string HtmlPage(const Report& report) {
  const Rows rows(FigureRows(report));
  const Sha256Digest style_hash = Sha256().Update(kStyle).Finish();
  const std::string scope = Stored(ScopeText(report));
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
      "'sha256-" +
      Base64(style_hash) +
      "'; img-src 'none'; font-src 'none'; connect-src 'none'; base-uri 'none'; "
      "form-action 'none'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Sales report: " +
      scope + "</title>\n<style>" + std::string(kStyle) +
      "</style>\n</head>\n<body>\n<header>\n<h1>Sales report</h1>\n<p class=\"scope\">" + scope +
      "</p>\n</header>\n<main>\n";
  Headline(out, report, rows);
  Drawer(out, rows);
  Tenders(out, rows);
  Totals(out, rows);
  Hours(out, rows);
  Products(out, rows);
  Operators(out, report, rows);
  OpenTabsSection(out, report, rows);
  Sites(out, report, rows);
  Classes(out, rows);
  Tapes(out, report, rows);
  Notes(out, report);
  out += "</main>\n</body>\n</html>\n";
  return out;
}

void WriteHtmlPage(const Report& report, const std::string& typed) {
  const std::string name = NameToWrite(typed);
  const std::string page = HtmlPage(report);
  try {
    FileReplacement file(name);
    file.Write(page);
    file.Commit();
  } catch (const Error& e) {
    std::string where = e.where();
    if (where.starts_with(name)) where = typed + where.substr(name.size());
    throw Error(e.number(), where, e.system_errno());
  }
}

}  // namespace velp::report
