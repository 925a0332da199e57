/*
 * Turns CSV text into rows that can be read by column name, and turns fields back into CSV text.
 * ParseCsv does the splitting and knows nothing of columns; CsvTable::Load runs it, checks the
 * first row as the header and keeps the rest. Load must succeed before rows are read with Get or
 * HasExtraFields. Each row carries the line it started on, so later refusals can point into the
 * source text. CsvLine is the writing side, and quotes what ParseCsv would otherwise read
 * differently.
 */
#include "sitetools/csv.h"

#include <cstdio>

#include "shared/base/text.h"

namespace velp::sitetools {

// A single pass in which i is the next unread byte and line its line number. On failure *rows
// keeps the rows finished before the error, so callers should go by the return value.
bool ParseCsv(std::string_view text, std::string_view file_name, std::vector<CsvRow>* rows,
              std::string* error) {
  // Left in place, the mark would stick to the first column name, or hide a '#' that starts the
  // text.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // spreadsheet BOM
  rows->clear();
  size_t i = 0;
  int line = 1;
  auto fail = [&](int at, const std::string& message) {
    *error = std::string(file_name) + ":" + std::to_string(at) + ": " + message;
    return false;
  };
  while (i < text.size()) {
    // A row starts here: a comment, a blank line or fields.
    if (text[i] == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      if (i < text.size()) ++i;
      ++line;
      continue;
    }
    // Only a truly empty line is skipped; one holding just spaces becomes a row with one field.
    if (text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      i += text[i] == '\r' ? 2 : 1;
      ++line;
      continue;
    }
    CsvRow row;
    row.line = line;
    std::string field;
    bool row_done = false;
    // Each pass reads one field. The end-of-text tests matter after a final comma: "a," comes back
    // here with nothing left and adds an empty second field.
    while (!row_done) {
      field.clear();
      if (i < text.size() && text[i] == '"') {
        // Line ends inside the quotes advance line, so the opening line is kept for the error
        // message.
        int quote_line = line;
        ++i;
        for (;;) {
          if (i >= text.size()) return fail(quote_line, "a quoted field is not closed");
          char c = text[i];
          if (c == '"') {
            // A doubled quote stands for one quote and does not close the field: "a""b" gives a"b.
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (c == '\n') ++line;
          field += c;
          ++i;
        }
        // Steps over the CR of a CR LF. A CR without an LF stays and is refused by the next test.
        if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (i < text.size() && text[i] != ',' && text[i] != '\n') {
          return fail(line, "text after a closing quote");
        }
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\n') {
          if (text[i] == '"') return fail(line, "a quote inside an unquoted field");
          field += text[i];
          ++i;
        }
        // The loop above took the CR of a CR LF as field text.
        if (!field.empty() && field.back() == '\r') field.pop_back();
      }
      row.fields.push_back(field);
      if (i >= text.size()) {
        row_done = true;
      } else if (text[i] == ',') {
        ++i;
      } else {  // '\n'
        ++i;
        ++line;
        row_done = true;
      }
    }
    rows->push_back(std::move(row));
  }
  return true;
}

bool CsvTable::Load(std::string_view text, std::string_view file_name,
                    const std::vector<std::string>& known, const std::vector<std::string>& required,
                    std::string* error) {
  std::vector<CsvRow> rows;
  if (!ParseCsv(text, file_name, &rows, error)) return false;
  if (rows.empty()) {
    *error = std::string(file_name) + ":1: no header row";
    return false;
  }
  const CsvRow& header = rows[0];
  auto fail = [&](const std::string& message) {
    *error = std::string(file_name) + ":" + std::to_string(header.line) + ": " + message;
    return false;
  };
  columns_.clear();
  for (size_t c = 0; c < header.fields.size(); ++c) {
    std::string name = ToLower(Trim(header.fields[c]));
    bool ok = false;
    // Only the header's name is trimmed and lowered, so the names in known and required, and those
    // passed to Get, must be lower case.
    for (const std::string& k : known) ok = ok || k == name;
    if (!ok) return fail("unknown column \"" + header.fields[c] + "\"");
    if (columns_.count(name)) return fail("column \"" + name + "\" given twice");
    columns_[name] = c;
  }
  for (const std::string& r : required) {
    if (!columns_.count(r)) return fail("no column \"" + r + "\"");
  }
  width_ = header.fields.size();
  // Row 0 of the table is therefore the first row after the header.
  rows_.assign(rows.begin() + 1, rows.end());
  return true;
}

const std::string& CsvTable::Get(size_t row, const std::string& name) const {
  // Static, so that a reference to it outlives the call. The row itself is not checked: it must be
  // below size().
  static const std::string kEmpty;
  auto it = columns_.find(name);
  if (it == columns_.end() || it->second >= rows_[row].fields.size()) return kEmpty;
  return rows_[row].fields[it->second];
}

bool CsvTable::HasExtraFields(size_t row) const {
  const auto& f = rows_[row].fields;
  // Empty surplus fields are let through: under a two-column header "a,b,," has no extra fields,
  // but "a,b,,x" has.
  for (size_t c = width_; c < f.size(); ++c) {
    if (!f[c].empty()) return true;
  }
  return false;
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t n = 0; n < fields.size(); ++n) {
    const std::string& f = fields[n];
    if (n > 0) out += ',';
    // A leading '#' or byte order mark matters only in the first field, where it would start the
    // line. The field say "hi" is written as "say ""hi""".
    bool quote = f.find_first_of(",\"\r\n") != std::string::npos ||
                 (!f.empty() && (f.front() == ' ' || f.back() == ' ' || f.front() == '\t')) ||
                 (n == 0 && !f.empty() && f.front() == '#') ||
                 (n == 0 && f.starts_with("\xEF\xBB\xBF"));  // else read as the text's BOM
    if (!quote) {
      out += f;
      continue;
    }
    out += '"';
    for (char c : f) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += '\n';
  return out;
}

std::optional<std::string> ControlCharacter(std::string_view cell) {
  for (char ch : cell) {
    // Where char is signed, bytes from 0x80 up are negative and would count as control characters
    // without this cast.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7F) continue;
    char text[40];
    std::snprintf(text, sizeof text, "a control character (0x%02X)", c);
    return std::string(text);
  }
  return std::nullopt;
}

}  // namespace velp::sitetools
