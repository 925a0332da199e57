/*
 * Opens tab files and checks their headers before use. OpenSoundTab builds on OpenTab and hands
 * the open file to its caller, who must close it; a damaged tab is closed here.
 */
#include "pos/tabs/open_tab.h"

#include "pos/entry/tab_file.h"
#include "shared/records/tab_redo.h"

namespace velp::pos {

using R = CheckLineRecord;

RecordFile OpenTab(Station& st, const std::string& name) {
  RecordFile tab = st.handlers.Run([&] {
    RecordFile f =
        RecordFile::Open(name, R::kSize, {.write = true, .create = true, .durable = true});
    ReplayTabRedo(f);
    return f;
  });
  // Counted after the redo is replayed, so a stopped rewrite is finished before the file is judged
  // empty.
  if (st.handlers.Run([&] { return tab.Count(); }) == 0) {
    WriteTabRecord(st, tab, 1, R::EmptyTabHeader());
  }
  return tab;
}

std::optional<OpenedTab> OpenSoundTab(Station& st, const std::string& name) {
  OpenedTab opened{OpenTab(st, name), {}};
  ReadTabRecord(st, opened.file, 1, opened.header);
  const long records = st.handlers.Run([&] { return opened.file.Count(); });
  if (!TabHeaderSound(opened.header, records)) {
    st.handlers.Run([&] { opened.file.Close(); });
    ReportDamagedTab(st, name);
    return std::nullopt;
  }
  return opened;
}

long NextFreeRecord(const CheckLineRecord& header) { return header.Int(R::kProductPage); }

}  // namespace velp::pos
