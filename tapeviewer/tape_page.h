// One page of the register tape viewer: the record window the tape is read into, the loading of
// a page from the tape file and the drawing of its nine records.
//
// The window keeps a record read in the slot of its record number until the record is read
// again; a slot never read is all zero bytes. Record numbers have no upper bound, so a tape that
// has grown past the 500 records it was made with is shown whole, yet the window holds only the
// last kWindowRecords record numbers' worth of slots (the page shown and its neighbours, with
// room to spare): its memory stays the same however far the tape is paged.
#ifndef VELP_TAPEVIEWER_TAPE_PAGE_H_
#define VELP_TAPEVIEWER_TAPE_PAGE_H_

#include <string>
#include <string_view>
#include <vector>

#include "shared/records/checkline_record.h"
#include "shared/screen/screen.h"

namespace velp::tapeviewer {

inline constexpr int kPageRecords = 9;   // records shown on one page
inline constexpr int kLoadRecords = 10;  // records a page load reads, from its top on
inline constexpr int kFirstRow = 5;      // screen row of the top record; each record takes two

class RecordWindow {
 public:
  // Slots held: record n shares its place with n + kWindowRecords, n + 2 * kWindowRecords, ...
  // A page load stores at most 10 consecutive records, so it never drops a record of the page
  // it shows.
  static constexpr long kWindowRecords = 128;

  RecordWindow();

  // Slot n (from 1): the record last read as n, or all zero bytes when n was never read or its
  // place has since been taken by a record far from it.
  const CheckLineRecord& Slot(long n) const;
  void Store(long n, const CheckLineRecord& record);
  // The highest record number stored so far.
  long size() const { return highest_; }

 private:
  std::vector<CheckLineRecord> slots_;
  std::vector<long> held_;  // the record number each slot holds, 0 for none
  long highest_ = 0;
  CheckLineRecord zero_;
};

// Opens the tape read-only (no lock, so a station keeps appending meanwhile), reads records
// top, top + 1, ... into `window` while the record number is below top + 10 and the last read
// found a whole record, and closes the file. Returns the file's record count: its length in
// bytes divided by 108, a record cut short counting as its fraction. Throws Error.
double LoadPage(std::string_view dos_path, long top, RecordWindow& window);

// Paging by nine: PgDn moves only while top + 9 is less than the record count, PgUp never
// above record 1.
long NextTop(long top, double record_count);
long PreviousTop(long top);

// The cells of the record number, columns 2-7 before the time at column 8.
inline constexpr size_t kRecordNumberRoom = 6;

// The record number through "####" ("  12", "%10000"), kept to the six columns before the
// time: from 100000 on its digits without the "%", past six digits its last six.
std::string RecordNumberText(long n);

// The operator number as a number is written (" 5", " 12", "-3") in a field of three, so a
// shorter number covers all of a longer one written before it; a wider one (no operator
// number) is "%" and its digits.
std::string OperatorText(const CheckLineRecord& record);
// The table number as "##", or two blanks for a direct-sale line (the field holds two blanks).
std::string TableText(const CheckLineRecord& record);

// Writes record `n` on screen row `row` (its description on row + 1), field by field at the
// viewer's columns. Nothing is cleared first: every field is written at its full width.
void ShowRecord(Screen& screen, int row, long n, const CheckLineRecord& record);

// Writes slots top to top + 8 at rows 5, 7, ... 21.
void ShowPage(Screen& screen, const RecordWindow& window, long top);

}  // namespace velp::tapeviewer

#endif  // VELP_TAPEVIEWER_TAPE_PAGE_H_
