// The end never moves back past the first line: a tab keeps its header (next free record 2)
// and a tape its opening record (count 1), whatever the files hold.
#include "pos/entry/void_entry.h"

#include <algorithm>

#include "pos/core/station_files.h"
#include "pos/entry/tab_file.h"
#include "shared/records/status_record.h"

namespace velp::pos {
namespace {

using R = CheckLineRecord;

// Whether the entry's lines are the tab's last records, in order: nothing was written after
// them. A line without a known record counts as such, as the tab of one station always is.
bool EntryEndsTheTab(const Entry& e, long next_free) {
  const long first = next_free - e.line_count();
  for (int k = 1; k <= e.line_count(); ++k) {
    const long r = e.line(k).record;
    if (r != 0 && r != first + k - 1) return false;
  }
  return true;
}

}  // namespace

Outcome VoidEntry(Station& st) {
  Entry& e = st.entry;
  if (e.line_count() < 1) return Outcome::kRedraw;
  if (e.table != 0) {
    const bool sound = WithCurrentTab(st, [&](RecordFile& tab, CheckLineRecord& header) {
      const long next_free = header.Int(R::kProductPage);
      if (EntryEndsTheTab(e, next_free)) {
        header.SetInt(R::kProductPage, std::max(2L, next_free - e.line_count()));
        WriteTabRecord(st, tab, 1, header);
        return;
      }
      // Another station has written to this shared tab since: moving the end back would drop
      // its lines, so the entry's own lines are voided where they stand.
      for (int k = 1; k <= e.line_count(); ++k) {
        const long r = e.line(k).record;
        if (r < 2 || r >= next_free) continue;  // emptied by a payment meanwhile
        CheckLineRecord line;
        ReadTabRecord(st, tab, r, line);
        if (line.Text(R::kLineClass) == "Z") continue;
        line.SetText(R::kLineClass, "Z");
        line.SetText(R::kLineCode, "05");
        WriteTabRecord(st, tab, r, line);
      }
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
