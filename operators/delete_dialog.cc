// Deleting an operator: after the number and a look at the record, "Y" writes a free record
// in its place (password "99999999", level 0, name "AVAILABLE").
#include <optional>

#include "operators/dialog_parts.h"
#include "operators/dialogs.h"
#include "shared/screen/question.h"
#include "shared/screen/windows.h"

namespace velp::operators {

void DeleteOperator(Console& console, const ChangeJournal& journal) {
  console.Send(ShowWindowCommand(window::kDeleteOperator));
  const std::optional<long> number = AskOperatorNumber(console);
  if (!number) return;
  OperatorFile file = OperatorFile::Open();
  const ReadResult read = file.Read(*number);
  RecordNote note(console);
  note.After(read, *number);
  ShowOperator(console, read.record);
  console.Send(ShowWindowCommand(window::kDeleteOperator1));
  // "N" keeps the operator as Esc does.
  if (Ask(console, kYesOrNo).key == 'Y') {
    Save(console, journal, file, OperatorAction::kDelete, *number, read.record,
         OperatorRecord::Free());
  }
  file.Close();
}

}  // namespace velp::operators
