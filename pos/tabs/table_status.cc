#include "pos/tabs/table_status.h"

#include <cctype>

#include "shared/records/table_record.h"

namespace velp::pos {
namespace {

char UpperStatus(const TableRecord& rec) {
  return static_cast<char>(std::toupper(rec.bytes[TableRecord::kStatus.offset]));
}

int TableCount(const Station& st) {
  const float n = st.config.setup.number_of_tables;
  return n >= 1 && n <= 32767 ? static_cast<int>(n) : 0;
}

}  // namespace

void SetTableStatus(Station& st, int table, char status) {
  const std::string& name = st.files.table_file;
  RecordFile f = st.handlers.Run(
      [&] { return RecordFile::Open(name, TableRecord::kSize, {.write = true, .durable = true}); });
  TableRecord rec;
  st.handlers.Run([&] { f.Read(table, rec.span()); });
  rec.SetText(TableRecord::kStatus, std::string(1, status));
  st.handlers.Run([&] { f.Write(table, rec.span()); });
  st.handlers.Run([&] { f.Close(); });
}

int NextOpenTab(Station& st, int from) {
  const int tables = TableCount(st);
  RecordFile f = st.handlers.Run(
      [&] { return RecordFile::Open(st.files.table_file, TableRecord::kSize, {}); });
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
