// Comma-separated text as RFC 4180 writes it: fields joined by commas, a field in double quotes
// may hold commas, line ends and doubled quotes. Lines are ended by CR LF or LF. A line whose
// first character is '#' is a comment, and blank lines are skipped. The first row names the
// columns; rows are read by column name.
#ifndef VELP_SITETOOLS_CSV_H_
#define VELP_SITETOOLS_CSV_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velp::sitetools {

struct CsvRow {
  int line = 0;  // line on which the row starts
  std::vector<std::string> fields;
};

// Splits text into rows. Returns false with *error "FILE:LINE: message" on an unclosed quote
// or text after a closing quote.
bool ParseCsv(std::string_view text, std::string_view file_name, std::vector<CsvRow>* rows,
              std::string* error);

// Rows of a table with a header row, read by column name (names compared without regard to
// case). Every name in `required` must be a column; every column must be in `known`.
class CsvTable {
 public:
  bool Load(std::string_view text, std::string_view file_name,
            const std::vector<std::string>& known, const std::vector<std::string>& required,
            std::string* error);

  size_t size() const { return rows_.size(); }
  int line(size_t row) const { return rows_[row].line; }
  // The field of column `name` in row `row`; "" when the column is absent or the row short.
  const std::string& Get(size_t row, const std::string& name) const;
  // Extra fields past the header's columns, for a refusal.
  bool HasExtraFields(size_t row) const;

 private:
  std::map<std::string, size_t> columns_;
  std::vector<CsvRow> rows_;
  size_t width_ = 0;
};

// "a control character (0x0D)" for the first control character of a cell (bytes 0x00-0x1F and
// 0x7F, such as a CR or LF a quoted field may hold), which no record field should keep;
// nullopt when there is none.
std::optional<std::string> ControlCharacter(std::string_view cell);

// One row of CSV text, fields quoted where needed, ended by LF.
std::string CsvLine(const std::vector<std::string>& fields);

}  // namespace velp::sitetools

#endif  // VELP_SITETOOLS_CSV_H_
