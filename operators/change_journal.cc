/*
 * Turns the before and after records of one operator into a single journal step, appends it to the
 * current tape's journal and reduces the outcome to a message for the screen. ForSite settles the
 * tape folder and station name once, and Record uses them for each change. A failed append is not
 * caught here, so it reaches the caller.
 */
#include "operators/change_journal.h"

#include "setup/parser.h"
#include "shared/base/setup_block.h"
#include "shared/base/text.h"
#include "shared/records/journal.h"

namespace velp::operators {
namespace {

// Outlives each default-built ChangeJournal, which keeps only a pointer to it.
const SystemClock kSystemClock;

using O = OperatorRecord;

}  // namespace

ChangeJournal::ChangeJournal() : clock_(&kSystemClock) {}

ChangeJournal::ChangeJournal(std::string tape_path, std::string station, const Clock& clock)
    : tape_path_(std::move(tape_path)), station_(std::move(station)), clock_(&clock) {}

ChangeJournal ChangeJournal::ForSite(const Site& site) {
  HandedBlock handed = HandedSetupBlock();
  if (handed.problem != HandedBlock::Problem::kNone) {
    // Run by hand: the site's own Setup.Var, read as the setup parser reads it.
    setup::ParseResult parsed = setup::ParseSetupFile();
    // An unreadable setup still gives a usable object, with an empty tape path and station name.
    if (parsed.failure) return ChangeJournal("", "", *site.clock);
    handed.block = parsed.block;
  }
  return ChangeJournal(handed.block.tape_path, handed.block.station_name, *site.clock);
}

std::string ChangeJournal::Record(OperatorAction action, long number, const OperatorRecord& before,
                                  const OperatorRecord& after) const {
  // Action and change flags share this one number; a password change leaves only its flag.
  uint16_t detail = static_cast<uint16_t>(action);
  if (before.Text(O::kName) != after.Text(O::kName)) detail |= kChangedName;
  if (before.Text(O::kPassword) != after.Text(O::kPassword)) detail |= kChangedPassword;
  if (before.Int(O::kAccessLevel) != after.Int(O::kAccessLevel)) detail |= kChangedLevel;
  // After a rename the new name is journaled; a deletion takes the old one.
  const OperatorRecord& named = action == OperatorAction::kDelete ? before : after;
  const JournalStep step({JournalEntry(JournalKind::kOperatorChange)
                              .Subject(static_cast<int>(number))
                              .Detail(detail)
                              .Quantity(before.Int(O::kAccessLevel))
                              .NewQuantity(after.Int(O::kAccessLevel))
                              .Text(Trim(named.Text(O::kName)))},
                         station_, clock_->Now());
  const std::optional<JournalAppend> done = AppendToCurrent(tape_path_, step);
  if (!done) return "";
  if (!done->refused.empty()) return done->refused;
  if (done->torn_bytes != 0) {
    // Without a '/', npos + 1 wraps to 0 and the whole path is kept.
    const std::string name = done->path.substr(done->path.find_last_of('/') + 1);
    return name + ": a torn last record (" + std::to_string(done->torn_bytes) +
           " bytes) was moved to " + name + ".torn";
  }
  return "";
}

}  // namespace velp::operators
