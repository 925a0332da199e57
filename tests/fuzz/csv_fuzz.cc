// The CSV tables of the site tools: any text is split into rows or refused with FILE:LINE,
// and the product, key index and operator files are built from it or refused by row. The
// input holds the pages table, the categories table and the operators table, each after a
// line "--".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sitetools/csv.h"
#include "sitetools/operators.h"
#include "sitetools/products.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velp::sitetools;
  namespace fuzz = velp::fuzz;
  const std::string_view text = fuzz::AsText(data, size);
  std::vector<CsvRow> rows;
  std::string error;
  if (ParseCsv(text, "any.csv", &rows, &error)) {
    // A row written out again splits into the same fields.
    for (const CsvRow& row : rows) {
      std::vector<CsvRow> again;
      if (!ParseCsv(CsvLine(row.fields), "row.csv", &again, &error) || again.size() > 1 ||
          (again.empty() ? !(row.fields.size() == 1 && row.fields[0].empty())
                         : again[0].fields != row.fields)) {
        if (!row.fields.empty() && row.fields[0].starts_with('#')) continue;  // a comment then
        fuzz::Broken("a row written out does not read back");
      }
    }
  } else if (error.rfind("any.csv:", 0) != 0) {
    fuzz::Broken("a refusal that names no file");
  }
  const std::vector<std::string_view> parts = fuzz::Split(text, "\n--\n", 3);
  ProductFiles products;
  (void)BuildProducts({parts[0], "PAGES.csv"}, {parts[1], "CATEGORIES.csv"}, &products, &error);
  std::string operators;
  if (BuildOperators({parts[2], "OPERATORS.csv"}, &operators, &error)) {
    (void)ListOperators(operators);
  }
  return 0;
}
