// A whole file written anew without ever showing a half-written one: the bytes go to a
// temporary file of a fresh name beside it, which Commit puts on disk and renames over the
// file. A reader sees the old file or the new one, of two writers at once the later rename
// wins, and a failure on the way (or a replacement dropped without Commit) removes the
// temporary file and leaves the old file as it was. A file that is a link to another file of
// the site has that file replaced, so the link stays; one that a link takes out of the site is
// refused (shared/io/site_bounds.h).
#ifndef VELP_SHARED_IO_FILE_REPLACEMENT_H_
#define VELP_SHARED_IO_FILE_REPLACEMENT_H_

#include <sys/types.h>

#include <string>
#include <string_view>

namespace velp {

class FileReplacement {
 public:
  // Makes the temporary file beside `dos_path` (translated by TranslatePath), or beside the file
  // of the site its link leads to, with the mode a new file gets from the umask. Throws Error
  // naming the file (76 for a missing directory, 75 for a link out of the site).
  explicit FileReplacement(std::string_view dos_path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Appends `data` to the new contents, written at once: a caller that writes many small
  // pieces gathers them in a large buffer of its own first. Throws Error.
  void Write(std::string_view data);

  // Syncs and closes the new file, renames it over the old one and syncs the directory.
  // Throws Error; after a failure the old file is as it was.
  void Commit();

  // The file's Linux path.
  const std::string& path() const { return path_; }

 private:
  // Closes and removes the temporary file, then throws `e` as an Error naming the file.
  [[noreturn]] void Fail(int e);

  std::string path_;
  std::string target_;  // path_ with its links resolved: the file the rename replaces
  std::string temp_;
  int fd_ = -1;
  off_t written_ = 0;
};

}  // namespace velp

#endif  // VELP_SHARED_IO_FILE_REPLACEMENT_H_
