// The owner's journal as files: the journal of a register tape beside it (a122326.TAP has
// a122326.JNL), made with the tape and then only ever appended to, by the station and by
// velpoper.
//
// A room builds JournalEntry values, makes them into a JournalStep (the records whole but for
// their sequence numbers and chain values) and appends the step. A step that is part of a
// larger durable step (a payment's redo record) is made ahead: its Bytes() go into the redo
// record, FromBytes() gets it back, and AppendOnce() writes only what the journal does not hold
// yet, so a restart that completes the payment never appends its records twice.
//
//   Journal::Create(tape, previous_tape, station, now, {JournalEntry(kTapeOpened)...})
//   std::optional<Journal> j = Journal::Open(tape);     // nullopt: an older tape without one
//   JournalStep step({JournalEntry(JournalKind::kDrawerKick).Operator(3)
//                         .Reason(DrawerReason::kNoSale)}, station, now);
//   JournalAppend done = j->Append(step);               // under the lock, one write, one sync
//   if (done.torn_bytes) ...say once that a torn record was moved aside...
//   if (!done.refused.empty()) ...say why nothing was written, and go on selling...
//
// Every append takes the journal's lock (an open-file-description lock, as record files
// take) for the append alone: Error 70 at once while another program appends, which the
// station's handler waits out as for a tab.
#ifndef VELP_SHARED_RECORDS_JOURNAL_H_
#define VELP_SHARED_RECORDS_JOURNAL_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/base/clock.h"
#include "shared/records/journal_record.h"

namespace velp {

// The journal of the tape `tape_dos_path`: the same name with ".JNL" for its suffix
// ("C:\TAPES\a122326.TAP" gives "C:\TAPES\a122326.JNL"; a name without a suffix gets one).
std::string JournalName(std::string_view tape_dos_path);
// The Linux path of the journal of the tape `tape_dos_path` (a DOS name or a Linux path), its
// name matched without regard to case as every open matches it; the name untranslated when its
// folder cannot be found.
std::string JournalPath(std::string_view tape_dos_path);
// Beside the journal at Linux path `journal_path`: the bytes of torn records moved aside.
std::string TornJournalPath(const std::string& journal_path);

// One record as a room fills it in. Amounts are in cents (CentsOf); what each kind holds is in
// JournalKindRows(). A value its field cannot hold is Error 6 when the step is made.
class JournalEntry {
 public:
  explicit JournalEntry(JournalKind kind) : kind_(kind) {}

  JournalEntry& Operator(int number) { return Set(operator_, number); }
  JournalEntry& Check(int number) { return Set(check_, number); }
  JournalEntry& Table(int table) { return Set(table_, table); }
  JournalEntry& Subject(int operator_number) { return Set(subject_, operator_number); }
  JournalEntry& Reason(DrawerReason reason) { return Set(detail_, static_cast<int>(reason)); }
  JournalEntry& Detail(uint16_t detail) { return Set(detail_, detail); }
  JournalEntry& Quantity(int64_t q) { return Set(quantity_, q); }
  JournalEntry& NewQuantity(int64_t q) { return Set(new_quantity_, q); }
  JournalEntry& Amount(int64_t cents) { return Set(amount_, cents); }
  JournalEntry& Tendered(int64_t cents) { return Set(tendered_, cents); }
  JournalEntry& NewAmount(int64_t cents) { return Set(tendered_, cents); }
  JournalEntry& Tip(int64_t cents) { return Set(tip_, cents); }
  JournalEntry& Change(int64_t cents) { return Set(change_, cents); }
  JournalEntry& Text(std::string_view text) {
    text_ = text;
    return *this;
  }

  // The record of this entry at `now` by `station`, without sequence number, step or chain.
  JournalRecord Record(std::string_view station, const LocalTime& now) const;

 private:
  template <class T>
  JournalEntry& Set(int64_t& field, T value) {
    field = static_cast<int64_t>(value);
    return *this;
  }

  JournalKind kind_;
  int64_t detail_ = 0, operator_ = 0, check_ = 0, table_ = 0, subject_ = 0;
  int64_t quantity_ = 0, new_quantity_ = 0;
  int64_t amount_ = 0, tendered_ = 0, tip_ = 0, change_ = 0;
  std::string text_;
};

// The records of one step, made ahead of the append: each whole but for its sequence number and
// chain value, which the append fills in from the journal's last record. They share a step id
// (random) and carry their part of the step (1 to n of n), so a journal that holds the first
// parts of a step cut short by a power cut is told from one that holds all or none of it.
class JournalStep {
 public:
  // Throws Error 6 for a value a field cannot hold; std::invalid_argument for no entries or
  // more than 65535.
  JournalStep(std::span<const JournalEntry> entries, std::string_view station,
              const LocalTime& now);
  JournalStep(std::initializer_list<JournalEntry> entries, std::string_view station,
              const LocalTime& now)
      : JournalStep(std::span<const JournalEntry>(entries.begin(), entries.size()), station, now) {}

  // The records as bytes, to be kept in a redo record; FromBytes gives the step back, or
  // nullopt for bytes that are no whole step (another length, parts that do not agree).
  std::vector<uint8_t> Bytes() const;
  static std::optional<JournalStep> FromBytes(std::span<const uint8_t> bytes);

  uint64_t id() const { return id_; }
  const std::vector<JournalRecord>& records() const { return records_; }

 private:
  JournalStep() = default;

  uint64_t id_ = 0;
  std::vector<JournalRecord> records_;
};

// What an append did. Nothing at all was written when `refused` says why (a journal without
// its header, of an unknown version or record size): the station notes it and goes on selling.
struct JournalAppend {
  std::string path;    // the journal's Linux path
  uint32_t first = 0;  // the sequence numbers written; 0 and 0 when none
  uint32_t last = 0;
  bool already = false;  // AppendOnce: the journal held every record of the step
  long torn_bytes = 0;   // a torn last record this append moved aside first (say so once)
  std::string refused;   // "a122326.JNL: journal version 7, not one this program writes"
};

// A journal open for appending. Nothing is locked while it is only open.
class Journal {
 public:
  // The journal of the tape `tape_dos_path`; nullopt when the tape has none (an older tape).
  // A link that takes it out of the site is refused (Error 75), as for every file of the site
  // written; one within the site is followed. Throws Error.
  static std::optional<Journal> Open(std::string_view tape_dos_path);

  // Makes the journal of the new tape `tape_dos_path`: its header linked to the journal of
  // `previous_tape_dos_path` (found by name, beside that tape: its last sequence number and
  // chain value, its torn last record moved aside first; none, or an empty name: zeros), then
  // `first` (a new tape's kTapeOpened record), in one write and one sync, with its directory
  // synced when the file is new. `directory` kByCaller leaves that directory sync to a caller
  // that makes another file in the same folder right after and syncs the folder then (the new
  // tape's creation does), so the day's opening costs one sync more, not two; the journal's
  // name is not on disk before that sync. A journal of that name that holds nothing but a header
  // and kTapeOpened records (a tape opening that was stopped) is made anew; one that holds more is
  // never written over (Error 75 naming it). The previous journal's lock is taken for the link
  // (Error 70 while another program appends to it) and held by the PreviousHold it returns: keep
  // that until stat.dat names the new tape, so a velpoper that waited for the lock finds the new
  // tape in stat.dat once it holds it (AppendToCurrent) and writes nothing after the link.
  class PreviousHold;
  struct Created;
  enum class DirectorySync { kNow, kByCaller };
  static Created Create(std::string_view tape_dos_path, std::string_view previous_tape_dos_path,
                        std::string_view station, const LocalTime& now,
                        std::span<const JournalEntry> first = {},
                        DirectorySync directory = DirectorySync::kNow);

  // Appends the step's records, numbered and chained on from the last record on disk, in one
  // write and one sync, under the journal's lock (Error 70 at once while another program holds
  // it; nothing written). A torn last record (the file no whole number of records) is moved to
  // the .torn file beside it first, on disk before the journal is cut back. A failure (a full
  // disk, an I/O error) puts the journal back at its length before the append and throws
  // Error: nothing half written stays for the next append to trust.
  JournalAppend Append(const JournalStep& step);

  // As Append, for a step that may have been appended before a stop: the journal is searched
  // back from its end (to the record after sequence `after`, when the caller knows the journal
  // held no more than that when the step was made, LastSequence()) for records of the step,
  // and only the parts it does not hold are appended. All held: nothing written, `already`.
  JournalAppend AppendOnce(const JournalStep& step, uint32_t after = 0);

  // The sequence number of the last whole record on disk; 0 for a journal of a header alone
  // or none. Reads without the lock. Throws Error.
  uint32_t LastSequence() const;

  const std::string& path() const { return path_; }

  Journal(Journal&& other) noexcept;
  Journal& operator=(Journal&& other) noexcept;
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;
  ~Journal();

 private:
  friend std::optional<JournalAppend> AppendToCurrent(std::string_view tape_path,
                                                      const JournalStep& step, int wait_ms);
  Journal(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  // The append itself, with the lock held.
  JournalAppend Write(const JournalStep& step, bool once, uint32_t after);

  int fd_ = -1;
  std::string path_;
};

// The previous journal's lock, held from the link until stat.dat names the new tape.
class Journal::PreviousHold {
 public:
  PreviousHold() = default;
  PreviousHold(PreviousHold&& other) noexcept;
  PreviousHold& operator=(PreviousHold&& other) noexcept;
  PreviousHold(const PreviousHold&) = delete;
  PreviousHold& operator=(const PreviousHold&) = delete;
  ~PreviousHold() { Release(); }
  void Release();

 private:
  friend class Journal;
  explicit PreviousHold(int fd) : fd_(fd) {}
  int fd_ = -1;
};

struct Journal::Created {
  Journal journal;
  PreviousHold previous;         // the lock of the journal before; drop it once stat.dat is written
  std::string previous_name;     // "a122226.JNL", or "" when there was none
  long previous_torn_bytes = 0;  // a torn last record of it, moved aside for the link
};

// Appends `step` to the journal of the current tape: stat.dat (of the installed site) names
// the tape, `tape_path` (the SetupBlock's Tape Path) the folder it is in. The journal's lock is
// waited for up to `wait_ms` milliseconds (Error 70 after that); once it is held, stat.dat is
// read again, and should it name another tape now (a new tape was opened meanwhile), that
// tape's journal is written instead. A tape without a journal, or no stat.dat: nullopt, and
// nothing is written. Throws Error.
std::optional<JournalAppend> AppendToCurrent(std::string_view tape_path, const JournalStep& step,
                                             int wait_ms = 5000);

// The bytes of the journal at Linux path `path` as they stand between two appends: read under
// its lock, waited for up to `wait_ms` milliseconds (Error 70 after that), so the records of an
// append that is still being written or synced, or that a failure cuts off again, are never
// seen. The file is opened for update to take the lock, and refused as a write is (Error 75
// for a link out of the site). Throws Error (53 when there is none).
std::string ReadJournalBetweenAppends(const std::string& path, int wait_ms);

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_JOURNAL_H_
