#include "pos/entry/tab_file.h"

#include "pos/core/handlers.h"
#include "shared/records/tape.h"

namespace velp::pos {

bool TabHeaderSound(const CheckLineRecord& header, long records) {
  const long next_free = header.Int(CheckLineRecord::kProductPage);
  return next_free >= 2 && next_free <= records + 1;
}

std::string CurrentTabName(const Station& st) {
  return TabFileName(st.files.tab_directory, st.entry.table);
}

RecordFile OpenOrCreateTab(const std::string& dos_path) {
  RecordFile tab = RecordFile::Open(dos_path, CheckLineRecord::kSize,
                                    {.write = true, .create = true, .durable = true});
  // Decided under the lock, so of two stations first using a table only one writes it.
  if (tab.Count() == 0) tab.Write(1, CheckLineRecord::EmptyTabHeader().span());
  return tab;
}

void ReportDamagedTab(Station& st, const std::string& dos_path) {
  MessageLine(st.console, kErrBadRecordNumber, "Damaged tab header in " + dos_path);
}

}  // namespace velp::pos
