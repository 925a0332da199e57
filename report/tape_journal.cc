/*
 * Finds the journal beside a tape and gives its records, a message on what is wrong, both or
 * neither. Read calls Find, then ReadJournal and CheckJournal, and decides from the fault whether
 * the records still count. Listings stay in folders_, so the tapes of one folder share a single
 * directory scan.
 */
#include "report/tape_journal.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "shared/base/errors.h"
#include "shared/base/text.h"
#include "shared/records/journal.h"
#include "shared/records/journal_check.h"

namespace velp::report {
namespace {

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

TapeJournals::Found TapeJournals::Find(const TapeSource& tape) {
  const std::string folder = DirectoryOf(tape.path);
  const std::string name = JournalName(tape.file_name);
  const std::string exact = JoinPath(folder, name);
  // An exact match wins, even when other files differ from it only in case.
  if (IsFile(exact)) return {exact, {}};
  auto listed = folders_.find(folder);
  if (listed == folders_.end()) {
    listed = folders_.emplace(folder, std::multimap<std::string, std::string>()).first;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::string file = it->path().filename().string();
      // The key is in lower case, the value as on disk: "A1.jnl" and "a1.JNL" both go under
      // "a1.jnl".
      if (EndsWithIgnoringCase(file, ".JNL")) listed->second.emplace(ToLower(file), file);
    }
  }
  const auto [first, last] = listed->second.equal_range(ToLower(name));
  if (first == last) return {};
  if (std::next(first) != last) {  // either could be the journal meant
    Found alike;
    for (auto it = first; it != last; ++it) alike.alike.push_back(it->second);
    // Directory order is not fixed; sorting keeps the message the same from run to run.
    std::sort(alike.alike.begin(), alike.alike.end());
    return alike;
  }
  const std::string path = JoinPath(folder, first->second);
  // The listing takes names without looking at their type, so a directory may have matched.
  if (!IsFile(path)) return {};
  return {path, {}};
}

TapeJournal TapeJournals::Read(const TapeSource& tape) {
  const Found found = Find(tape);
  const std::string unknown = "; the tenders of " + tape.file_name + " are taken as unknown";
  if (!found.alike.empty()) {
    std::string names;
    for (const std::string& name : found.alike) names += (names.empty() ? "" : ", ") + name;
    return {std::nullopt, names + ": " + std::to_string(found.alike.size()) +
                              " files match the name of its journal ignoring case" + unknown};
  }
  const std::optional<std::string>& path = found.path;
  // Having no journal is not a fault: the result has no message either.
  if (!path) return {};
  JournalContents j;
  try {
    j = ReadJournal(*path);
  } catch (const Error& e) {
    return {std::nullopt, std::string(e.what()) + unknown};
  }
  const JournalCheck check = CheckJournal(j);
  if (check.ok()) return {std::move(j.records), ""};
  // With these faults the records are not used at all; with any other they are kept and the
  // message says so.
  if (!j.header || check.fault == JournalFault::kNotAJournal ||
      check.fault == JournalFault::kUnknownVersion) {
    return {std::nullopt, check.message + unknown};
  }
  return {std::move(j.records), check.message + "; its records are counted as they stand"};
}

}  // namespace velp::report
