// Reading a file whole, for the programs and loaders that take in a whole text or image.
#ifndef VELP_SHARED_IO_WHOLE_FILE_H_
#define VELP_SHARED_IO_WHOLE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace velp {

// The bytes of the file at the Linux path `path`. Throws Error naming `where` (default
// `path`); 75 for anything but a regular file (a FIFO is refused, never waited on) and for a
// file of more than `max_bytes` bytes, unread, with its length.
std::string ReadWholeFile(const std::string& path, size_t max_bytes = SIZE_MAX,
                          const std::string& where = {});

}  // namespace velp

#endif  // VELP_SHARED_IO_WHOLE_FILE_H_
