// The register tape's opening at start-up and after a child program, and the key index read at
// start-up.
#include "pos/core/station_files.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "shared/records/keyindex_record.h"

namespace velp::pos {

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

void OpenRegisterTape(Station& st) {
  if (st.tape.Open()) return;
  // A station holds its tape for its whole run, so waiting for it would never end.
  std::string text = "Tape " + st.tape.name() + " is in use by another station";
  MessageLine(st.console, kErrFileHeld, text);
  throw ProgramEnd(text, "register tape " + st.tape.path() +
                             " is open at another station; each station needs its own "
                             "Tape Path in Setup.Var");
}

}  // namespace velp::pos
