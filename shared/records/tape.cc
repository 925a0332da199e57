// Tape initialisation, the tape and tab line appends, and stat.dat access.
#include "shared/records/tape.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "shared/base/errors.h"
#include "shared/base/numtext.h"
#include "shared/base/text.h"
#include "shared/io/record_reader.h"
#include "shared/records/payment_redo.h"
#include "shared/records/tab_redo.h"

namespace velp {
namespace {

constexpr OpenOptions kUpdate{.write = true, .create = false, .durable = true};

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
  tape.Write(1, block);
  tape.Close();
}

int TabGeneration(const CheckLineRecord& header) {
  return header.Int(CheckLineRecord::kTabGeneration);
}

void NextTabGeneration(CheckLineRecord& header) {
  const int g = TabGeneration(header);
  header.SetInt(CheckLineRecord::kTabGeneration, g >= 0 && g < 32767 ? g + 1 : 0);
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
    const bool opening = r == 0 && rec.Text(CheckLineRecord::kLineClass) == "P" &&
                         rec.Text(CheckLineRecord::kLineCode) == "98";
    if (!opening && rec.bytes != initial.bytes) return false;
  }
  return true;
}

std::string TabFileName(std::string_view tab_dir, float table) {
  std::string digits = NumberToText(table);
  if (!digits.empty() && digits[0] == ' ') digits.erase(0, 1);
  return std::string(tab_dir) + "tab" + digits + ".chk";
}

RecordFile OpenTabFile(std::string_view dos_path, bool create) {
  OpenOptions options = kUpdate;
  options.create = create;
  RecordFile tab = RecordFile::Open(dos_path, CheckLineRecord::kSize, options);
  // A sort or a payment that was stopped is completed before anyone reads the tab.
  ReplayTabRedo(tab);
  ReplayPayment(tab);
  return tab;
}

RecordFile OpenTape(std::string_view dos_path) {
  return RecordFile::Open(dos_path, CheckLineRecord::kSize, kUpdate);
}

std::string StatusFilePath() { return JoinPath(CurrentSite().directory, kStatusFileName); }

StatusRecord ReadStatus(bool for_update) {
  RecordFile file =
      RecordFile::Open(StatusFilePath(), StatusRecord::kSize, for_update ? kUpdate : OpenOptions{});
  StatusRecord status;
  file.ReadRequired(1, status.span());
  return status;
}

void WriteStatus(const StatusRecord& status) {
  RecordFile file = RecordFile::Open(StatusFilePath(), StatusRecord::kSize, kUpdate);
  file.Write(1, status.span());
  file.Close();
}

int NextCheckNumber(int check) { return check >= kLastCheckNumber ? 1 : check + 1; }

bool StatusFitsTape(const StatusRecord& status, long tape_records) {
  const long count = status.Int(StatusRecord::kRecordCount);
  const int check = status.Int(StatusRecord::kCheckNumber);
  return count >= 1 && count <= tape_records && check >= 1 && check <= kLastCheckNumber;
}

int AdvanceCheckNumber(const FileStep& step) {
  std::optional<RecordFile> stat;
  step([&] { stat.emplace(RecordFile::Open(StatusFilePath(), StatusRecord::kSize, kUpdate)); });
  StatusRecord status;
  step([&] { stat->ReadRequired(1, status.span()); });
  const int next = NextCheckNumber(status.Int(StatusRecord::kCheckNumber));
  step([&] { status.SetInt(StatusRecord::kCheckNumber, next); });
  step([&] { stat->Write(1, status.span()); });
  stat->Close();
  return next;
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
  tape.Write(r, line.span());
  stat.WriteUnsynced(1, status.span());
  return r;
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

long AppendTabLine(RecordFile& tab, CheckLineRecord& buffer, bool product_or_special,
                   float operator_number, const std::function<void(CheckLineRecord&)>& fill,
                   const FileStep& step) {
  auto run = [&](const std::function<void()>& op) { step ? step(op) : op(); };
  run([&] { tab.ReadRequired(1, buffer.span()); });
  long r = buffer.Int(CheckLineRecord::kProductPage);
  if (r < 2) r = 2;
  run([&] {
    if (r + 1 > 32767) throw Error(kErrOverflow, tab.path());
  });
  if (product_or_special) buffer.SetInt(CheckLineRecord::kOperator, operator_number);
  CheckLineRecord header = buffer;
  header.SetInt(CheckLineRecord::kProductPage, static_cast<double>(r + 1));
  fill(buffer);
  // The line first, then the header that points at it, each on disk once: a stop between the
  // two leaves the tab as it was, the line past its end.
  run([&] { tab.Write(r, buffer.span()); });
  buffer = header;
  run([&] { tab.Write(1, buffer.span()); });
  return r;
}

}  // namespace velp
