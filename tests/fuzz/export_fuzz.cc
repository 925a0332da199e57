// The tape export of any record: one line of 23 quoted columns that the site tools' CSV reader
// splits into exactly 23 fields, whatever the record's bytes (quotes, commas, line ends).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "shared/records/checkline_record.h"
#include "sitetools/csv.h"
#include "tapeexport/export.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velp;
  for (size_t at = 0; at < size || at == 0; at += CheckLineRecord::kSize) {
    CheckLineRecord record;
    std::memcpy(record.bytes.data(), data + at, std::min(size - at, CheckLineRecord::kSize));
    const std::string line = tapeexport::ExportLine(record);
    std::vector<sitetools::CsvRow> rows;
    std::string error;
    if (!sitetools::ParseCsv(line + "\r\n", "testqa.dat", &rows, &error) || rows.size() != 1 ||
        rows[0].fields.size() != 23) {
      fuzz::Broken("an exported line is not one row of 23 columns");
    }
    if (size == 0) break;
  }
  return 0;
}
