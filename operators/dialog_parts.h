// What the dialogs of operator maintenance share: the operator's fields on screen, the
// operator number entry of change and delete, the note on row 25 about a record cut short,
// and the key tests of their key tables.
#ifndef VELP_OPERATORS_DIALOG_PARTS_H_
#define VELP_OPERATORS_DIALOG_PARTS_H_

#include <optional>
#include <string>

#include "operators/change_journal.h"
#include "operators/fields.h"
#include "operators/operator_file.h"
#include "shared/records/operator_record.h"
#include "shared/screen/console.h"

namespace velp::operators {

// True when the key's numeric value (leading-number rule) is `value`.
bool HasValue(const std::string& key, int value);

// Writes `text` at the place, light grey on black.
void PutField(Console& console, const Place& place, const std::string& text);
// Writes the place's width in blanks.
void BlankField(Console& console, const Place& place);

// The name and the access level ("##") of `record`. The password is never written.
void ShowOperator(Console& console, const OperatorRecord& record);
// The operator number at row 18, column 71 with "##".
void ShowNumber(Console& console, long number);

// Shows chgop1 and reads the operator number (row 18, column 71, 2 characters) until it is a
// whole number of at least 1; anything else (0, negative, no number, a fraction) blanks the
// field and asks again. nullopt when Esc is typed.
std::optional<long> AskOperatorNumber(Console& console);

// Saves operator `number` as `after` (it was `before`): the change goes to the journal first,
// then to PASSWORD.DAT. A record rewritten as it was is no change and is not journaled. What
// the journal has to say (a torn record moved aside, a journal it could not write to) stays on
// row 25 until a key is pressed. Throws Error, with PASSWORD.DAT as it was when the journal
// failed.
void Save(Console& console, const ChangeJournal& journal, OperatorFile& file, OperatorAction action,
          long number, const OperatorRecord& before, const OperatorRecord& after);

// Row 25 while a dialog runs: the note about a last record cut short, shown when such a
// record is read and removed when another record is read or the dialog ends.
class RecordNote {
 public:
  explicit RecordNote(Console& console) : console_(console) {}
  ~RecordNote() { Clear(); }
  RecordNote(const RecordNote&) = delete;
  RecordNote& operator=(const RecordNote&) = delete;

  void After(const ReadResult& read, long number);
  void Clear();

 private:
  Console& console_;
  bool shown_ = false;
};

}  // namespace velp::operators

#endif  // VELP_OPERATORS_DIALOG_PARTS_H_
