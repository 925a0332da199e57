// Whole-file reads and all-or-nothing writes for the site tools.
//
// A tool builds every output in memory first; WriteFiles then writes each one to a temporary
// file beside its target and renames them into place only when all were written, so a failure
// leaves the old files as they were.
#ifndef VELP_SITETOOLS_FILES_H_
#define VELP_SITETOOLS_FILES_H_

#include <sys/types.h>

#include <string>
#include <vector>

namespace velp::sitetools {

// The contents of `path`. Throws Error (53 missing file, 75 access ...).
std::string ReadWholeFile(const std::string& path);

struct OutputFile {
  std::string path;      // Linux path of the target
  std::string contents;  // the bytes to hold
  mode_t new_mode =
      0666;  // mode of a file made new (less the umask); a replaced file keeps its own
};

// Writes every file through a temporary file and renames all of them into place.
// Throws Error; on failure no target has changed.
void WriteFiles(const std::vector<OutputFile>& files);

// The path of `name` in directory `dir`, matched without regard to case when no entry has the
// exact spelling (as the programs will open it).
std::string PathInDir(const std::string& dir, const std::string& name);

}  // namespace velp::sitetools

#endif  // VELP_SITETOOLS_FILES_H_
