// stat.dat's reads and writes, and the check number's rule.
#include "shared/records/status_file.h"

#include <optional>

#include "shared/base/text.h"
#include "shared/io/site.h"

namespace velp {
namespace {

// Reads and writes stat.dat's one record whole, so a caller changing a single field must start
// from a record it has read. ReadStatus and WriteStatus each open and close the file, so no lock
// spans the two; AdvanceCheckNumber keeps one open across its read and write instead.
constexpr OpenOptions kUpdate{.write = true, .create = false, .durable = true};

}  // namespace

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

StatusRecord NewTapeStatus(std::string_view tape_name) {
  StatusRecord status;
  status.SetText(StatusRecord::kTapeName, tape_name);
  status.SetInt(StatusRecord::kRecordCount, 1);
  status.SetInt(StatusRecord::kCheckNumber, 1);
  return status;
}

// The test is >=, so a stored 32767 also wraps to 1; 32765 gives 32766, and 32766 gives 1.
int NextCheckNumber(int check) { return check >= kLastCheckNumber ? 1 : check + 1; }

// A tape of 0 records fits no count, as the count would have to be both at least 1 and at most 0.
bool StatusFitsTape(const StatusRecord& status, long tape_records) {
  const long count = status.Int(StatusRecord::kRecordCount);
  const int check = status.Int(StatusRecord::kCheckNumber);
  return count >= 1 && count <= tape_records && check >= 1 && check <= kLastCheckNumber;
}

void WriteSaleClosed(RecordFile& stat, StatusRecord& status, int next_check) {
  status.SetInt(StatusRecord::kCheckNumber, next_check);
  stat.Write(1, status.span());
}

int AdvanceCheckNumber(const FileStep& step) {
  std::optional<RecordFile> stat;
  // The optional lets the file opened inside this step outlive the lambda, for the read and write
  // below.
  RunStep(step,
          [&] { stat.emplace(RecordFile::Open(StatusFilePath(), StatusRecord::kSize, kUpdate)); });
  StatusRecord status;
  RunStep(step, [&] { stat->ReadRequired(1, status.span()); });
  // Worked out once, outside the write's step: after reading 41, each repeat stores 42.
  const int next = NextCheckNumber(status.Int(StatusRecord::kCheckNumber));
  RunStep(step, [&] { WriteSaleClosed(*stat, status, next); });
  stat->Close();
  return next;
}

}  // namespace velp
