#include "sitetools/first_day.h"

#include <filesystem>
#include <span>

#include "shared/io/recordfile.h"
#include "shared/io/site.h"
#include "shared/records/checkline_record.h"
#include "shared/records/journal.h"
#include "shared/records/status_file.h"
#include "shared/records/tape.h"

namespace velp::sitetools {

void WriteFirstDay(const std::string& dir, const std::string& tape_name, int tables) {
  // Absolute Linux paths, so the drives of the environment play no part.
  const std::filesystem::path site = std::filesystem::absolute(dir);
  // The new site's files lie in the new site's directory, wherever the folder it is made in
  // leads: that directory is the site whose bounds the writes are checked against.
  Site bounds = CurrentSite();
  bounds.directory = site.string();
  const ScopedSite installed(bounds);
  const std::filesystem::path tapes = site / kTapeFolder;
  const std::filesystem::path tabs = site / kTabFolder;
  std::filesystem::create_directories(tapes);
  std::filesystem::create_directories(tabs);

  // The tape and its journal, as a drawer opening makes them: the journal first, its name on
  // disk with the tape's when the tape's folder is synced.
  std::filesystem::remove(tapes / tape_name);
  std::filesystem::remove(JournalPath((tapes / tape_name).string()));
  const JournalEntry opened = JournalEntry(JournalKind::kTapeOpened).Text(tape_name);
  Journal::Create((tapes / tape_name).string(), "", "", CurrentSite().Now(),
                  std::span<const JournalEntry>(&opened, 1), Journal::DirectorySync::kByCaller);
  InitialiseTape((tapes / tape_name).string());

  for (int n = 1; n <= tables; ++n) {
    const std::filesystem::path tab = tabs / ("tab" + std::to_string(n) + ".chk");
    std::filesystem::remove(tab);
    RecordFile file = RecordFile::Open(tab.string(), CheckLineRecord::kSize,
                                       {.write = true, .create = true, .durable = true});
    file.Write(1, CheckLineRecord::EmptyTabHeader().span());
    file.Close();
  }

  const StatusRecord status = NewTapeStatus(tape_name);
  const std::filesystem::path stat = site / kStatusFileName;
  std::filesystem::remove(stat);
  RecordFile file = RecordFile::Open(stat.string(), StatusRecord::kSize,
                                     {.write = true, .create = true, .durable = true});
  file.Write(1, status.span());
  file.Close();
}

}  // namespace velp::sitetools
