// Start-up in the order the station has always done it: library, screen, handler, key index,
// status, file names, tape, main screen.
#include "pos/core/startup.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "pos/mainscreen/item_window.h"
#include "pos/operators/signon.h"
#include "shared/base/numtext.h"
#include "shared/records/keyindex_record.h"
#include "shared/records/tape.h"

namespace velp::pos {

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kNextPass: return "next pass";
    case Outcome::kFreshEntry: return "fresh entry";
    case Outcome::kRedraw: return "main screen redraw";
    case Outcome::kEnd: return "end";
  }
  return "?";
}

std::string TapeFileName(const Station& st) { return st.setup.tape_path + st.tape_name; }

KeyIndexTable LoadKeyIndex(Station& st) {
  return st.handlers.Run([&] {
    RecordFile f = RecordFile::Open(kKeyIndexFileName, KeyIndexRecord::kSize, {});
    std::error_code ec;
    auto size = std::filesystem::file_size(f.path(), ec);
    if (ec) size = 0;
    KeyIndexTable table{};
    for (int c = 1; c <= KeyIndexRecord::kCategories; ++c) {
      KeyIndexRecord rec;
      f.Read(c, rec.span());
      for (int p = 1; p <= KeyIndexRecord::kPages; ++p) {
        Field field = KeyIndexRecord::Page(p);
        uintmax_t end = (c - 1) * KeyIndexRecord::kSize + field.offset + field.width;
        table[c - 1][p - 1] = end <= size ? rec.Int(field) : KeyIndexRecord::kEndOfList;
      }
    }
    return table;
  });
}

StatusRecord ReadStatusRecord(Station& st) {
  return st.handlers.Run([] { return ReadStatus(/*for_update=*/true); });
}

void WriteStatusRecord(Station& st, const StatusRecord& status) {
  st.handlers.Run([&] { WriteStatus(status); });
}

void OpenRegisterTape(Station& st) {
  st.tape.reset();  // an open of our own would hold the lock against the new one
  st.tape = st.handlers.Run([&] { return velp::OpenTape(TapeFileName(st)); });
}

Outcome Startup(Station& st) {
  Console& c = st.console;
  c.Send("~x:l=posbar/");
  c.Color(15, 0);
  c.screen().Clear();
  st.entry.table = 0;
  st.entry.banner.clear();
  st.handlers.Install(Handler::kGeneral);
  st.key_index = LoadKeyIndex(st);
  st.function_keys.clear();
  for (int code = 59; code <= 68; ++code) st.function_keys += static_cast<char>(code);
  st.modifier_pending = false;
  StatusRecord status = ReadStatusRecord(st);
  st.tape_name = status.Text(StatusRecord::kTapeName);
  st.check_number = status.Int(StatusRecord::kCheckNumber);
  st.tab_directory = kLocalTabDirectory;
  st.table_file = kLocalTableFile;
  OpenRegisterTape(st);
  return Outcome::kRedraw;
}

Outcome MainScreenRedraw(Station& st) {
  Console& c = st.console;
  c.Color(7, 0);
  c.WriteAt(25, 1, std::string(79, ' '));
  st.handlers.Run([&] { c.LoadImage("posbar.scr"); });
  c.WriteAt(2, 7, st.setup.bar_name);
  c.Color(15, 0);
  return Outcome::kFreshEntry;
}

Outcome EntryReset(Station& st) {
  Console& c = st.console;
  Entry& e = st.entry;
  e.line_count = 0;
  e.lines.clear();
  e.running_total = e.price = e.tax = e.amount = 0;
  e.table = 0;
  c.Color(15, 0);
  c.WriteAt(2, 58, FormatPicture("####", st.check_number));
  while (st.current_operator <= 0) {
    if (!SignOnRequest(st)) return Outcome::kRedraw;
  }
  c.Color(15, 0);
  c.WriteAt(2, 71, FormatPicture("##", st.current_operator));
  c.Color(7, 0);
  c.WriteAt(10, 6, "Press SHIFT+F1 for help");
  c.Color(15, 0);
  st.last_key.clear();
  e.page = 1;
  e.category = 5;
  ShowItemWindow(st);
  e.quantity = 1;
  return Outcome::kNextPass;
}

}  // namespace velp::pos
