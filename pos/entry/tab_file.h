// The current table's tab file as item entry uses it: opened for update (created with the
// empty tab header when the table has none yet), and written only while its header is sound.
//
// A header is sound when its next free record number lies between 2 (no lines) and one past
// the file's last record. A damaged header is never written through: the station says so on
// row 25 with the file's name and leaves every file as it was.
#ifndef VELP_POS_ENTRY_TAB_FILE_H_
#define VELP_POS_ENTRY_TAB_FILE_H_

#include <functional>
#include <string>

#include "pos/core/station.h"
#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"

namespace velp::pos {

bool TabHeaderSound(const CheckLineRecord& header, long records);

// The current table's tab file name in the tab directory.
std::string CurrentTabName(const Station& st);

// Opens the current table's tab file for update under the handler in force. A missing (or
// empty) file is created holding only the header of a tab never used (operator 0, next free
// record 2), on disk with its directory entry before this returns; the choice is made under
// the file's lock, so of two stations first using a table only one writes the header.
RecordFile OpenCurrentTab(Station& st);

// "Damaged tab header in c:\PROD\tab12.chk" with the message line routine and error 63 (bad
// record number).
void ReportDamagedTab(Station& st, const std::string& dos_path);

// Record n of an open tab file, read or written under the handler in force.
void ReadTabRecord(Station& st, const RecordFile& tab, long n, CheckLineRecord& out);
void WriteTabRecord(Station& st, RecordFile& tab, long n, const CheckLineRecord& record);

// The tab line append on a tab whose header is sound: record 1 is read into a buffer (and for
// a product or special line its operator set to the current one and written), `fill` sets the
// line's fields over the header's, the line is written as the header's next free record r, and
// the header's next free record becomes r + 1. Returns r.
long AppendTabRecord(Station& st, RecordFile& tab, bool product_or_special,
                     const std::function<void(CheckLineRecord&)>& fill);

// Opens the current table's tab file, reads its header and, when it is sound, runs op(tab,
// header) with the file still open and locked. A damaged header is reported and op does not
// run. Returns whether op ran.
template <class Op>
bool WithCurrentTab(Station& st, Op&& op) {
  RecordFile tab = OpenCurrentTab(st);
  CheckLineRecord header;
  ReadTabRecord(st, tab, 1, header);
  const long records = st.handlers.Run([&] { return tab.Count(); });
  if (!TabHeaderSound(header, records)) {
    tab.Close();
    ReportDamagedTab(st, CurrentTabName(st));
    return false;
  }
  op(tab, header);
  return true;
}

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_TAB_FILE_H_
