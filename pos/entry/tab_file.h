// Tab files as the station opens them: for update, so locked against other stations for as
// long as they stay open (another station's open waits with "Tab in use..... Please Wait"
// meanwhile); a missing file is created holding the header of a tab never used, and a send, a
// rewrite by the tab sorter or a payment that was stopped is settled first (a stopped send's
// jobs printed again under the station's printer handlers). Item entry, the send, the tab
// screen and payment all open tabs here.
//
// A header is sound when its next free record number lies between 2 (no lines) and one past
// the file's last record. A damaged header is never written through: the station says so on
// row 25 with the file's name and leaves every file as it was.
#ifndef VELP_POS_ENTRY_TAB_FILE_H_
#define VELP_POS_ENTRY_TAB_FILE_H_

#include <optional>
#include <string>

#include "pos/core/station.h"
#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"

namespace velp::pos {

bool TabHeaderSound(const CheckLineRecord& header, long records);

// The tab file of `table` in the tab directory in use.
std::string TabName(const Station& st, int table);
// The current table's tab file.
std::string CurrentTabName(const Station& st);

// The tab `name` opened for update (every operation under the handler in force). A missing
// (or empty) file is created holding only the header of a tab never used (operator 0, next
// free record 2), on disk with its directory entry before this returns; the choice is made
// under the file's lock, so of two stations first using a table only one writes the header.
RecordFile OpenTab(Station& st, const std::string& name);

// An open tab and its header, read when it was opened.
struct OpenedTab {
  RecordFile file;
  CheckLineRecord header;
};

// OpenTab, then its header read. A header that is not sound is reported on row 25 with the
// file's name, the file is closed unchanged and nothing is returned.
std::optional<OpenedTab> OpenSoundTab(Station& st, const std::string& name);

// "Damaged tab header in c:\PROD\tab12.chk" with the message line routine and error 63 (bad
// record number).
void ReportDamagedTab(Station& st, const std::string& dos_path);

// Record n of an open tab file, read or written under the handler in force.
void ReadTabRecord(Station& st, const RecordFile& tab, long n, CheckLineRecord& out);
void WriteTabRecord(Station& st, RecordFile& tab, long n, const CheckLineRecord& record);

}  // namespace velp::pos

#endif  // VELP_POS_ENTRY_TAB_FILE_H_
