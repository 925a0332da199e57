/*
 * Writes the operator fields, reads an operator number, and carries a save to the journal, the
 * file and the screen. A dialog passes Save the record it read as `before` and the new one as
 * `after`. Save and RecordNote use the same stretch of the prompt row; Save blanks it without
 * touching `shown_`, so a later Clear just blanks it again.
 */
#include "operators/dialog_parts.h"

#include <cctype>
#include <cmath>

#include "operators/fields.h"
#include "shared/base/numtext.h"
#include "shared/screen/colors.h"
#include "shared/screen/keys.h"
#include "shared/screen/prompt_line.h"
#include "shared/screen/windows.h"

namespace velp::operators {
namespace {

// Both kinds of note are cut to this width, so clearing the stretch removes all of their text.
constexpr prompt::Stretch kNote{prompt::kCol, 77};  // columns 3 to 79

}  // namespace

bool HasValue(const std::string& key, int value) { return LeadingNumber(key) == value; }

void PutField(Console& console, const Place& place, const std::string& text) {
  console.Color(color::kNormal);
  console.WriteAt(place.row, place.col, text);
}

void BlankField(Console& console, const Place& place) {
  PutField(console, place, std::string(static_cast<size_t>(place.width), ' '));
}

void ShowOperator(Console& console, const OperatorRecord& record) {
  PutField(console, kNameField, record.Text(OperatorRecord::kName));
  PutField(console, kLevelField,
           FormatPicture(kTwoDigits, static_cast<float>(record.Int(OperatorRecord::kAccessLevel))));
}

void ShowNumber(Console& console, long number) {
  PutField(console, kNumberField, FormatPicture(kTwoDigits, static_cast<float>(number)));
}

std::optional<long> AskOperatorNumber(Console& console) {
  for (;;) {
    console.Send(ShowWindowCommand(window::kChangeOperator1));
    console.Color(color::kNormal);
    const std::string typed =
        console.FieldInput(kNumberField.row, kNumberField.col, kNumberField.width, true);
    if (IsChar(typed, kEsc)) return std::nullopt;
    const double value = LeadingNumber(typed);
    // The tests run on the double before the cast, so 0 or -3 goes on to another round and the
    // cast never drops a fraction.
    if (value >= 1 && value == std::floor(value)) return static_cast<long>(value);
    BlankField(console, kNumberField);
  }
}

void Save(Console& console, const ChangeJournal& journal, OperatorFile& file, OperatorAction action,
          long number, const OperatorRecord& before, const OperatorRecord& after) {
  // The file is written even when nothing changed: deleting number 12 of a file with 5 whole
  // records finds `before` already free, journals nothing, yet stores records 6 to 12 as free.
  const std::string note =
      before == after ? std::string() : journal.Record(action, number, before, after);
  file.Write(number, after);
  if (note.empty()) return;
  prompt::Show(console, (note + "; press a key").substr(0, kNote.width), color::kRed, kNote.col);
  console.Color(color::kNormal);
  console.WaitKey();
  prompt::Clear(console, kNote);
}

void RecordNote::After(const ReadResult& read, long number) {
  // Clearing first keeps the note on one record from staying up beside the next, whole one.
  Clear();
  if (read.state != RecordState::kCutShort) return;
  prompt::Show(console_, CutShortNote(number).substr(0, kNote.width), color::kRed, kNote.col);
  console_.Color(color::kNormal);
  shown_ = true;
}

void RecordNote::Clear() {
  if (!shown_) return;
  console_.Color(color::kNormal);
  prompt::Clear(console_, kNote);
  shown_ = false;
}

}  // namespace velp::operators
