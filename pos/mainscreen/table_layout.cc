// The table file holds one 5-byte record per table (row, column, status); the Number of Tables
// of the setup says how many are used. A status of "X" is no table and cannot be chosen.
#include "pos/mainscreen/table_layout.h"

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "pos/core/whole_number.h"
#include "pos/display/main_rows.h"
#include "shared/base/numtext.h"
#include "shared/records/table_record.h"
#include "shared/screen/colors.h"
#include "shared/screen/keys.h"
#include "shared/screen/prompt_line.h"
#include "shared/screen/windows.h"

namespace velp::pos {
namespace {

RecordFile OpenTables(Station& st) {
  return st.handlers.Run(
      [&] { return RecordFile::Open(st.files.table_file, TableRecord::kSize, {}); });
}

// Record n of the table file; all zeros when the file does not hold it (`held` says which).
TableRecord ReadTable(Station& st, const RecordFile& f, long n, bool* held = nullptr) {
  TableRecord rec;
  bool read = st.handlers.Run([&] { return f.Read(n, rec.span()); });
  if (held) *held = read;
  return rec;
}

char StatusOf(const TableRecord& rec) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(rec.bytes[4])));
}

// The typed table number when it names a table that can be chosen.
std::optional<int> ChosenTable(Station& st, double v) {
  // A number that is not whole is refused like one out of range, so no tab file is ever named
  // after a fraction; so is one too wide for the banner's "##", and one the table file holds
  // no record for.
  double tables = st.config.setup.number_of_tables;
  int last = tables >= kMaxBannerTable ? kMaxBannerTable
             : tables >= 1             ? static_cast<int>(tables)
                                       : 0;
  std::optional<int> n = WholeNumber(v, 1, last);
  if (!n) return std::nullopt;
  RecordFile f = OpenTables(st);
  bool held = false;
  TableRecord rec = ReadTable(st, f, *n, &held);
  if (!held || StatusOf(rec) == 'x') return std::nullopt;
  return n;
}

// Row 2 as the station holds it: the tab banner with the table number, or the Bar Name over
// blanks when no table is chosen.
void ShowBannerRow(Station& st) {
  Console& c = st.console;
  if (st.entry.table() != 0) {
    ShowTabBanner(st);
  } else {
    c.Color(color::kNormal);
    c.WriteAt(2, 7, std::string(std::string_view(kTabBanner).size(), ' '));
    c.WriteAt(2, 7, st.config.setup.bar_name);
  }
}

}  // namespace

Outcome TableLayout(Station& st) {
  Console& c = st.console;
  st.entry.Deselect();
  c.Send(SaveScreenCommand(kViewBuffer));
  st.handlers.Run([&] { c.LoadImage("layout.scr"); });
  prompt::Clear(c, prompt::kSeventy);
  prompt::Show(c, "Active Operators - ");
  for (int i = 1; i <= st.signed_on.list.count(); ++i) {
    prompt::Show(c, FormatPicture("## ", static_cast<float>(st.signed_on.list.at(i))), 3 * i + 18);
  }
  RecordFile f = OpenTables(st);
  // Only the tables the file holds are drawn, so a Number of Tables of 1E9 costs no more than
  // the file's records.
  const long held = st.handlers.Run([&] { return f.Count(); });
  for (long n = 1; n <= held && n <= st.config.setup.number_of_tables; ++n) {
    TableRecord rec = ReadTable(st, f, n);
    int row = rec.Int(TableRecord::kRow);
    int col = rec.Int(TableRecord::kColumn);
    std::string number = FormatPicture("##", static_cast<float>(n));
    c.Color(color::kFlashYellow);
    if (StatusOf(rec) == 'a') c.WriteAt(row, col, number);
    c.Color(color::kFlashRed);
    if (StatusOf(rec) == 'p') c.WriteAt(row, col, number);
  }
  f.Close();
  c.Color(color::kNormal);
  return TablePrompt(st);
}

Outcome TabNumberEntry(Station& st) {
  Console& c = st.console;
  c.Send(SaveScreenCommand(kViewBuffer));
  prompt::Show(c, "Enter Tab Number", color::kRed);
  c.Color(color::kNormal);
  return TablePrompt(st);
}

Outcome TablePrompt(Station& st) {
  Console& c = st.console;
  for (;;) {
    std::string field = c.FieldInput(15, 46, 3, false);
    prompt::Clear(c, prompt::kFifty);
    if (IsChar(field, kEsc)) {
      c.Send(RestoreScreenCommand(kViewBuffer));
      // The saved screen may show a banner that Home has since cleared.
      ShowBannerRow(st);
      return Outcome::kStay;
    }
    std::optional<int> table = ChosenTable(st, LeadingNumber(field));
    if (!table) {
      prompt::Show(c, kBadChoice, color::kNormal);
      continue;
    }
    st.entry.SelectTable(*table, kTabBanner);
    c.Send(RestoreScreenCommand(kViewBuffer));
    prompt::Clear(c, prompt::kSeventy);
    ShowBannerRow(st);
    return Outcome::kStay;
  }
}

}  // namespace velp::pos
