/*
 * Finds the journal files beside the tapes and splits the contents of one into records that can be
 * loaded and records that cannot. FindJournals derives each path from its tape's path;
 * ReadFinalJournal then reads the file under its lock, parses it and sorts its whole records by
 * whether ChainedRecords returns them.
 */
#include "sync/local_journals.h"

#include <sys/stat.h>

#include <algorithm>

#include "shared/base/errors.h"
#include "shared/base/text.h"
#include "shared/records/journal.h"

namespace velp::sync {
namespace {

using R = JournalRecord;

// A journal that holds only what a drawer opening writes: its header and the tape's opening.
bool OnlyAnOpening(const JournalContents& j) {
  // Also true when there are no records at all, so a journal that stops after its header can wait
  // too.
  return std::all_of(j.records.begin(), j.records.end(),
                     [](const R& r) { return r.Kind() == JournalKind::kTapeOpened; });
}

}  // namespace

std::vector<LocalJournal> FindJournals(const std::vector<LocalTape>& tapes) {
  std::vector<LocalJournal> out;
  for (const LocalTape& tape : tapes) {
    const std::string path = JournalPath(tape.source.path);
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const size_t slash = path.find_last_of('/');
    out.push_back(
        {.name = slash == std::string::npos ? path : path.substr(slash + 1),
         .shown = JournalName(tape.source.shown),
         .path = path,
         .tape_name = tape.source.file_name,
         .size = static_cast<int64_t>(st.st_size),
         .time = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
  }
  return out;
}

FinalJournal ReadFinalJournal(const LocalJournal& journal, const std::string& current_tape) {
  std::string bytes;
  try {
    bytes = ReadJournalBetweenAppends(journal.path, kJournalWaitMs);
  } catch (const Error& e) {
    if (e.number() == kErrFileHeld) {
      FinalJournal busy;
      busy.busy = true;
      return busy;
    }
    throw Error(e.number(), journal.shown, e.system_errno());
  }
  const JournalContents j = ParseJournal(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), journal.name);
  FinalJournal out;
  out.current = EqualsIgnoringCase(current_tape, journal.tape_name);
  // ComesBefore is false when either name holds no date, so an opening-only journal then waits as
  // well.
  out.waits = !out.current && !ComesBefore(journal.tape_name, current_tape) && OnlyAnOpening(j);
  if (out.waits) return out;
  out.header = j.header;
  out.whole = static_cast<long>(j.records.size());
  out.torn_bytes = j.torn_bytes;
  out.fault = CheckChain(j);
  std::vector<bool> kept(j.records.size(), false);
  for (const R* r : ChainedRecords(j)) {
    out.records.push_back(*r);
    // ChainedRecords gives pointers into j.records, so the distance from its start is the record's
    // index. With records 0, 1 and 3 marked, record 2 goes to unchained.
    kept[static_cast<size_t>(r - j.records.data())] = true;
  }
  for (size_t i = 0; i < j.records.size(); ++i) {
    if (!kept[i]) out.unchained.push_back(j.records[i]);
  }
  return out;
}

}  // namespace velp::sync
