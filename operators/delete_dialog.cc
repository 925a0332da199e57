// Deleting an operator: after the number and a look at the record, "Y" writes a free record
// in its place (password "99999999", level 0, name "AVAILABLE").
#include <array>
#include <utility>

#include "operators/dialog_parts.h"
#include "operators/dialogs.h"
#include "shared/screen/key_table.h"
#include "shared/screen/keys.h"
#include "shared/screen/windows.h"

namespace velp::operators {
namespace {

enum class DeleteStep {
  kWait,  // the key changes nothing; wait for the next
  kDeleted,
  kLeft,
};

struct DeleteState {
  OperatorFile& file;
  long number;
};

const std::array<KeyRule<DeleteState, DeleteStep>, 2> kQuestionKeys = {{
    {"delete", OnLetter('Y'),
     [](DeleteState& st, const std::string&) -> std::optional<DeleteStep> {
       st.file.Write(st.number, OperatorRecord::Free());
       return DeleteStep::kDeleted;
     }},
    {"keep",
     [](const DeleteState&, const std::string& k) { return IsChar(k, kEsc) || IsLetter(k, 'N'); },
     [](DeleteState&, const std::string&) -> std::optional<DeleteStep> {
       return DeleteStep::kLeft;
     }},
}};

}  // namespace

void DeleteOperator(Console& console) {
  console.Send(ShowWindowCommand(window::kDeleteOperator));
  const std::optional<long> number = AskOperatorNumber(console);
  if (!number) return;
  OperatorFile file = OperatorFile::Open();
  const ReadResult read = file.Read(*number);
  RecordNote note(console);
  note.After(read, *number);
  ShowOperator(console, read.record);
  console.Send(ShowWindowCommand(window::kDeleteOperator1));
  DeleteState st{file, *number};
  // The question takes only keys typed once it shows.
  bool asked = false;
  RunRules<NoConditions, DeleteState, DeleteStep>(kQuestionKeys, st, DeleteStep::kWait, [&] {
    return std::exchange(asked, true) ? console.WaitKey() : console.AskKey();
  });
  file.Close();
}

}  // namespace velp::operators
