// The end never moves back past the first line: a tab keeps its header (next free record 2)
// and a tape its opening record (count 1), whatever the files hold.
#include "pos/entry/void_entry.h"

#include <algorithm>

#include "pos/core/startup.h"
#include "pos/entry/tab_file.h"
#include "shared/records/status_record.h"

namespace velp::pos {

Outcome VoidEntry(Station& st) {
  Entry& e = st.entry;
  if (e.line_count() < 1) return Outcome::kRedraw;
  if (e.table != 0) {
    const bool sound = WithCurrentTab(st, [&](RecordFile& tab, CheckLineRecord& header) {
      const long next_free = header.Int(CheckLineRecord::kProductPage);
      header.SetInt(CheckLineRecord::kProductPage, std::max(2L, next_free - e.line_count()));
      WriteTabRecord(st, tab, 1, header);
    });
    // A damaged tab is left as it is; the message stays on row 25 until a key is pressed,
    // then the entry is let go all the same, so the station is not stuck on the table.
    if (!sound) st.console.WaitKey();
    e.table = 0;
    e.banner.clear();
    return Outcome::kRedraw;
  }
  StatusRecord status = ReadStatusRecord(st);
  const long count = status.Int(StatusRecord::kRecordCount);
  status.SetInt(StatusRecord::kRecordCount, std::max(1L, count - e.line_count()));
  WriteStatusRecord(st, status);
  return Outcome::kRedraw;
}

}  // namespace velp::pos
