/*
 * Serves records one at a time out of a block that ReadRecords refills once the next number passes
 * its end, so a refill overwrites the bytes behind a span handed out earlier.
 */
#include "shared/io/record_reader.h"

#include <algorithm>

namespace velp {

RecordReader::RecordReader(const RecordFile& file, long first, long last, size_t block_bytes)
    : file_(file), last_(last), current_(first - 1), block_first_(first) {
  const size_t size = file.record_size();
  // Rounds down to whole records: 100-byte records in 65536 bytes give 65500, room for 655.
  block_.resize(std::max(size, block_bytes - block_bytes % size));
}

std::span<const uint8_t> RecordReader::Next() {
  const size_t size = file_.record_size();
  const long next = current_ + 1;
  if (last_ > 0 && next > last_) return {};
  if (next >= block_first_ + block_count_) {
    block_first_ = next;
    size_t bytes = block_.size();
    if (last_ > 0) bytes = std::min(bytes, static_cast<size_t>(last_ - next + 1) * size);
    block_count_ = file_.ReadRecords(next, std::span<uint8_t>(block_.data(), bytes));
    if (block_count_ == 0) return {};
  }
  current_ = next;
  return std::span<const uint8_t>(block_.data() + (next - block_first_) * size, size);
}

}  // namespace velp
