// Tape initialisation, the one write that puts lines on a tape, the append, the tape's own
// line end and the unused records past it.
#include "shared/records/tape.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "shared/base/errors.h"
#include "shared/base/text.h"
#include "shared/io/record_reader.h"
#include "shared/io/sync_close.h"
#include "shared/records/status_file.h"

namespace velp {
namespace {

constexpr OpenOptions kUpdate{.write = true, .create = false, .durable = true};

// A new tape whose write failed (a full disk) is left at its length before the write: when
// that is nothing, the file goes, removed while this open still holds its lock, so no empty
// tape stands beside the tape in use. Should its name come back after a power cut, it is a
// tape holding no lines, which the next drawer opening takes again (TapeHoldsNoLines).
void RemoveIfEmpty(const RecordFile& tape) {
  try {
    if (tape.Count() != 0) return;
  } catch (const Error&) {
    return;
  }
  if (unlink(tape.path().c_str()) != 0) return;
  try {
    SyncDirectory(DirectoryOf(tape.path()));
  } catch (const Error&) {
  }
}

}  // namespace

void InitialiseTape(std::string_view dos_path, const CheckLineRecord& first) {
  // The 500 records go out as one block of the file, so the whole new tape, its opening record
  // with it, costs one pwrite and one fdatasync instead of 500 of each.
  const CheckLineRecord initial = CheckLineRecord::Initial();
  std::vector<uint8_t> block;
  block.reserve(kTapeRecords * CheckLineRecord::kSize);
  block.insert(block.end(), first.bytes.begin(), first.bytes.end());
  for (long n = 1; n < kTapeRecords; ++n) {
    block.insert(block.end(), initial.bytes.begin(), initial.bytes.end());
  }
  RecordFile tape =
      RecordFile::Open(dos_path, block.size(), {.write = true, .create = true, .durable = true});
  try {
    tape.Write(1, block);
  } catch (const Error&) {
    RemoveIfEmpty(tape);
    throw;
  }
  tape.Close();
}

bool TapeHoldsNoLines(std::string_view dos_path) {
  // Opened for update, so a tape a station holds as its own is refused (Error 70).
  RecordFile tape = RecordFile::Open(dos_path, CheckLineRecord::kSize, {.write = true});
  const long records = tape.Count();
  std::vector<uint8_t> block(static_cast<size_t>(records) * CheckLineRecord::kSize);
  const long read = tape.ReadRecords(1, block);
  tape.Close();
  if (read != records || std::filesystem::file_size(tape.path()) != block.size()) {
    return false;  // cut short: not a tape the opening wrote whole
  }
  const CheckLineRecord initial = CheckLineRecord::Initial();
  for (long r = 0; r < records; ++r) {
    CheckLineRecord rec;
    std::copy_n(block.begin() + r * CheckLineRecord::kSize, CheckLineRecord::kSize,
                rec.bytes.begin());
    const bool opening = r == 0 && IsTapeOpening(rec);
    if (!opening && rec.bytes != initial.bytes) return false;
  }
  return true;
}

RecordFile OpenTape(std::string_view dos_path) {
  return RecordFile::Open(dos_path, CheckLineRecord::kSize, kUpdate);
}

void PutLines(RecordFile& tape, long first, std::span<const CheckLineRecord> lines) {
  std::vector<uint8_t> block;
  block.reserve(lines.size() * CheckLineRecord::kSize);
  for (const CheckLineRecord& line : lines) {
    block.insert(block.end(), line.bytes.begin(), line.bytes.end());
  }
  tape.WriteRecords(first, block);
}

long AppendToTape(RecordFile& tape, CheckLineRecord& line, int check_number) {
  // stat.dat stays open (and locked) from reading the count to writing it back.
  RecordFile stat = RecordFile::Open(StatusFilePath(), StatusRecord::kSize, kUpdate);
  StatusRecord status;
  stat.ReadRequired(1, status.span());
  const long r = static_cast<long>(status.Int(StatusRecord::kRecordCount)) + 1;
  // Both integers are encoded before anything is written, so an overflow (Error 6) leaves
  // the tape and stat.dat as they were.
  if (r > 32767) throw Error(kErrOverflow, stat.path());
  status.SetInt(StatusRecord::kRecordCount, static_cast<double>(r));
  line.SetInt(CheckLineRecord::kCheckNumber, check_number);
  // The line on disk first, then the count, written without a sync of its own: the tape's lines
  // are the records before its first unused one (TapeLineEnd), so a count lost with a power
  // cut is found again from the tape when the station next opens it.
  PutLines(tape, r, std::span(&line, 1));
  stat.WriteUnsynced(1, status.span());
  return r;
}

void MakeUnused(RecordFile& file, long first, long last) {
  if (last < first) return;
  const CheckLineRecord unused = CheckLineRecord::Initial();
  std::vector<uint8_t> block;
  block.reserve(static_cast<size_t>(last - first + 1) * CheckLineRecord::kSize);
  for (long r = first; r <= last; ++r) {
    block.insert(block.end(), unused.bytes.begin(), unused.bytes.end());
  }
  file.WriteRecords(first, block);
}

long TapeLineEnd(const RecordFile& tape) {
  const CheckLineRecord unused = CheckLineRecord::Initial();
  RecordReader reader(tape, 2);
  long end = 1;
  for (auto bytes = reader.Next(); !bytes.empty(); bytes = reader.Next()) {
    if (std::equal(bytes.begin(), bytes.end(), unused.bytes.begin())) break;
    end = reader.record();
  }
  return end;
}

bool ClearPastLineEnd(RecordFile& tape, long end) {
  const CheckLineRecord unused = CheckLineRecord::Initial();
  long first = 0;
  long last = 0;
  RecordReader reader(tape, end + 1);
  for (auto bytes = reader.Next(); !bytes.empty(); bytes = reader.Next()) {
    if (std::equal(bytes.begin(), bytes.end(), unused.bytes.begin())) continue;
    if (first == 0) first = reader.record();
    last = reader.record();
  }
  if (first == 0) return false;
  MakeUnused(tape, first, last);
  return true;
}

}  // namespace velp
