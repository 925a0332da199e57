#include "report/tape_journal.h"

#include <sys/stat.h>

#include "shared/base/errors.h"
#include "shared/records/journal.h"
#include "shared/records/journal_check.h"

namespace velp::report {

std::optional<std::string> JournalFileOf(const TapeSource& tape) {
  const std::string path = JournalPath(tape.path);
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return path;
}

TapeJournal ReadTapeJournal(const TapeSource& tape) {
  const std::optional<std::string> path = JournalFileOf(tape);
  if (!path) return {};
  const std::string unknown = "; the tenders of " + tape.file_name + " are taken as unknown";
  JournalContents j;
  try {
    j = ReadJournal(*path);
  } catch (const Error& e) {
    return {std::nullopt, std::string(e.what()) + unknown};
  }
  const JournalCheck check = CheckJournal(j);
  if (check.ok()) return {std::move(j.records), ""};
  if (!j.header || check.fault == JournalFault::kNotAJournal ||
      check.fault == JournalFault::kUnknownVersion) {
    return {std::nullopt, check.message + unknown};
  }
  return {std::move(j.records), check.message + "; its records are counted as they stand"};
}

}  // namespace velp::report
