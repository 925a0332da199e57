// Rewriting a tab file so that no kill or power cut can tear it.
//
// Other stations lock the tab they have open, so a new file cannot simply be renamed over it.
// Instead the new records first go whole to a redo file beside the tab ("tab12.chk.redo"),
// ending in a checksum, and are on disk before the tab is touched; then they are written into
// the tab, and only then the redo file goes. Whoever opens the tab next (OpenTabFile, under the
// tab's lock) replays a complete redo file left by a rewrite that was stopped and drops one cut
// short, so the tab reads either as it was or as rewritten.
#ifndef VELP_SHARED_RECORDS_TAB_REDO_H_
#define VELP_SHARED_RECORDS_TAB_REDO_H_

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"

namespace velp {

// The redo file of the tab at Linux path `tab_path`.
std::string TabRedoPath(const std::string& tab_path);

// Writes `records` as records 1 to records.size() of the open, locked tab `tab` through its redo
// file; records past them stay as they were. The redo file and the tab each get the records in
// one write and one sync, straight from `records`, so the rewrite needs no memory beyond them.
// Once it returns, the rewrite is on disk. Throws Error; after a failure the tab reads as
// before or, once the redo file was complete, as rewritten at its next open.
void RewriteTab(RecordFile& tab, std::span<const CheckLineRecord> records);

// Whether a redo file of a rewrite or a payment (shared/records/payment_redo.h) lies beside the
// file at Linux path `tab_path`: a reader that opens a tab without its lock (read-only) opens it
// with OpenTabFile first, so the stopped rewrite or payment is completed before it reads.
bool HasTabRedo(const std::string& tab_path);

// The records a stopped rewrite will put into the tab at Linux path `tab_path` when it is next
// opened for update, read without a lock and without changing anything, for a reader that
// must not write; nullopt without a whole redo file (the tab then reads as it stands).
// Throws Error for a redo file that cannot be read.
std::optional<std::vector<CheckLineRecord>> PendingTabRewrite(const std::string& tab_path);

// Completes a rewrite of the open, locked tab `tab` that was stopped: a whole redo file is
// written into the tab and removed, one cut short is removed. Nothing happens without a redo
// file. Throws Error.
void ReplayTabRedo(RecordFile& tab);

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_TAB_REDO_H_
