// The register tape a station writes and stat.dat beside it, with one owner. RegisterTape holds
// the open tape, the tape record buffer new lines are filled in, the tape's name and the check
// number, and while the station runs it is the only code that reads or writes either file for
// it. The rules that keep the money right after a kill or a power cut are kept here once:
//   - a line is on disk before stat.dat's count names it (Append);
//   - a drop makes every dropped line unused in one write, on disk before the count moves
//     back (DropLast), so the tape's lines end at the count or before the first dropped line;
//   - past the tape's lines there are only unused records: the open makes any other record
//     there unused before anything is appended, and takes the count from where the lines end
//     (Open);
//   - a tab's payment reaches the tape only through its redo record (PayTab);
//   - the check number moves on only when a sale closes (AdvanceCheckNumber, PayTab).
// It owns the tape's journal too (journal.h, the owner's journal beside the tape): made with
// each new tape and linked to the journal of the tape before, appended to by the rooms before
// the change each record describes (AppendJournal), and, for a payment, in the payment's own
// redo record. A tape without a journal (an older tape) gets nothing appended; a journal that
// cannot be appended to, or whose torn end was moved aside, is said once (TakeJournalNotice),
// and selling goes on.
// Below the owner, a line reaches a tape only in PutLines (tape.h) and a check number moves on
// only in WriteSaleClosed (status_file.h), for the station and a payment's redo alike.
//
// Every file operation runs through the step the owner was made with (the station's error
// handler), one operation at a time, so a repeated operation never writes twice what was
// written.
#ifndef VELP_SHARED_RECORDS_REGISTER_TAPE_H_
#define VELP_SHARED_RECORDS_REGISTER_TAPE_H_

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "shared/base/clock.h"
#include "shared/base/errors.h"
#include "shared/io/file_step.h"
#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"
#include "shared/records/journal.h"
#include "shared/records/journal_check.h"
#include "shared/records/status_record.h"

namespace velp {

// A check a station left unfinished: lines at the tape's end under the check number in use
// when it stopped, rung for a sale that was never closed, so nobody paid them.
struct UnfinishedCheck {
  int check_number = 0;
  // The first and last records of its lines, and how many lines it has (a line that is no
  // sale, such as a cash out under the same number, is none of them).
  long first_record = 0;
  long last_record = 0;
  int lines = 0;
  // The sum of its lines' amounts in double precision, cancelled lines left out (a sale's total
  // leaves them out too).
  double amount = 0;
};

class RegisterTape {
 public:
  // `tape_path` is the Tape Path the tape's name is found under and `station_name` the Station
  // Name its journal records carry, both held by reference (the setup they belong to outlives
  // the tape); `clock` gives the journal's times; `step` runs each file operation.
  RegisterTape(const std::string& tape_path, FileStep step,
               const std::string& station_name = kNoStation, const Clock& clock = DefaultClock());
  RegisterTape(const RegisterTape&) = delete;
  RegisterTape& operator=(const RegisterTape&) = delete;

  // Takes the tape's name and the check number from stat.dat (read for update, as its writer
  // reads it). Returns what makes stat.dat unusable with that tape: a record count outside the
  // tape's records (Error 63) or a check number out of range (Error 6), naming stat.dat;
  // nothing when it fits. The tape's length is read without opening it for update, so a tape
  // another station holds is left for Open to report.
  std::optional<Error> LoadStatus();

  // Opens the tape stat.dat named for update, and its journal when it has one. False, with no
  // tape open, when another station holds it: a station keeps its tape open for its whole run,
  // so that is not waited for. A missing tape goes to the step as Error 53. Every record past
  // where the tape's lines end (TapeLineEnd) that is not unused is made unused, in one write
  // and one sync, only when there is one (ClearPastLineEnd); stat.dat's count, which is written
  // after each line without a sync of its own, is then set to that end when the two differ. A
  // count that names no record of the tape at all leaves the tape and the count alone.
  bool Open();
  // Closes the tape and its journal (a child program or another open is to have it, or the
  // program ends).
  void Close();
  bool is_open() const { return tape_.has_value() && tape_->is_open(); }

  // The tape's name as stat.dat holds it ("a122326.TAP"), and its DOS path: the Tape Path
  // followed by the name.
  const std::string& name() const { return name_; }
  std::string path() const { return tape_path_ + name_; }
  // The check number of the sale in progress.
  int check_number() const { return check_number_; }
  // The record count stat.dat holds now: the tape's last line, 1 without lines.
  long Count();

  // The tape record buffer: the record last appended, read or rewritten through the tape. A
  // line appended next is filled over it, so the fields its fill leaves alone keep that
  // record's values, as the record formats require.
  CheckLineRecord& record() { return record_; }
  // Reads record r into the record buffer and returns the buffer.
  CheckLineRecord& Read(long r);
  // Calls `each` with records `first` to `last` in order, read in blocks; the record buffer is
  // left as it was.
  void Scan(long first, long last, const std::function<void(const CheckLineRecord&)>& each);
  // Writes the record buffer back as record r (a line that stays where it was written), on
  // disk before this returns.
  void Rewrite(long r);

  // `fill` sets a new line's fields over the record buffer; the line then goes to the tape as
  // record count + 1 with the check number in field 18, on disk before the count moves to it
  // (AppendToTape). Returns its record.
  long Append(const std::function<void(CheckLineRecord&)>& fill);
  // Appends `record` as it is (a record of the business day that sets every field).
  long Append(const CheckLineRecord& record);

  // Appends the records of one event to the tape's journal, stamped with the Station Name and
  // the time, in one write and one sync, through the step (another program appending is waited
  // for; a full disk ends as any file step does). Nothing for a tape without a journal.
  void AppendJournal(std::span<const JournalEntry> entries);
  void AppendJournal(std::initializer_list<JournalEntry> entries) {
    AppendJournal(std::span<const JournalEntry>(entries.begin(), entries.size()));
  }
  // Whether the tape in use has a journal.
  bool has_journal() const { return journal_.has_value(); }
  // The journal of the tape in use as it stands on disk; nullopt for a tape without one.
  std::optional<JournalContents> ReadJournal();
  // What the station is to say once on row 25 about the journal (a torn record moved aside, a
  // journal it cannot write), or ""; said once, then cleared.
  std::string TakeJournalNotice() { return std::exchange(notice_, {}); }

  // Drops the last `lines` lines: the count moves back by them, never past the opening record.
  // Every dropped record is written over with the unused record of a new tape in one write, on
  // disk before the count moves, so no dropped line reads as a sale: two syncs whatever the
  // number of lines. Returns the new count.
  long DropLast(long lines);

  // Pays the open, locked tab `tab` (opened as `tab_dos_path`): its lines go to the tape with
  // the check number and `table`, the tab is emptied, the table freed in `table_dos_path`, the
  // records `journal` appended to the tape's journal and the check number moves on, as one
  // step covered by the payment's redo record (shared/records/payment_redo.h). The record
  // buffer then holds the last line written, as after any append.
  void PayTab(RecordFile& tab, const std::string& tab_dos_path, const std::string& table_dos_path,
              int table, std::span<const JournalEntry> journal = {});

  // A sale closed: the check number moves on, in stat.dat (held from the read to the write,
  // so two stations never take the same number) and here. Returns the new number.
  int AdvanceCheckNumber();

  // After start-up completed what was stopped: the check number as stat.dat holds it now (a
  // payment completed may have moved it on), moved on once more when the lines at the tape's
  // end that carry it hold a line `is_sale` says belongs to a sale, so a sale left unfinished
  // never shares its number with the next. Returns that sale, the check left unfinished,
  // journaled as such before the number moves; one whose closing the journal already holds (a
  // cash sale's tender written, the number's advance lost to the stop) only moves on.
  std::optional<UnfinishedCheck> TakeUpCheckNumber(
      const std::function<bool(const CheckLineRecord&)>& is_sale);

  // Starts the tape `name` (under the Tape Path) with `opening` as its record 1: the tape in
  // use is closed; the new tape's journal is made, linked to the journal of the tape in use,
  // with `first` as its first records; the new tape is made in one write and one sync (its
  // folder's sync covers the journal's name too), `made` is called, then the new tape is
  // opened and stat.dat names it with the count 1 and the check number 1. The journal before
  // stays locked until then, so a program appending to it finds the new tape once it may.
  void StartNew(const std::string& name, const CheckLineRecord& opening,
                const std::function<void()>& made = {}, std::span<const JournalEntry> first = {});

 private:
  static const std::string kNoStation;
  static const Clock& DefaultClock();

  StatusRecord ReadStatusRecord();
  void WriteStatusRecord(const StatusRecord& status);
  void Run(const std::function<void()>& op) { RunStep(step_, op); }
  // What an append to a journal named `name` says on row 25, kept for TakeJournalNotice.
  void Note(const JournalAppend& done);
  void NoteTorn(const std::string& journal_name, long torn_bytes);
  // Whether the journal holds the closing or the unfinished record of check `check`.
  bool JournalHoldsCheck(int check);

  const std::string& tape_path_;
  FileStep step_;
  const std::string& station_;
  const Clock& clock_;
  std::optional<Journal> journal_;
  std::string notice_;
  bool refusal_said_ = false;  // a journal that cannot be written is said once per tape
  std::optional<RecordFile> tape_;
  CheckLineRecord record_ = CheckLineRecord::Blank();
  std::string name_;
  int check_number_ = 0;
};

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_REGISTER_TAPE_H_
