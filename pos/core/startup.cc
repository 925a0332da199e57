// Start-up in the order the station has always done it: library, screen, handler, key index,
// status, file names, tape, main screen. A restart after "DOIT" goes again from the status on.
#include "pos/core/startup.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "pos/mainscreen/item_window.h"
#include "pos/mainscreen/key_panel.h"
#include "pos/operators/signon.h"
#include "shared/base/numtext.h"
#include "shared/records/keyindex_record.h"
#include "shared/records/tape.h"
#include "shared/screen/colors.h"
#include "shared/screen/prompt_line.h"
#include "shared/screen/windows.h"

namespace velp::pos {

WaitressMode WaitressModeOf(std::string_view text) {
  if (text == "Y") return WaitressMode::kYes;
  if (text == "N") return WaitressMode::kNo;
  return WaitressMode::kUnset;
}

std::string TapeFileName(const Station& st) {
  return st.config.setup.tape_path + st.files.tape_name;
}

KeyIndexTable LoadKeyIndex(Station& st) {
  RecordFile f = st.handlers.Run(
      [] { return RecordFile::Open(kKeyIndexFileName, KeyIndexRecord::kSize, {}); });
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(f.path(), ec);
  if (ec) size = 0;
  KeyIndexTable table{};
  for (int c = 1; c <= KeyIndexRecord::kCategories; ++c) {
    KeyIndexRecord rec;
    st.handlers.Run([&] { f.Read(c, rec.span()); });
    for (int p = 1; p <= KeyIndexRecord::kPages; ++p) {
      Field field = KeyIndexRecord::Page(p);
      uintmax_t end = (c - 1) * KeyIndexRecord::kSize + field.offset + field.width;
      table[c - 1][p - 1] = end <= size ? rec.Int(field) : KeyIndexRecord::kEndOfList;
    }
  }
  return table;
}

StatusRecord ReadStatusRecord(Station& st) {
  return st.handlers.Run([&] { return ReadStatus(st.site, /*for_update=*/true); });
}

void WriteStatusRecord(Station& st, const StatusRecord& status) {
  st.handlers.Run([&] { WriteStatus(st.site, status); });
}

namespace {

// The tape is open for update at another station: not a short hold worth waiting for.
struct TapeHeld {};

}  // namespace

void OpenRegisterTape(Station& st) {
  st.files.tape.reset();  // an open of our own would hold the lock against the new one
  try {
    st.files.tape = st.handlers.Run([&] {
      try {
        return velp::OpenTape(TapeFileName(st));
      } catch (const Error& e) {
        if (e.number() == kErrFileHeld) throw TapeHeld{};
        throw;
      }
    });
  } catch (const TapeHeld&) {
    // A station holds its tape for its whole run, so waiting for it would never end.
    std::string text = "Tape " + st.files.tape_name + " is in use by another station";
    MessageLine(st.console, kErrFileHeld, text);
    throw ProgramEnd(text, "register tape " + TapeFileName(st) +
                               " is open at another station; each station needs its own "
                               "Tape Path in Setup.Var");
  }
}

Outcome Startup(Station& st) {
  Console& c = st.console;
  c.Send(LoadLibraryCommand("posbar"));
  c.Color(color::kBright);
  c.screen().Clear();
  st.entry.table = 0;
  st.entry.banner.clear();
  st.handlers.Install(Handler::kGeneral);
  // Without its library the station would run with no windows: it ends as without an image.
  if (const auto& failed = c.manager().read_failure()) {
    st.handlers.Handle(failed->number(), failed->what());
  }
  st.config.key_index = LoadKeyIndex(st);
  st.loop.modifier_pending = false;
  return StartFromStatus(st);
}

Outcome StartFromStatus(Station& st) {
  StatusRecord status = ReadStatusRecord(st);
  st.files.tape_name = status.Text(StatusRecord::kTapeName);
  st.files.check_number = status.Int(StatusRecord::kCheckNumber);
  st.files.tab_directory = kLocalTabDirectory;
  st.files.table_file = kLocalTableFile;
  OpenRegisterTape(st);
  return Outcome::kRedraw;
}

Outcome MainScreenRedraw(Station& st) {
  Console& c = st.console;
  c.Color(color::kNormal);
  prompt::Clear(c, prompt::kWholeLine);
  st.handlers.Run([&] { c.LoadImage("posbar.scr"); });
  c.WriteAt(2, 7, st.config.setup.bar_name);
  // posbar.scr is drawn with the posbar panel; its display lines and the panel flag go with it.
  ShowPosbarPanel(st);
  c.Color(color::kBright);
  return Outcome::kFreshEntry;
}

Outcome EntryReset(Station& st) {
  Console& c = st.console;
  Entry& e = st.entry;
  e.Reset();
  c.Color(color::kBright);
  c.WriteAt(2, 58, FormatPicture("####", static_cast<float>(st.files.check_number)));
  while (st.signed_on.current <= 0) {
    if (!SignOnRequest(st)) return Outcome::kRedraw;
  }
  c.Color(color::kBright);
  c.WriteAt(2, 71, FormatPicture("##", static_cast<float>(st.signed_on.current)));
  c.Color(color::kNormal);
  c.WriteAt(10, 6, "Press SHIFT+F1 for help");
  c.Color(color::kBright);
  st.loop.last_key.clear();
  e.page = 1;
  e.category = 5;
  ShowItemWindow(st);
  e.quantity = 1;
  return Outcome::kNextPass;
}

}  // namespace velp::pos
