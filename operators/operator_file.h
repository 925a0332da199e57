// PASSWORD.DAT as operator maintenance uses it: opened for update for one dialog, created
// empty (readable and writable by its owner only, since it holds passwords in the clear) when
// missing, read and written by operator number, each record on disk before Write returns.
//
// Numbers the file does not hold read as free records, and so does a last record cut short,
// which is not a whole operator. Writing past the end first fills the numbers between with
// free records, so no operator ever appears from zero bytes.
#ifndef VELP_OPERATORS_OPERATOR_FILE_H_
#define VELP_OPERATORS_OPERATOR_FILE_H_

#include <string>
#include <string_view>

#include "shared/io/recordfile.h"
#include "shared/records/operator_record.h"

namespace velp::operators {

// The mode a newly made PASSWORD.DAT gets (the umask may take more away).
inline constexpr unsigned kNewFileMode = 0600;

enum class RecordState {
  kStored,    // a whole record of the file
  kPastEnd,   // beyond the last record: a free record
  kCutShort,  // the last record, shorter than 48 bytes: a free record
};

struct ReadResult {
  OperatorRecord record;
  RecordState state = RecordState::kStored;
  long bytes = 0;  // bytes the file holds of the record
};

class OperatorFile {
 public:
  // Opens `dos_path` for update with the exclusive lock, creating it empty when missing.
  // Throws Error (75 no access, 70 held by another program, ...).
  static OperatorFile Open(std::string_view dos_path = kOperatorFileName);

  // Record n (n >= 1).
  ReadResult Read(long n) const;

  // The number for a new operator: the first free record, or the one after the last.
  long FirstFree() const;

  // Writes record n (n >= 1); the records between the file's last whole record and n are
  // written as free records first.
  void Write(long n, const OperatorRecord& record);

  void Close() { file_.Close(); }
  const std::string& path() const { return file_.path(); }

 private:
  explicit OperatorFile(RecordFile file) : file_(std::move(file)) {}
  long SizeInBytes() const;

  RecordFile file_;
};

// The row-25 note for a last record cut short:
// "PASSWORD.DAT record 7 cut short: error 62 (input past end of file)".
std::string CutShortNote(long number);

}  // namespace velp::operators

#endif  // VELP_OPERATORS_OPERATOR_FILE_H_
