// Whole-file reads and all-or-nothing writes for the site tools.
//
// A tool builds every output in memory first; WriteFiles then writes each one to a temporary
// file beside its target, and renames them all into place only when all were written. Between
// the first rename and the last, a commit file in each target directory lists the renames into
// it, so a run killed there is completed by the next run in that directory, and one killed
// earlier leaves temporary files that the next run removes: either every target changes or
// none does. A commit file that names a file outside its own directory is refused and left.
#ifndef VELP_SITETOOLS_FILES_H_
#define VELP_SITETOOLS_FILES_H_

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "shared/io/whole_file.h"

namespace velp::sitetools {

// Far more than any text input of the tools (a screen text, a CSV table) holds; inputs are
// read with ReadWholeFile (shared/io/whole_file.h) and its limit.
inline constexpr size_t kMaxTextFileBytes = 4 << 20;

struct OutputFile {
  std::string path;      // Linux path of the target
  std::string contents;  // the bytes to hold
  // Mode of a file made new (less the umask); a replaced file keeps its own unless `force_mode`.
  mode_t new_mode = 0666;
  bool force_mode = false;  // give the file exactly `new_mode`, new or replaced
};

// Writes every file through a temporary file and renames all of them into place. Leftovers of
// a killed run in the targets' directories are completed or removed first. Throws Error, or
// FileShapeError for a commit file that was not written by a run in its directory; on failure
// no target has changed.
void WriteFiles(const std::vector<OutputFile>& files);

// The path of `name` in directory `dir`, matched without regard to case when no entry has the
// exact spelling (as the programs will open it).
std::string PathInDir(const std::string& dir, const std::string& name);

}  // namespace velp::sitetools

#endif  // VELP_SITETOOLS_FILES_H_
