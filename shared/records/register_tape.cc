// The register tape's owner: each operation is the sequence of file steps the station has
// always made, run one step at a time through the owner's step.
#include "shared/records/register_tape.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <span>
#include <utility>

#include "shared/io/dospath.h"
#include "shared/io/record_reader.h"
#include "shared/records/journal_record.h"
#include "shared/records/payment_redo.h"
#include "shared/records/status_file.h"
#include "shared/records/tape.h"

namespace velp {
namespace {

// The tape is open for update at another station.
struct TapeHeld {};

// Whether the DOS name leads to a file there now.
bool FileExists(const std::string& dos_path) {
  struct stat st;
  return stat(TranslatePath(dos_path).c_str(), &st) == 0;
}

}  // namespace

const std::string RegisterTape::kNoStation;

const Clock& RegisterTape::DefaultClock() {
  static const SystemClock clock;
  return clock;
}

RegisterTape::RegisterTape(const std::string& tape_path, FileStep step,
                           const std::string& station_name, const Clock& clock)
    : tape_path_(tape_path), step_(std::move(step)), station_(station_name), clock_(clock) {}

StatusRecord RegisterTape::ReadStatusRecord() {
  StatusRecord status;
  Run([&] { status = ReadStatus(/*for_update=*/true); });
  return status;
}

void RegisterTape::WriteStatusRecord(const StatusRecord& status) {
  Run([&] { WriteStatus(status); });
}

std::optional<Error> RegisterTape::LoadStatus() {
  const StatusRecord status = ReadStatusRecord();
  name_ = status.Text(StatusRecord::kTapeName);
  check_number_ = status.Int(StatusRecord::kCheckNumber);
  std::optional<RecordFile> tape;
  Run([&] { tape.emplace(RecordFile::Open(path(), CheckLineRecord::kSize, {})); });
  long tape_records = 0;
  Run([&] { tape_records = tape->Count(); });
  tape->Close();
  if (StatusFitsTape(status, tape_records)) return std::nullopt;
  const long count = status.Int(StatusRecord::kRecordCount);
  const bool count_bad = count < 1 || count > tape_records;
  return Error(count_bad ? kErrBadRecordNumber : kErrOverflow,
               StatusFilePath() + " (record count " + std::to_string(count) + " of a tape of " +
                   std::to_string(tape_records) + " records, check number " +
                   std::to_string(status.Int(StatusRecord::kCheckNumber)) + ")");
}

bool RegisterTape::Open() {
  tape_.reset();  // an open of our own would hold the lock against the new one
  try {
    Run([&] {
      try {
        tape_.emplace(OpenTape(path()));
      } catch (const Error& e) {
        if (e.number() == kErrFileHeld) throw TapeHeld{};
        throw;
      }
    });
  } catch (const TapeHeld&) {
    return false;
  }
  journal_.reset();
  refusal_said_ = false;
  Run([&] { journal_ = Journal::Open(path()); });
  StatusRecord status = ReadStatusRecord();
  const long count = status.Int(StatusRecord::kRecordCount);
  long records = 0;
  Run([&] { records = tape_->Count(); });
  if (count < 1 || count > records) return true;
  long end = 0;
  Run([&] { end = TapeLineEnd(*tape_); });
  // A record left past the lines (a drop or a write stopped part-way, a power cut) would
  // become a line again once the next line is appended in front of it.
  Run([&] { ClearPastLineEnd(*tape_, end); });
  if (end != count) {
    status.SetInt(StatusRecord::kRecordCount, end);
    WriteStatusRecord(status);
  }
  return true;
}

void RegisterTape::Close() {
  tape_.reset();
  journal_.reset();
}

void RegisterTape::NoteTorn(const std::string& journal_name, long torn_bytes) {
  if (torn_bytes == 0) return;
  notice_ = "Journal " + journal_name + ": a torn record moved to " + journal_name + ".torn";
}

void RegisterTape::Note(const JournalAppend& done) {
  const std::string name = done.path.substr(done.path.find_last_of('/') + 1);
  NoteTorn(name, done.torn_bytes);
  if (!done.refused.empty() && !refusal_said_) {
    notice_ = "Journal " + name + " not written: not a journal this station writes";
    refusal_said_ = true;
  }
}

void RegisterTape::AppendJournal(std::span<const JournalEntry> entries) {
  if (!journal_ || entries.empty()) return;
  std::optional<JournalStep> step;
  Run([&] { step.emplace(entries, station_, clock_.Now()); });
  JournalAppend done;
  Run([&] { done = journal_->Append(*step); });
  Note(done);
}

std::optional<JournalContents> RegisterTape::ReadJournal() {
  if (!journal_) return std::nullopt;
  std::optional<JournalContents> contents;
  Run([&] {
    try {
      contents = velp::ReadJournal(journal_->path());
    } catch (const Error& e) {
      if (e.number() != kErrFileNotFound) throw;  // removed while the tape was open
    }
  });
  return contents;
}

bool RegisterTape::JournalHoldsCheck(int check) {
  const std::optional<JournalContents> j = ReadJournal();
  if (!j) return false;
  for (auto r = j->records.rbegin(); r != j->records.rend(); ++r) {
    const std::optional<JournalKind> kind = r->Kind();
    if (kind != JournalKind::kCashSaleTender && kind != JournalKind::kTabPayment &&
        kind != JournalKind::kUnfinished) {
      continue;
    }
    if (r->Signed(JournalRecord::kCheck) == check) return true;
  }
  return false;
}

long RegisterTape::Count() { return ReadStatusRecord().Int(StatusRecord::kRecordCount); }

CheckLineRecord& RegisterTape::Read(long r) {
  Run([&] { tape_->ReadRequired(r, record_.span()); });
  return record_;
}

void RegisterTape::Scan(long first, long last,
                        const std::function<void(const CheckLineRecord&)>& each) {
  RecordReader reader(*tape_, first, last);
  for (;;) {
    std::span<const uint8_t> bytes;
    Run([&] { bytes = reader.Next(); });
    if (bytes.empty()) break;
    CheckLineRecord line;
    std::copy(bytes.begin(), bytes.end(), line.bytes.begin());
    each(line);
  }
}

void RegisterTape::Rewrite(long r) {
  Run([&] { tape_->Write(r, record_.span()); });
}

long RegisterTape::Append(const std::function<void(CheckLineRecord&)>& fill) {
  fill(record_);
  // The append is one operation: it can only fail with a held file (70) at its first step,
  // opening stat.dat, before anything is written, so a repeat never writes twice.
  long r = 0;
  Run([&] { r = AppendToTape(*tape_, record_, check_number_); });
  return r;
}

long RegisterTape::Append(const CheckLineRecord& record) {
  return Append([&](CheckLineRecord& line) { line = record; });
}

long RegisterTape::DropLast(long lines) {
  StatusRecord status = ReadStatusRecord();
  const long count = status.Int(StatusRecord::kRecordCount);
  const long end = std::max(1L, count - lines);
  // Every dropped line made unused in one write, on disk before the count moves: a stop
  // leaves the drop done on the tape or not begun, and the tape's lines end at the count or
  // at `end` (TapeLineEnd).
  Run([&] { MakeUnused(*tape_, end + 1, count); });
  status.SetInt(StatusRecord::kRecordCount, end);
  WriteStatusRecord(status);
  return end;
}

void RegisterTape::PayTab(RecordFile& tab, const std::string& tab_dos_path,
                          const std::string& table_dos_path, int table,
                          std::span<const JournalEntry> journal) {
  PaymentPlan plan;
  plan.tab_dos_path = tab_dos_path;
  plan.tape_dos_path = path();
  plan.table_dos_path = table_dos_path;
  plan.table = table;
  plan.check_number = check_number_;
  plan.station = station_;
  if (journal_ && !journal.empty()) {
    // The journal's records are made ahead and kept in the redo record, so the payment and
    // its tender reach the journal together, once, whoever completes the payment.
    Run([&] {
      plan.journal = JournalStep(journal, station_, clock_.Now()).Bytes();
      plan.journal_after = journal_->LastSequence();
    });
  }
  // Each file step runs on its own; applying the payment again after a repeated failure writes
  // the same bytes, or nothing once stat.dat counts the lines.
  std::optional<PaymentRecord> payment;
  Run([&] { payment = PlanPayment(tab, plan); });
  Run([&] { WritePaymentRecord(tab.path(), *payment); });
  JournalAppend done;
  Run([&] { done = ApplyPayment(*payment, tab, tape_ ? &*tape_ : nullptr); });
  Note(done);
  Run([&] { RemovePaymentRecord(tab.path()); });
  record_ = payment->lines.back();
  check_number_ = payment->next_check;
}

int RegisterTape::AdvanceCheckNumber() {
  check_number_ = velp::AdvanceCheckNumber(step_);
  return check_number_;
}

std::optional<UnfinishedCheck> RegisterTape::TakeUpCheckNumber(
    const std::function<bool(const CheckLineRecord&)>& is_sale) {
  check_number_ = ReadStatusRecord().Int(StatusRecord::kCheckNumber);
  std::optional<UnfinishedCheck> found;
  for (long r = Count(); r >= 2; --r) {
    CheckLineRecord line;
    Run([&] { tape_->ReadRequired(r, line.span()); });
    if (line.Int(CheckLineRecord::kCheckNumber) != check_number_) break;
    if (!is_sale(line)) continue;
    if (!found) found = UnfinishedCheck{.check_number = check_number_, .last_record = r};
    found->first_record = r;
    ++found->lines;
    if (!IsCancelled(line)) found->amount += line.Decimal(CheckLineRecord::kAmount);
  }
  if (!found) return std::nullopt;
  const bool closed = JournalHoldsCheck(found->check_number);
  // Journaled before the number moves on: a stop between the two finds the record and only
  // moves the number on.
  if (!closed) {
    AppendJournal({JournalEntry(JournalKind::kUnfinished)
                       .Check(found->check_number)
                       .Amount(CentsOf(found->amount))});
  }
  AdvanceCheckNumber();
  if (closed) return std::nullopt;
  return found;
}

void RegisterTape::StartNew(const std::string& name, const CheckLineRecord& opening,
                            const std::function<void()>& made,
                            std::span<const JournalEntry> first) {
  const std::string before = name_.empty() ? std::string() : path();
  Close();
  const std::string file = tape_path_ + name;
  // The journal first: the tape's creation syncs the folder they share, which puts the
  // journal's name on disk with the tape's, so the opening costs one sync more than the tape.
  // A tape left behind by a stopped opening is written over, not made, and syncs no folder.
  bool tape_made = false;
  Run([&] { tape_made = !FileExists(file); });
  std::optional<Journal::Created> created;
  Run([&] {
    created.emplace(Journal::Create(
        file, before, station_, clock_.Now(), first,
        tape_made ? Journal::DirectorySync::kByCaller : Journal::DirectorySync::kNow));
  });
  NoteTorn(created->previous_name, created->previous_torn_bytes);
  try {
    Run([&] { InitialiseTape(file, opening); });
  } catch (...) {
    // No tape, so no opening: its journal goes too, and the next opening makes both.
    const std::string journal = created->journal.path();
    created.reset();
    unlink(journal.c_str());
    throw;
  }
  if (made) made();
  std::optional<RecordFile> tape;
  Run([&] { tape.emplace(OpenTape(file)); });
  WriteStatusRecord(NewTapeStatus(name));
  // stat.dat names the new tape: a program that waited to append to the journal before finds
  // the new one now.
  created->previous.Release();
  tape_ = std::move(tape);
  journal_ = std::move(created->journal);
  refusal_said_ = false;
  name_ = name;
  check_number_ = 1;
}

}  // namespace velp
