// Reading a file whole, for the programs and loaders that take in a whole text or image.
#ifndef VELP_SHARED_IO_WHOLE_FILE_H_
#define VELP_SHARED_IO_WHOLE_FILE_H_

#include <string>

namespace velp {

// The bytes of the file at the Linux path `path`. Throws Error naming `path`.
std::string ReadWholeFile(const std::string& path);

}  // namespace velp

#endif  // VELP_SHARED_IO_WHOLE_FILE_H_
