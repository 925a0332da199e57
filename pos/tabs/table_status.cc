#include "pos/tabs/table_status.h"

#include <algorithm>
#include <cctype>

#include "shared/records/table_record.h"

namespace velp::pos {
namespace {

char UpperStatus(const TableRecord& rec) {
  return static_cast<char>(std::toupper(rec.bytes[TableRecord::kStatus.offset]));
}

int TableCount(const Station& st) {
  const float n = st.config.setup.number_of_tables;
  return n >= 32767 ? 32767 : n >= 1 ? static_cast<int>(n) : 0;
}

}  // namespace

void SetTableStatus(Station& st, int table, char status) {
  if (table < 1) return;
  const std::string& name = st.files.table_file;
  RecordFile f = st.handlers.Run(
      [&] { return RecordFile::Open(name, TableRecord::kSize, {.write = true, .durable = true}); });
  TableRecord rec;
  // A table the file holds no record for has no status to keep: writing one would leave
  // zero-filled tables in the gap before it.
  if (st.handlers.Run([&] { return f.Read(table, rec.span()); })) {
    rec.SetText(TableRecord::kStatus, std::string(1, status));
    st.handlers.Run([&] { f.Write(table, rec.span()); });
  }
  st.handlers.Run([&] { f.Close(); });
}

bool TableHeld(Station& st, int table) {
  if (table < 1 || table > TableCount(st)) return false;
  RecordFile f = st.handlers.Run(
      [&] { return RecordFile::Open(st.files.table_file, TableRecord::kSize, {}); });
  const long held = st.handlers.Run([&] { return f.Count(); });
  st.handlers.Run([&] { f.Close(); });
  return table <= held;
}

int NextOpenTab(Station& st, int from) {
  RecordFile f = st.handlers.Run(
      [&] { return RecordFile::Open(st.files.table_file, TableRecord::kSize, {}); });
  // Only the tables the file holds are searched, so the search never ends on one past its end.
  const long held = st.handlers.Run([&] { return f.Count(); });
  const int tables = static_cast<int>(std::min<long>(TableCount(st), held));
  int table = from;
  for (int i = 0; i < tables; ++i) {
    table = table >= tables ? 1 : table + 1;
    TableRecord rec;
    st.handlers.Run([&] { f.Read(table, rec.span()); });
    const char status = UpperStatus(rec);
    if (status == 'A' || status == 'P') break;
  }
  st.handlers.Run([&] { f.Close(); });
  return table;
}

}  // namespace velp::pos
