/*
 * Turns the names given into the list of tapes to read. SelectTapes first expands them into one
 * list, with each directory sorted by Earlier, and then drops repeated files and tapes outside the
 * range. Names given by hand keep their order, since sorting happens only within a directory.
 */
#include "report/tape_set.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "shared/base/errors.h"
#include "shared/base/text.h"
#include "shared/io/dospath.h"
#include "shared/io/file_argument.h"

namespace velp::report {
namespace {

bool IsTapeName(const std::string& name) {
  return EndsWithIgnoringCase(name, ".TAP") || EndsWithIgnoringCase(name, ".XXX");
}

// The directory as given, then the file's name, with the separator the name was typed with.
std::string ShownIn(const std::string& dir, const std::string& file) {
  if (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) return dir + file;
  // Backslash only when the directory has one and no slash: "C:\TAPES" gives
  // "C:\TAPES\a122326.TAP", while plain "tapes" gives "tapes/a122326.TAP".
  const bool dos = dir.find('\\') != std::string::npos && dir.find('/') == std::string::npos;
  return dir + (dos ? "\\" : "/") + file;
}

// Older dates first, then the tape letter; names without a date after all dated ones.
bool Earlier(const TapeSource& a, const TapeSource& b) {
  if (a.date.has_value() != b.date.has_value()) return a.date.has_value();
  if (a.date && *a.date != *b.date) return *a.date < *b.date;
  // Equal names give false, as the strict ordering std::sort requires.
  return a.file_name < b.file_name;
}

std::vector<TapeSource> TapesInDirectory(const std::string& shown, const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) ThrowErrno(errno, shown);
  std::vector<TapeSource> tapes;
  while (const dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    if (!IsTapeName(name)) continue;
    const std::string path = JoinPath(dir, name);
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts as a tape. An entry that
    // vanished since it was listed is skipped without an error.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    tapes.push_back({ShownIn(shown, name), path, name, TapeDate(name)});
  }
  closedir(d);
  if (tapes.empty()) {
    throw ReportError(shown + ": no tapes in this directory (files ending .TAP or .XXX)");
  }
  std::sort(tapes.begin(), tapes.end(), Earlier);
  return tapes;
}

}  // namespace

std::string DateRange::Text() const {
  std::string text;
  if (from) text += "from " + from->Text();
  if (to) text += std::string(text.empty() ? "" : " ") + "to " + to->Text();
  return text;
}

TapeSelection SelectTapes(const std::vector<std::string>& names, const DateRange& range) {
  std::vector<TapeSource> found;
  for (const std::string& typed : names) {
    const std::string path = std::filesystem::absolute(TranslatePath(FileArgument(typed)));
    struct stat st;
    if (stat(path.c_str(), &st) != 0) ThrowErrno(errno, typed);
    if (S_ISDIR(st.st_mode)) {
      for (TapeSource& t : TapesInDirectory(typed, path)) found.push_back(std::move(t));
    } else {
      // A file named directly is taken whatever its suffix; the suffix test applies to directory
      // listings alone.
      const std::string file = std::filesystem::path(path).filename();
      found.push_back({typed, path, file, TapeDate(file)});
    }
  }
  TapeSelection selection;
  std::vector<std::pair<dev_t, ino_t>> seen;
  for (TapeSource& t : found) {
    struct stat st;
    if (stat(t.path.c_str(), &st) == 0) {
      // Device and inode identify the file itself, so two spellings of a path, or a link and its
      // target, count as one tape and the first stays. A tape whose stat fails here is kept, which
      // leaves the error to whoever opens it.
      const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
      // Repeats go before the range test, so an undated tape named twice gets one note.
      if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
      seen.push_back(id);
    }
    if (range.active()) {
      if (!t.date) {
        selection.notes.push_back(t.shown + ": no business date in its name; left out (" +
                                  range.Text() + ")");
        continue;
      }
      if (!range.Holds(*t.date)) continue;
    }
    selection.tapes.push_back(std::move(t));
  }
  if (selection.tapes.empty()) {
    throw ReportError("no tape dated " + range.Text() + " among the tapes given");
  }
  return selection;
}

}  // namespace velp::report
