// Walking a file of records from start to end: the programs that read a whole tape or tab (the
// export, the report, the viewer, recall, the Z-out) read it in large blocks instead of one
// read per record. Writes are not its business; a writer keeps its per-record durability.
#ifndef VELP_SHARED_IO_RECORD_READER_H_
#define VELP_SHARED_IO_RECORD_READER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "shared/io/recordfile.h"

namespace velp {

class RecordReader {
 public:
  static constexpr size_t kDefaultBlockBytes = 64 * 1024;

  // Reads `file` (which must outlive the reader) from record `first` on, at most up to record
  // `last` (0: to the end of the file), `block_bytes` at a time (at least one record).
  explicit RecordReader(const RecordFile& file, long first = 1, long last = 0,
                        size_t block_bytes = kDefaultBlockBytes);

  // The next record, record_size() bytes, valid until the next call; an empty span at the end.
  // A short last record reads as if padded with zero bytes. Throws Error.
  std::span<const uint8_t> Next();

  // The number of the record Next returned last (first - 1 before the first call).
  long record() const { return current_; }

 private:
  const RecordFile& file_;
  long last_;
  long current_;
  long block_first_;  // the record number of block_[0]
  long block_count_ = 0;
  std::vector<uint8_t> block_;
};

}  // namespace velp

#endif  // VELP_SHARED_IO_RECORD_READER_H_
