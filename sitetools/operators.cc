/*
 * Builds the operator file from CSV text and lists such a file for a person to read. A record's
 * place in the file is the operator's number, so the build gathers the checked rows in a map and
 * then writes a record for each number up to the highest, with free records in the gaps.
 * PasswordProblem and MakeOperator deal with a single record, and the command that makes a new
 * site uses them too.
 */
#include "sitetools/operators.h"

#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "shared/base/cp437.h"
#include "shared/base/text.h"
#include "shared/records/operator_record.h"
#include "sitetools/csv.h"

namespace velp::sitetools {
namespace {

constexpr int kMaxOperator = 99;

// Four digits at most keep v within 9999, so it cannot overflow. "007" gives 7; "-1", "1.5" and
// "12345" give nullopt.
std::optional<int> WholeNumber(std::string_view cell) {
  std::string s = Trim(cell);
  if (s.empty() || s.size() > 4) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

std::optional<std::string> PasswordProblem(std::string_view password) {
  // The password is reported by its length only, never shown.
  if (password.empty()) return "the password is empty";
  if (password.size() > OperatorRecord::kPassword.width) {
    return "the password has " + std::to_string(password.size()) + " characters; at most 8 fit";
  }
  // Bytes of a UTF-8 sequence are refused whether char is signed or not: they are either negative,
  // and so below 0x20, or above 0x7E.
  for (char c : password) {
    if (c < 0x20 || c > 0x7E) {
      return "the password may hold only characters typed on the keyboard (ASCII)";
    }
  }
  if (password.front() == ' ' || password.back() == ' ') {
    return "the password begins or ends with a blank";
  }
  if (password == OperatorRecord::kFreePassword) return "the password 99999999 marks a free record";
  return std::nullopt;
}

// Checks nothing: the caller must have tested level, lengths and password, and must pass the name
// in code page 437. The number is not part of the record.
OperatorRecord MakeOperator(int level, std::string_view name, std::string_view password) {
  OperatorRecord rec;
  rec.SetText(OperatorRecord::kPassword, password);
  rec.SetInt(OperatorRecord::kAccessLevel, level);
  rec.SetText(OperatorRecord::kName, name);
  rec.SetText(OperatorRecord::kReserved, "");
  return rec;
}

// bytes is set only once every row has passed; on failure it is left alone and error holds
// "NAME:LINE: reason".
bool BuildOperators(CsvSource operators, std::string* bytes, std::string* error) {
  const std::vector<std::string> columns = {"number", "level", "name", "password"};
  CsvTable t;
  if (!t.Load(operators.text, operators.name, columns, columns, error)) return false;
  auto fail = [&](int line, const std::string& reason) {
    *error = std::string(operators.name) + ":" + std::to_string(line) + ": " + reason;
    return false;
  };
  std::map<int, OperatorRecord> records;
  std::map<int, int> first_line;
  for (size_t r = 0; r < t.size(); ++r) {
    const int line = t.line(r);
    if (t.HasExtraFields(r)) return fail(line, "more fields than the header has columns");
    const std::string number_cell = Trim(t.Get(r, "number"));
    auto number = WholeNumber(number_cell);
    if (!number || *number < 1 || *number > kMaxOperator) {
      return fail(line, "operator number \"" + number_cell + "\" is not a number from 1 to 99");
    }
    auto [it, fresh] = first_line.emplace(*number, line);
    if (!fresh) {
      return fail(line, "operator " + std::to_string(*number) + " is given twice (first on line " +
                            std::to_string(it->second) + ")");
    }
    const std::string level_cell = Trim(t.Get(r, "level"));
    auto level = WholeNumber(level_cell);
    if (!level || *level < 1 || *level > 3) {
      return fail(line, "access level \"" + level_cell + "\" is not 1, 2 or 3");
    }
    const std::string& name_cell = t.Get(r, "name");
    if (auto control = ControlCharacter(name_cell)) return fail(line, "name holds " + *control);
    auto name = Utf8ToCp437(name_cell);
    if (!name) return fail(line, "name has a character with no code page 437 glyph");
    // Measured after conversion, since the field's width counts code page 437 bytes.
    if (name->size() > OperatorRecord::kName.width) {
      return fail(line, "name has " + std::to_string(name->size()) + " characters; 30 fit");
    }
    if (auto problem = PasswordProblem(t.Get(r, "password"))) return fail(line, *problem);
    OperatorRecord rec = MakeOperator(*level, *name, t.Get(r, "password"));
    records[*number] = rec;
  }
  if (records.empty()) return fail(1, "no operator is given");
  // The map is sorted, so its last key is the highest number. Operators 1 and 4 give four records,
  // with 2 and 3 free.
  const int highest = records.rbegin()->first;
  std::string out;
  for (int n = 1; n <= highest; ++n) {
    auto it = records.find(n);
    OperatorRecord rec = it != records.end() ? it->second : OperatorRecord::Free();
    out.append(reinterpret_cast<const char*>(rec.bytes.data()), rec.bytes.size());
  }
  *bytes = std::move(out);
  return true;
}

std::string ListOperators(std::string_view bytes) {
  std::string out = "number  level  name\n";
  const size_t size = OperatorRecord::kSize;
  // A last record that is cut short is still listed, its absent bytes read as 0. Empty input gives
  // the heading alone.
  for (size_t n = 1; (n - 1) * size < bytes.size(); ++n) {
    OperatorRecord rec;
    for (size_t b = 0; b < size; ++b) {
      size_t at = (n - 1) * size + b;
      rec.bytes[b] = at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : 0;
    }
    char head[32];
    if (rec.IsFree()) {
      std::snprintf(head, sizeof head, "%6zu  (free)\n", n);
      out += head;
      continue;
    }
    std::snprintf(head, sizeof head, "%6zu  %5d  ", n, rec.Int(OperatorRecord::kAccessLevel));
    std::string name = rec.Text(OperatorRecord::kName);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    out += head + Cp437ToUtf8(name) + "\n";
  }
  return out;
}

}  // namespace velp::sitetools
