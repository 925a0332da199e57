// Adding an operator. The number is the first free record, or the one after the last; the
// name and password are kept as the field input returns them (an Esc there ends only that
// field), and the level is asked until it is 1 to 3.
#include "operators/dialog_parts.h"
#include "operators/dialogs.h"
#include "shared/base/numtext.h"
#include "shared/screen/colors.h"
#include "shared/screen/question.h"
#include "shared/screen/windows.h"

namespace velp::operators {
namespace {

// Frame, number, name, password and level of the operator to be added, into `record`.
void TypeOperator(Console& c, long number, OperatorRecord& record) {
  c.Send(ShowWindowCommand(window::kAddOperator));
  ShowNumber(c, number);
  c.Send(ShowWindowCommand(window::kAddOperator1));
  c.Color(color::kNormal);
  record.SetText(OperatorRecord::kName,
                 c.FieldInput(kNameField.row, kNameField.col, kNameField.width, true));
  c.Send(ShowWindowCommand(window::kAddOperator2));
  record.SetText(OperatorRecord::kPassword,
                 c.FieldInput(kPasswordField.row, kPasswordField.col, kPasswordField.width, false));
  c.Send(ShowWindowCommand(window::kAddOperator3));
  double level = 0;
  do {
    BlankField(c, kLevelField);
    level = LeadingNumber(c.FieldInput(kLevelField.row, kLevelField.col, kLevelField.width, true));
  } while (level < 1 || level > 3);
  record.SetInt(OperatorRecord::kAccessLevel, level);
}

}  // namespace

void AddOperator(Console& console, const ChangeJournal& journal) {
  OperatorFile file = OperatorFile::Open();
  const long number = file.FirstFree();
  const ReadResult read = file.Read(number);
  OperatorRecord record = read.record;
  RecordNote note(console);
  note.After(read, number);
  for (;;) {
    TypeOperator(console, number, record);
    console.Send(ShowWindowCommand(window::kAddOperator4));
    // "Y" saves, "N" types the operator again under the same number, Esc leaves.
    const char answer = Ask(console, kYesOrNo).key;
    if (answer == 'N') continue;
    if (answer == 'Y')
      Save(console, journal, file, OperatorAction::kAdd, number, read.record, record);
    break;
  }
  file.Close();
}

}  // namespace velp::operators
