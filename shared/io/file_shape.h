// Files of the wrong shape: a data file that is no regular file (a FIFO would hang its open,
// /dev/zero never ends), one far larger than its format allows, or a file of records whose
// length is not a whole number of records. Programs that read a whole file refuse such a
// file with its name, its length and what was expected, before they write anything.
#ifndef VELP_SHARED_IO_FILE_SHAPE_H_
#define VELP_SHARED_IO_FILE_SHAPE_H_

#include <cstddef>
#include <stdexcept>
#include <string>

#include "shared/io/recordfile.h"

namespace velp {

// A file refused for its shape; what() is "NAME: 1000 bytes, not a whole number of 108-byte
// records" and the like.
class FileShapeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opens the Linux path `path` for reading without waiting on a FIFO and returns the
// descriptor (closed on exec). Throws Error: as open does (53 missing ...), 75 for anything but
// a regular file, and 75 for a file of more than `max_bytes` bytes, naming `where` (the name
// as the program was given it) and the length found.
int OpenRegularFile(const std::string& path, size_t max_bytes, const std::string& where);

// Throws FileShapeError, naming `where` (when not empty), when `bytes` is not a whole number
// of `record_size`.
void RequireWholeRecords(size_t bytes, size_t record_size, const std::string& where);
// The same for an open record file, by its length on disk; the message leaves the name to the
// caller ("1000 bytes, not a whole number of 108-byte records").
void RequireWholeRecords(const RecordFile& file);

}  // namespace velp

#endif  // VELP_SHARED_IO_FILE_SHAPE_H_
