// The files every room reaches through the station: stat.dat, the register tape it keeps open
// and the key index read at start-up.
#include "pos/core/station_files.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "shared/records/keyindex_record.h"
#include "shared/records/tape.h"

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

StatusRecord ReadStatusRecord(Station& st) {
  return st.handlers.Run([&] { return ReadStatus(/*for_update=*/true); });
}

void WriteStatusRecord(Station& st, const StatusRecord& status) {
  st.handlers.Run([&] { WriteStatus(status); });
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
  // The count is written after each line without a sync of its own; after a power cut it may
  // lag the lines the tape holds, and the tape says where they end. A count that names no
  // record of the tape at all is not mended here.
  StatusRecord status = ReadStatusRecord(st);
  const long count = status.Int(StatusRecord::kRecordCount);
  const long records = st.handlers.Run([&] { return st.files.tape->Count(); });
  if (count < 1 || count > records) return;
  const long end = st.handlers.Run([&] { return TapeLineEnd(*st.files.tape); });
  if (end != count) {
    status.SetInt(StatusRecord::kRecordCount, end);
    WriteStatusRecord(st, status);
  }
}

long TapeRecordCount(Station& st) { return ReadStatusRecord(st).Int(StatusRecord::kRecordCount); }

long AppendTapeRecord(Station& st) {
  // The append is one operation: it can only fail with a held file (70) at its first step,
  // opening stat.dat, before anything is written, so a repeat never writes twice.
  const long r = st.handlers.Run(
      [&] { return AppendToTape(*st.files.tape, st.files.tape_record, st.files.check_number); });
  st.entry.quantity = 1;
  return r;
}

}  // namespace velp::pos
