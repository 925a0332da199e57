// Opening a tab file by name, as the send, the tab screen and payment do: for update, so
// locked against other stations for as long as it stays open (another station's open waits
// with "Tab in use..... Please Wait" meanwhile); a missing file is created holding the header
// of a tab never used, and a rewrite by the tab sorter that was stopped is completed first.
#ifndef VELP_POS_TABS_OPEN_TAB_H_
#define VELP_POS_TABS_OPEN_TAB_H_

#include <optional>
#include <string>

#include "pos/core/station.h"
#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"

namespace velp::pos {

// The tab `name` opened (every operation under the handler in force).
RecordFile OpenTab(Station& st, const std::string& name);

// An open tab and its header, read when it was opened.
struct OpenedTab {
  RecordFile file;
  CheckLineRecord header;
};

// OpenTab, then its header read. A header that is not sound (its next free record number not
// between 2 and one past the last record) is reported on row 25 with the file's name, the file
// is closed unchanged and nothing is returned.
std::optional<OpenedTab> OpenSoundTab(Station& st, const std::string& name);

// Next free record number of a sound header: the record after the tab's last line.
long NextFreeRecord(const CheckLineRecord& header);

}  // namespace velp::pos

#endif  // VELP_POS_TABS_OPEN_TAB_H_
