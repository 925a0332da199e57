// The current table's tab file as item entry uses it: opened for update (created with the
// empty tab header when the table has none yet), and written only while its header is sound.
//
// A header is sound when its next free record number lies between 2 (no lines) and one past
// the file's last record. A damaged header is never written through: the station says so on
// row 25 with the file's name and leaves every file as it was.
#ifndef VELP_POS_ENTRY_TAB_FILE_H_
#define VELP_POS_ENTRY_TAB_FILE_H_

#include <string>

#include "pos/core/station.h"
#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"

namespace velp::pos {

// The number the row 25 message of a damaged tab header shows ("bad record number").
inline constexpr int kErrBadRecordNumber = 63;

bool TabHeaderSound(const CheckLineRecord& header, long records);

// The current table's tab file name in the tab directory.
std::string CurrentTabName(const Station& st);

// Opens `dos_path` for update. A missing (or empty) file is created holding only the header
// of a tab never used (operator 0, next free record 2), on disk with its directory entry
// before this returns. Throws Error.
RecordFile OpenOrCreateTab(const std::string& dos_path);

// "Damaged tab header in c:\PROD\tab12.chk" with the message line routine.
void ReportDamagedTab(Station& st, const std::string& dos_path);

// Opens the current table's tab file under the handler in force, reads its header and, when
// it is sound, runs op(tab, header) with the file still open and locked. A damaged header is
// reported and op does not run. Returns whether op ran.
template <class Op>
bool WithCurrentTab(Station& st, Op&& op) {
  const std::string name = CurrentTabName(st);
  const bool sound = st.handlers.Run([&] {
    RecordFile tab = OpenOrCreateTab(name);
    CheckLineRecord header;
    tab.ReadRequired(1, header.span());
    if (!TabHeaderSound(header, tab.Count())) return false;
    op(tab, header);
    return true;
  });
  if (!sound) ReportDamagedTab(st, name);
  return sound;
}

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_TAB_FILE_H_
