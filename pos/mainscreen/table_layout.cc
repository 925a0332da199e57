// The table file holds one 5-byte record per table (row, column, status); the Number of Tables
// of the setup says how many are used. A status of "X" is no table and cannot be chosen.
#include "pos/mainscreen/table_layout.h"

#include <cctype>
#include <cmath>
#include <string>

#include "shared/base/numtext.h"
#include "shared/records/table_record.h"
#include "shared/screen/keys.h"

namespace velp::pos {
namespace {

TableRecord ReadTable(Station& st, long n) {
  return st.handlers.Run([&] {
    RecordFile f = RecordFile::Open(st.table_file, TableRecord::kSize, {});
    TableRecord rec;
    f.Read(n, rec.span());
    return rec;
  });
}

char StatusOf(const TableRecord& rec) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(rec.bytes[4])));
}

}  // namespace

Outcome TableLayout(Station& st) {
  if (st.entry.line_count != 0) return Outcome::kNextPass;
  Console& c = st.console;
  st.entry.table = 0;
  st.entry.banner.clear();
  c.Send("~x:b=#1/");
  st.handlers.Run([&] { c.LoadImage("layout.scr"); });
  c.WriteAt(25, 1, std::string(70, ' '));
  c.WriteAt(25, 3, "Active Operators - ");
  for (int i = 1; i <= st.operators.count(); ++i) {
    c.WriteAt(25, 3 * i + 18, FormatPicture("## ", st.operators.at(i)));
  }
  st.handlers.Run([&] {
    RecordFile f = RecordFile::Open(st.table_file, TableRecord::kSize, {});
    for (long n = 1; n <= st.setup.number_of_tables; ++n) {
      TableRecord rec;
      f.Read(n, rec.span());
      int row = rec.Int(TableRecord::kRow);
      int col = rec.Int(TableRecord::kColumn);
      c.Color(30, 0);
      if (StatusOf(rec) == 'a') c.WriteAt(row, col, FormatPicture("##", static_cast<float>(n)));
      c.Color(20, 0);
      if (StatusOf(rec) == 'p') c.WriteAt(row, col, FormatPicture("##", static_cast<float>(n)));
    }
  });
  c.Color(7, 0);
  return TablePrompt(st);
}

Outcome TabNumberEntry(Station& st) {
  if (st.entry.line_count != 0) return Outcome::kNextPass;
  Console& c = st.console;
  c.Send("~x:b=#1/");
  c.Color(4, 0);
  c.WriteAt(25, 3, "Enter Tab Number");
  c.Color(7, 0);
  return TablePrompt(st);
}

Outcome TablePrompt(Station& st) {
  Console& c = st.console;
  for (;;) {
    std::string field = c.FieldInput(15, 46, 3, false);
    c.WriteAt(25, 1, std::string(50, ' '));
    if (IsChar(field, kEsc)) {
      c.Send("~x:s=#1/");
      return Outcome::kNextPass;
    }
    double v = LeadingNumber(field);
    // A number that is not whole is refused like one out of range, so no tab file is ever
    // named after a fraction.
    bool chosen = v >= 1 && v <= st.setup.number_of_tables && v == std::floor(v) &&
                  StatusOf(ReadTable(st, static_cast<long>(v))) != 'x';
    if (!chosen) {
      c.Color(7, 0);
      c.WriteAt(25, 3, kBadChoice);
      continue;
    }
    st.entry.table = static_cast<float>(v);
    st.entry.banner = kTabBanner;
    c.Send("~x:s=#1/");
    c.WriteAt(25, 1, std::string(70, ' '));
    c.Color(12, 0);
    c.WriteAt(2, 7, FormatPicture(st.entry.banner, st.entry.table));
    c.Color(7, 0);
    return Outcome::kNextPass;
  }
}

}  // namespace velp::pos
