// The report's figures as rows, one per figure: section, key, lines, quantity, amount (two
// decimals). The CSV writes them as they are and the HTML page shows them, so both say the
// same to the cent. In the CSV, fields are quoted as RFC 4180 asks (a field holding a comma, a
// double quote or a line end is quoted, its quotes doubled), rows end with CR LF, and keys
// are UTF-8 (descriptions and names are stored in code page 437).
#ifndef VELP_REPORT_CSV_H_
#define VELP_REPORT_CSV_H_

#include <string>
#include <vector>

#include "report/report.h"

namespace velp::report {

// One figure as the CSV writes it, before quoting: the key as stored (code page 437), the
// counts and the amount as text; "" for a figure that is no count.
struct FigureRow {
  std::string section;
  std::string key;
  std::string lines;
  std::string quantity;
  std::string amount;
};

// The totals (sales, tax, opening, cash_out, overring, cancelled, drawer, checks, rounding,
// cash_tenders, drawer_cash, drawer_cash_incomplete when a tape without a journal has checks, tips,
// unfinished), the open tabs when the report covers the current tape (section open_tab, key
// the table number, "G:" before it for a tab of the network drive), the journals' figures
// (tender by name, tender_unknown by tape for each tape without a journal, tip by operator,
// unfinished by "TAPE CHECK", exception by kind for the kinds that happened,
// exception_operator by "OPERATOR KIND"), then the rows of every operator, class, product,
// hour and tape, in the order the text form shows them. A figure that is no count leaves
// lines or quantity empty.
std::vector<FigureRow> FigureRows(const Report& report);

// The header row, then FigureRows(report).
std::string CsvText(const Report& report);

}  // namespace velp::report

#endif  // VELP_REPORT_CSV_H_
