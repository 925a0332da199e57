/*
 * Opens tab files and moves single records in and out of them, with each file operation run under
 * the station's handlers. OpenTab makes sure record 1, the header, exists; OpenSoundTab builds on
 * it, checks that header and hands over file and header together. The returned file stays open,
 * and so locked, until its holder lets it go.
 */
#include "pos/entry/tab_file.h"

#include "pos/core/handlers.h"
#include "pos/core/ticket_jobs.h"
#include "shared/records/tab_file.h"

namespace velp::pos {

using R = CheckLineRecord;

bool TabHeaderSound(const CheckLineRecord& header, long records) {
  const long next_free = TabHeader(header).NextFree();
  // A file of 5 records allows 2 to 6, where 6 means the next line extends the file.
  return next_free >= 2 && next_free <= records + 1;
}

std::string TabName(const Station& st, int table) {
  return TabFileName(st.files.tab_directory, static_cast<float>(table));
}

std::string CurrentTabName(const Station& st) { return TabName(st, st.entry.table()); }

RecordFile OpenTab(Station& st, const std::string& name) {
  RecordFile tab =
      st.handlers.Run([&] { return OpenTabFile(name, /*create=*/true, StationReprint(st)); });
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
    // Closed before the message is shown, so other stations are not kept waiting for this tab.
    st.handlers.Run([&] { opened.file.Close(); });
    ReportDamagedTab(st, name);
    return std::nullopt;
  }
  return opened;
}

void ReportDamagedTab(Station& st, const std::string& dos_path) {
  MessageLine(st.console, kErrBadRecordNumber, "Damaged tab header in " + dos_path);
}

void ReadTabRecord(Station& st, const RecordFile& tab, long n, CheckLineRecord& out) {
  st.handlers.Run([&] { tab.ReadRequired(n, out.span()); });
}

void WriteTabRecord(Station& st, RecordFile& tab, long n, const CheckLineRecord& record) {
  st.handlers.Run([&] { tab.Write(n, record.span()); });
}

}  // namespace velp::pos
