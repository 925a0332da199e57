// The scan of the floor plan for table numbers and the writing of Tables.dat.
#include <algorithm>
#include <string>

#include "shared/io/recordfile.h"
#include "shared/records/table_record.h"
#include "tablebuilder/builder.h"

namespace velp::tablebuilder {

namespace {

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

TableScan ScanLayout(const Screen& screen) {
  TableScan scan;
  for (int r = 1; r <= kScanRows; ++r) {
    int c = 1;
    while (c < Screen::kCols) {
      const uint8_t first = screen.at(r, c).ch;
      if (!IsDigit(first)) {
        ++c;
        continue;
      }
      TableMark mark;
      mark.row = r;
      mark.col = c;
      mark.digits = std::string(1, static_cast<char>(first));
      const uint8_t second = screen.at(r, c + 1).ch;
      if (IsDigit(second)) mark.digits += static_cast<char>(second);
      mark.table = std::stoi(mark.digits);
      scan.row[mark.table] = r;
      // A one-digit mark is stored one column to its left, so that the "##" picture puts the
      // digit on the mark; in column 1 that would be column 0, which no screen has.
      scan.col[mark.table] = mark.digits.size() == 2 ? c : std::max(c - 1, 1);
      scan.marks.push_back(mark);
      c += 2;
    }
  }
  return scan;
}

std::vector<std::string> MarkReports(const TableScan& scan) {
  std::vector<std::string> out;
  for (const TableMark& m : scan.marks) {
    if (m.digits.size() != 1 || m.col != 1 || m.table == 0) continue;
    out.push_back("table " + m.digits + " at row " + std::to_string(m.row) +
                  ", column 1: a one-digit mark in column 1 is shown one column to its right; " +
                  "move it right by one column");
  }
  return out;
}

void ReprintMarks(Screen& screen, const TableScan& scan) {
  const uint8_t red = MakeAttribute(4, 0);
  for (const TableMark& m : scan.marks) {
    for (size_t i = 0; i < m.digits.size(); ++i) {
      screen.PutCell(m.row, m.col + static_cast<int>(i), static_cast<uint8_t>(m.digits[i]), red);
    }
  }
  screen.SetColor(7, 0);
}

void WriteTables(const TableScan& scan, std::string_view dos_path) {
  RecordFile file = RecordFile::Open(dos_path, TableRecord::kSize, {.write = true, .create = true});
  TableRecord record;  // one buffer for all records, as the row and column carry over
  for (int n = 1; n <= kTables; ++n) {
    if (scan.row[n] > 0) {
      record.SetInt(TableRecord::kRow, scan.row[n]);
      record.SetInt(TableRecord::kColumn, scan.col[n]);
      record.SetText(TableRecord::kStatus, " ");
    } else {
      record.SetText(TableRecord::kStatus, "X");
    }
    file.Write(n, record.span());
  }
  file.Close();
}

}  // namespace velp::tablebuilder
