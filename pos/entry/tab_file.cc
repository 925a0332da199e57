#include "pos/entry/tab_file.h"

#include "pos/core/handlers.h"
#include "shared/records/tape.h"

namespace velp::pos {

using R = CheckLineRecord;

bool TabHeaderSound(const CheckLineRecord& header, long records) {
  const long next_free = header.Int(R::kProductPage);
  return next_free >= 2 && next_free <= records + 1;
}

std::string CurrentTabName(const Station& st) {
  return TabFileName(st.files.tab_directory, static_cast<float>(st.entry.table));
}

RecordFile OpenCurrentTab(Station& st) {
  const std::string name = CurrentTabName(st);
  RecordFile tab = st.handlers.Run([&] {
    return RecordFile::Open(name, R::kSize, {.write = true, .create = true, .durable = true});
  });
  if (st.handlers.Run([&] { return tab.Count(); }) == 0) {
    WriteTabRecord(st, tab, 1, R::EmptyTabHeader());
  }
  return tab;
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

long AppendTabRecord(Station& st, RecordFile& tab, bool product_or_special,
                     const std::function<void(CheckLineRecord&)>& fill) {
  CheckLineRecord buffer;
  ReadTabRecord(st, tab, 1, buffer);
  const long r = buffer.Int(R::kProductPage);
  if (product_or_special) {
    buffer.SetInt(R::kOperator, st.signed_on.current);
    WriteTabRecord(st, tab, 1, buffer);
  }
  fill(buffer);
  WriteTabRecord(st, tab, r, buffer);
  ReadTabRecord(st, tab, 1, buffer);
  // Encoded before the write: a tab of 32767 records ends the program with error 6 here.
  st.handlers.Run([&] { buffer.SetInt(R::kProductPage, static_cast<double>(r + 1)); });
  WriteTabRecord(st, tab, 1, buffer);
  return r;
}

}  // namespace velp::pos
