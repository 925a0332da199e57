// One register tape record on one screen row of check recall: which field stands at which
// column and how it is written. The columns leave a gap between fields; a picture too narrow
// for its value ("%" and the whole value) runs into the gap and is cut by the field after it,
// because the fields are written left to right.
#ifndef VELP_RECALL_LINE_LAYOUT_H_
#define VELP_RECALL_LINE_LAYOUT_H_

#include <string>

#include "shared/records/checkline_record.h"
#include "shared/screen/console.h"

namespace velp::recall {

struct LineColumn {
  const char* name;
  int col;
  std::string (*text)(const CheckLineRecord& line, long record_number);
};

// Writes record `record_number` of the tape at `row` in the console's current colour, its
// columns in this order: description 2, operator 24, quantity 27, price 31, tax 39, amount 47,
// line class 55, time 57, record number 63, table 68, condiment 71, line code 73, check
// number 75.
void WriteTapeLine(Console& console, int row, const CheckLineRecord& line, long record_number);

}  // namespace velp::recall

#endif  // VELP_RECALL_LINE_LAYOUT_H_
