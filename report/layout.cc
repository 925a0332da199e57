/*
 * Lays the figures of a report out as titled sections of fixed-width lines. LayOut calls one
 * builder per section and sets their order; PlainText runs LayOut and joins the result into one
 * text. Most builders hand a label and numbers to Row or RowOf, which keep the shared columns,
 * while Hours draws its own. Widths are counted in bytes of CP437, one to a column, so turning
 * text into UTF-8 has to wait until PlainText writes a line. A builder that finds nothing says so
 * in a line of its own, added before any closing notes.
 */
#include "report/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/cents.h"
#include "shared/base/cp437.h"

namespace velp::report {
namespace {

// With the columns Row adds after it, 9, 11 and 15 wide, a full row takes 71 columns.
constexpr size_t kLabelWidth = 36;

// Gives exactly `width` bytes: a longer text loses its end, so columns after it stay in place.
// Where the end matters use PadWhole.
std::string Pad(std::string text, size_t width) {
  if (text.size() > width) text.resize(width);
  text.append(width - text.size(), ' ');
  return text;
}

// `text` padded to `width`, or whole and a blank after it when longer: for a label whose end
// must not be lost (a table number, a tape's place).
std::string PadWhole(std::string text, size_t width) {
  if (text.size() > width) return text + " ";
  return Pad(std::move(text), width);
}

// Never cuts, since a number without its first digits would be wrong: one too wide moves the line
// to the right instead.
std::string Right(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A label, then lines, quantity and amount right-aligned under the heading below; "" leaves
// a column blank.
std::string Row(const std::string& label, const std::string& lines, const std::string& quantity,
                const std::string& amount) {
  std::string row =
      Pad(label, kLabelWidth) + Right(lines, 9) + Right(quantity, 11) + Right(amount, 15);
  // Takes off the blanks that empty columns leave at the end. A row all of blanks becomes empty,
  // as npos + 1 is 0.
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

std::string Heading(const std::string& label) { return Row(label, "Lines", "Quantity", "Amount"); }

// A Tally holds its amount as a double and goes through Cents; the CentsTally below holds whole
// cents and goes through CentsText. The overloads let a section mix both in the same columns.
std::string RowOf(const std::string& label, const Tally& t) {
  return Row(label, std::to_string(t.lines), std::to_string(t.quantity), Cents(t.amount));
}

// A count and its money from the journals: the count under Lines, the quantity blank.
std::string RowOf(const std::string& label, const CentsTally& t) {
  return Row(label, std::to_string(t.count), "", CentsText(t.cents));
}

std::string Checks(long n) { return std::to_string(n) + (n == 1 ? " check" : " checks"); }

// `text` in lines of at most 80 columns, each after `indent`, broken at blanks.
std::vector<std::string> Wrapped(const std::string& text, const std::string& indent) {
  std::vector<std::string> lines;
  // The indent is part of the 80 columns: with two blanks, 78 are left for text.
  const size_t width = 80 - indent.size();
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at + width;
    if (end >= text.size()) {
      end = text.size();
    } else {
      // The search starts at the column just past the line, so a word that ends exactly at the
      // width is kept whole.
      const size_t blank = text.rfind(' ', end);
      // A blank must lie beyond the start of the line to be of use. Without one, a word longer
      // than the line is cut at the width, and the loop still moves forward.
      if (blank != std::string::npos && blank > at) end = blank;
    }
    lines.push_back(indent + text.substr(at, end - at));
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  return lines;
}

// Without the names the label is just the number, four wide. With them two blanks and the name
// follow, and an operator not found gets a note in place of the name, so the row is not mistaken
// for a nameless one.
std::string OperatorLabel(const Report& r, int op) {
  char number[16];
  std::snprintf(number, sizeof number, r.names_read ? "%4d  " : "%4d", op);
  if (!r.names_read) return number;
  const auto it = r.operator_names.find(op);
  return number +
         (it == r.operator_names.end() ? std::string("(not in PASSWORD.DAT)") : it->second);
}

// The totals of the whole report, then the open tabs when they were read. Each drawer figure has a
// line under it saying how it is made up, and these lines must be kept in step with Drawer and
// DrawerCash.
Section Summary(const Report& r) {
  const Figures& f = r.figures;
  Section s{"Summary", Heading(""), {}};
  s.lines.push_back(RowOf("Sales", f.sales));
  s.lines.push_back(Row("Tax", "", "", Cents(f.tax)));
  // Built with Row and not RowOf, to leave the quantity blank.
  s.lines.push_back(
      Row("Opening cash", std::to_string(f.opening.lines), "", Cents(f.opening.amount)));
  s.lines.push_back(RowOf("Cash outs", f.cash_out));
  s.lines.push_back(RowOf("Overrings", f.overring));
  s.lines.push_back(RowOf("Cancelled lines (not in sales)", f.cancelled));
  s.lines.push_back(Row("Checks (each as asked, in cents)", std::to_string(f.checks), "",
                        Cents(f.ChecksAmount())));
  s.lines.push_back(Row("Rounding (checks less sales)", "", "", Cents(f.Rounding())));
  s.lines.push_back(RowOf("Checks left unfinished", f.unfinished_total));
  s.lines.push_back(RowOf("Tips (in no drawer figure)", f.tips));
  s.lines.push_back(Row("Drawer should hold", "", "", Cents(f.Drawer())));
  s.lines.push_back(
      "  opening + checks - unfinished - cash outs + overrings: if every check was cash");
  s.lines.push_back(Row("Drawer should hold in cash", "", "", Cents(f.DrawerCash())));
  s.lines.push_back("  opening + cash tenders - cash outs + overrings: from the journals' tenders");
  // The cash figure rests on known tenders, so checks of tapes without a journal are missing from
  // it; this says how many and how much.
  if (!f.DrawerCashComplete()) {
    s.lines.push_back("  INCOMPLETE: the tenders of " + Checks(f.unknown.count) + " (" +
                      CentsText(f.unknown.cents) + ") are unknown (no journal)");
  }
  // No tabs read is not the same as no tabs open: the first leaves the part out, the second prints
  // "No open tabs."
  if (!r.open_tabs) return s;
  s.lines.push_back("");
  const std::vector<OpenTab>& tabs = r.open_tabs->tabs;
  if (tabs.empty()) {
    s.lines.push_back("No open tabs.");
  } else {
    s.lines.push_back("Open tabs, their money not on the tape yet:");
    s.lines.push_back(Heading("Table     No  Operator"));
    for (const OpenTab& tab : tabs) {
      // "G:" goes before the number of a tab from the network directory, so tables of the same
      // number in the two places can be told apart.
      const std::string table = "Table " + tab.place + (tab.directory == kNetworkTabs ? "G:" : "") +
                                std::to_string(tab.table);
      const Tally t{.lines = tab.lines, .quantity = tab.quantity, .amount = tab.amount};
      // The table whole, and a blank before an operator number of four digits.
      const std::string op = OperatorLabel(r, tab.op);
      // Pad would cut a long table name, so it is used only below 8 characters: "Table 5" gets one
      // blank, "Table 12" is already 8 and stays as it is.
      const std::string label = table.size() < 8 ? Pad(table, 8) : table;
      // A shorter table name already ends in a blank. After one of 8 or more, operator 7 brings
      // its own blanks as "   7", but 1234 fills its four places and needs one put in between.
      s.lines.push_back(RowOf(label + (op[0] == ' ' || table.size() < 8 ? "" : " ") + op, t));
    }
    s.lines.push_back(
        RowOf(std::to_string(tabs.size()) + (tabs.size() == 1 ? " tab" : " tabs"), TotalOf(tabs)));
  }
  for (const TabsSeen& seen : r.open_tabs->seen) {
    s.lines.push_back("  as station " + seen.station + " of " + seen.site + " saw them at " +
                      seen.at);
  }
  return s;
}

// Each site's own sales, tenders and drawers, in a report of several sites; the summary holds
// those of all of them.
Section Sites(const Report& r) {
  // Uses the same figures as the summary, but from each site's own set, indented under the site's
  // name.
  Section s{"Sites, each on its own (the summary is all of them)", Heading("Site"), {}};
  for (const SiteFigures& site : r.figures.sites) {
    const Figures& f = site.figures;
    s.lines.push_back(site.name);
    s.lines.push_back(RowOf("  Sales", f.sales));
    s.lines.push_back(Row("  Checks (each as asked, in cents)", std::to_string(f.checks), "",
                          Cents(f.ChecksAmount())));
    for (const auto& [name, t] : f.tenders) {
      s.lines.push_back(RowOf("  Checks paid " + (name.empty() ? "(no name)" : name), t));
    }
    // The checks with unknown tender get a row beside the paid ones, so the tenders listed are not
    // taken for all of the site's checks.
    if (!f.DrawerCashComplete())
      s.lines.push_back(RowOf("  Checks paid unknown (no journal)", f.unknown));
    s.lines.push_back(Row("  Drawer should hold", "", "", Cents(f.Drawer())));
    s.lines.push_back(Row("  Drawer should hold in cash", "", "", Cents(f.DrawerCash())));
  }
  return s;
}

// To be called after a section's rows and before anything else is added, as it goes by whether
// there are lines at all.
void NoSales(Section& s) {
  if (s.lines.empty()) s.lines.push_back("No sales.");
}

// What the journals cannot tell: said at the end of each of their sections.
void TapesWithoutJournal(const Figures& f, Section& s) {
  // Adds nothing when each tape has its journal. It goes after the "No ..." line of a section,
  // because that one tests for empty lines and would be left out if this note came first.
  long tapes = 0;
  for (const TapeFigures& t : f.tapes) tapes += t.journal ? 0 : 1;
  if (tapes == 0) return;
  s.lines.push_back("Unknown for " + std::to_string(tapes) + (tapes == 1 ? " tape" : " tapes") +
                    " without a journal (see Tenders).");
}

Section Tenders(const Report& r) {
  const Figures& f = r.figures;
  Section s{"Tenders", Row("Tender", "Checks", "", "Amount"), {}};
  for (const auto& [name, t] : f.tenders)
    s.lines.push_back(RowOf(name.empty() ? "(no name)" : name, t));
  // A tape without a journal cannot say how its checks were paid, so all its checks and their
  // money stand in a row of their own and not under a tender.
  for (const TapeFigures& t : f.tapes) {
    if (t.journal) continue;
    const CentsTally unknown{t.checks, t.checks_cents};
    std::string label = t.name + ": no journal, unknown";
    // The words added to the name take 21 characters, so a name of 15 just fits the 36 and one of
    // 16 does not. Left alone, Pad would cut off the end of "unknown".
    if (label.size() > kLabelWidth) {  // a name with its place: the name on a line of its own
      s.lines.push_back(t.name + ":");
      label = "  no journal, unknown";
    }
    s.lines.push_back(RowOf(label, unknown));
  }
  // Tested before the closing line is added, and false as soon as one tape has unknown tenders.
  if (s.lines.empty()) s.lines.push_back("No tenders.");
  s.lines.push_back("  each check as the guest was asked for it; tips apart");
  if (!r.journal_faults.empty()) {
    s.lines.push_back("");
    s.lines.push_back("Journals not as written (velpreport --verify says more):");
    for (const std::string& fault : r.journal_faults) {
      // Fault messages can be long, so they are broken into lines and not cut like a label.
      for (std::string& line : Wrapped(fault, "  ")) s.lines.push_back(std::move(line));
    }
  }
  return s;
}

Section Tips(const Report& r) {
  const Figures& f = r.figures;
  Section s{"Tips by operator", Row("  No  Name", "Tips", "", "Amount"), {}};
  for (const auto& [op, t] : f.tips_by_operator) s.lines.push_back(RowOf(OperatorLabel(r, op), t));
  if (s.lines.empty()) s.lines.push_back("No tips.");
  TapesWithoutJournal(f, s);
  return s;
}

Section Unfinished(const Report& r) {
  const Figures& f = r.figures;
  Section s{"Checks left unfinished, in neither drawer figure", Heading("Tape          Check"), {}};
  for (const UnfinishedCheck& u : f.unfinished) {
    // The 14 columns match the heading, where "Check" begins at the fifteenth. The check number
    // follows the tape's name, so the name is padded whole and the number is not pushed out of its
    // place by a cut.
    s.lines.push_back(Row(PadWhole(u.tape, 14) + std::to_string(u.check), std::to_string(u.lines),
                          std::to_string(u.quantity), CentsText(u.cents)));
  }
  if (s.lines.empty()) s.lines.push_back("No check left unfinished.");
  TapesWithoutJournal(f, s);
  return s;
}

const char* ExceptionMeaning(ExceptionKind kind) {
  // Without a default case a compiler can warn when a kind is added and not handled here; the
  // return after the switch is for values outside the enumeration.
  switch (kind) {
    case ExceptionKind::kVoid: return "entries voided";
    case ExceptionKind::kCancel: return "lines cancelled";
    case ExceptionKind::kNoSale: return "drawer, no sale";
    case ExceptionKind::kQuantityChange: return "quantities changed";
    case ExceptionKind::kSpecial: return "special prices";
    case ExceptionKind::kCoupon: return "coupons, comps";
    case ExceptionKind::kPriceLevel: return "price level changes";
    case ExceptionKind::kOverring: return "overrings";
    case ExceptionKind::kCashOut: return "cash outs";
  }
  return "";
}

// The kind takes 17 columns and the longest meaning, "price level changes", 19: together exactly
// the 36 of a label. Longer words would lose their end in Row.
std::string ExceptionLabel(ExceptionKind kind) {
  return Pad(std::string(ExceptionName(kind)), 17) + ExceptionMeaning(kind);
}

Section Exceptions(const Report& r) {
  const Figures& f = r.figures;
  Section s{"Exceptions", Row("Kind", "Events", "", "Amount"), {}};
  for (ExceptionKind kind : kAllExceptions) {
    const CentsTally& t = f.exceptions[static_cast<size_t>(kind)];
    // Goes by the count and not the money, as drawer openings and price level changes count with 0
    // cents.
    if (t.count > 0) s.lines.push_back(RowOf(ExceptionLabel(kind), t));
  }
  if (s.lines.empty()) s.lines.push_back("No exceptions.");
  TapesWithoutJournal(f, s);
  return s;
}

Section OperatorExceptions(const Report& r) {
  const Figures& f = r.figures;
  Section s{"Exceptions by operator", Row("  No  Name", "Events", "", "Amount"), {}};
  // Starts empty and not at 0, so an operator numbered 0 also gets a heading.
  std::optional<int> shown;
  for (const auto& [key, t] : f.operator_exceptions) {
    // A new operator in the key starts a new group. This relies on the entries of one operator
    // standing next to each other, as the operator comes first in the key.
    if (key.first != shown) {
      s.lines.push_back(OperatorLabel(r, key.first));
      shown = key.first;
    }
    s.lines.push_back(RowOf("      " + std::string(ExceptionName(key.second)), t));
  }
  if (s.lines.empty()) s.lines.push_back("No exceptions.");
  TapesWithoutJournal(f, s);
  return s;
}

Section Operators(const Report& r) {
  Section s{"Sales by operator", Heading("  No  Name"), {}};
  for (const auto& [op, t] : r.figures.operators) s.lines.push_back(RowOf(OperatorLabel(r, op), t));
  NoSales(s);
  return s;
}

Section Classes(const Report& r) {
  Section s{"Sales by class", Heading("Class"), {}};
  for (size_t c = 0; c < r.figures.classes.size(); ++c) {
    const Tally& t = r.figures.classes[c];
    // The place in the array is the character code of the class, so most places are unused.
    // Records and not money decide, so a class whose amounts cancel out is still shown.
    if (t.records == 0) continue;
    const char cls = static_cast<char>(c);
    s.lines.push_back(RowOf(std::string(1, cls) + "  " + ClassName(cls), t));
  }
  NoSales(s);
  return s;
}

Section Products(const Report& r) {
  Section s{"Sales by product, best first", Heading("Product"), {}};
  // The rows keep the order SortedProducts gives; nothing is sorted again here.
  for (const auto& [name, t] : SortedProducts(r.figures)) {
    s.lines.push_back(RowOf(name.empty() ? "(no description)" : name, *t));
  }
  NoSales(s);
  return s;
}

Section Hours(const Report& r, char bar) {
  // The heading follows the rows below: 6 columns for the hour, kBarWidth for the bar, 13 for the
  // amount and 9 for the lines. Change them together.
  Section s{
      "Sales by hour", "Hour" + std::string(kBarWidth + 2, ' ') + "       Amount    Lines", {}};
  const auto& hours = r.figures.hours;
  double busiest = 0;
  // Starting from 0 means hours with negative amounts cannot set the scale.
  for (const Tally& t : hours) busiest = std::max(busiest, t.amount);
  // The values index hours directly, and kNoHour is among those handled, for sales without a time.
  for (int hour : HourOrder()) {
    const Tally& t = hours[static_cast<size_t>(hour)];
    if (t.records == 0) continue;
    int length = 0;
    // An hour at zero or below gets no bar, and the division below has a divisor above zero.
    if (t.amount > 0 && busiest > 0) {
      // The busiest hour fills kBarWidth and the others take their share: with 800 as the highest,
      // 200 gets a quarter of it. A very small share would round to 0, so at least one mark is
      // drawn to show that there were sales.
      length = std::max(1, static_cast<int>(std::lround(kBarWidth * t.amount / busiest)));
    }
    char label[8];
    std::snprintf(label, sizeof label, "%02d", hour);
    std::string line = Pad(hour == kNoHour ? "none" : label, 6) +
                       Pad(std::string(static_cast<size_t>(length), bar), kBarWidth) +
                       Right(Cents(t.amount), 13) + Right(std::to_string(t.lines), 9);
    s.lines.push_back(line);
  }
  NoSales(s);
  return s;
}

Section Tapes(const Report& r) {
  Section s{"Sales by tape", Heading("Tape          Date      Checks"), {}};
  for (const TapeFigures& t : r.figures.tapes) {
    // A name with its place (a report of several stations) stands on a line of its own.
    if (t.name.size() > 14) s.lines.push_back(t.name);
    // After a long name the first 14 columns stay blank, so date and checks keep their places. The
    // parts take 14, 8 and 8, in all 30, which fits a label.
    std::string label = Pad(t.name.size() > 14 ? "" : t.name, 14) +
                        Pad(t.date ? t.date->Text() : "", 8) + Right(std::to_string(t.checks), 8);
    s.lines.push_back(RowOf(label, t.sales));
  }
  return s;
}

}  // namespace

// Only these two classes have words; for others the section shows the letter alone.
const char* ClassName(char c) {
  switch (c) {
    case 'S': return "special prices";
    case 'U': return "coupons, comps, promotions";
    default: return "";
  }
}

// The order here is the order on the page. `bar` is the character for the hourly bars, left to the
// caller because not every output can show the same one; PlainText uses '#'.
std::vector<Section> LayOut(const Report& report, char bar) {
  std::vector<Section> sections = {Summary(report)};
  // Left out when the figures are not split by site, as the summary then says it all.
  if (!report.figures.sites.empty()) sections.push_back(Sites(report));
  sections.push_back(Tenders(report));
  sections.push_back(Tips(report));
  sections.push_back(Unfinished(report));
  sections.push_back(Exceptions(report));
  sections.push_back(OperatorExceptions(report));
  sections.push_back(Operators(report));
  sections.push_back(Classes(report));
  sections.push_back(Products(report));
  sections.push_back(Hours(report, bar));
  sections.push_back(Tapes(report));
  return sections;
}

std::string ScopeText(const Report& report) {
  const std::vector<TapeFigures>& tapes = report.figures.tapes;
  const size_t sites = report.figures.sites.size();
  // One site alone is not worth a mention, so the count appears from two on.
  const std::string of_sites = sites > 1 ? std::to_string(sites) + " sites, " : "";
  if (tapes.size() == 1) {
    return of_sites + tapes[0].name + (tapes[0].date ? " (" + tapes[0].date->Text() + ")" : "");
  }
  // The earliest and the latest date, found by comparing, as nothing here requires the tapes to be
  // in order of date. Tapes without a date are counted but do not affect the range.
  std::optional<BusinessDate> first, last;
  for (const TapeFigures& t : tapes) {
    if (!t.date) continue;
    if (!first || *t.date < *first) first = t.date;
    if (!last || *last < *t.date) last = t.date;
  }
  std::string text = of_sites + std::to_string(tapes.size()) + " tapes";
  if (first) {
    text += ", " + first->Text();
    // Tapes all of one day show that date once. `last` is set whenever `first` is, so reading it
    // here is sound.
    if (*last != *first) text += " to " + last->Text();
  }
  return text;
}

std::string PlainText(const Report& report, std::string_view line_end, bool utf8) {
  std::string out;
  auto line = [&](const std::string& text) {
    // Conversion is the last step: a character that takes several bytes in UTF-8 would have upset
    // the padding had it come earlier.
    out += utf8 ? Cp437ToUtf8(text) : text;
    out += line_end;
  };
  // Cut to 80 columns while still CP437, where a byte is a whole character; after conversion the
  // cut could split one.
  line(("Sales report: " + ScopeText(report)).substr(0, 80));
  for (const Section& s : LayOut(report, '#')) {
    line("");
    line(s.title);
    if (!s.heading.empty()) line(s.heading);
    for (const std::string& text : s.lines) line(text);
  }
  return out;
}

}  // namespace velp::report
