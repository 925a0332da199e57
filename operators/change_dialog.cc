// Changing an operator. The record is held in memory while fields are changed one at a time;
// "X" writes it, and Esc at the choice or in a field leaves without writing. The level takes
// any whole number here.
#include <array>

#include "operators/dialog_parts.h"
#include "operators/dialogs.h"
#include "shared/base/numtext.h"
#include "shared/screen/key_table.h"
#include "shared/screen/keys.h"
#include "shared/screen/windows.h"

namespace velp::operators {
namespace {

enum class ChangeStep {
  kWait,    // the key changes nothing; wait for the next
  kChoose,  // show the choice again
  kSaved,
  kLeft,
};

struct ChangeState {
  Console& console;
  const ChangeJournal& journal;
  OperatorFile& file;
  long number;
  OperatorRecord before;  // as the file held it
  OperatorRecord record;
};

// Shows the prompt, blanks the field and reads it; nullopt for Esc.
std::optional<std::string> Retype(Console& c, const WindowArea& prompt, const Place& place,
                                  bool echo) {
  c.Send(ShowWindowCommand(prompt));
  BlankField(c, place);
  std::string typed = c.FieldInput(place.row, place.col, place.width, echo);
  if (IsChar(typed, kEsc)) return std::nullopt;
  return typed;
}

std::optional<ChangeStep> ChangeName(ChangeState& st, const std::string&) {
  auto typed = Retype(st.console, window::kAddOperator1, kNameField, true);
  if (!typed) return ChangeStep::kLeft;
  st.record.SetText(OperatorRecord::kName, *typed);
  return ChangeStep::kChoose;
}

std::optional<ChangeStep> ChangePassword(ChangeState& st, const std::string&) {
  auto typed = Retype(st.console, window::kAddOperator2, kPasswordField, false);
  if (!typed) return ChangeStep::kLeft;
  st.record.SetText(OperatorRecord::kPassword, *typed);
  return ChangeStep::kChoose;
}

std::optional<ChangeStep> ChangeLevel(ChangeState& st, const std::string&) {
  auto typed = Retype(st.console, window::kAddOperator3, kLevelField, true);
  if (!typed) return ChangeStep::kLeft;
  st.record.SetInt(OperatorRecord::kAccessLevel, LeadingNumber(*typed));
  return ChangeStep::kChoose;
}

const std::array<KeyRule<ChangeState, ChangeStep>, 5> kChoiceKeys = {{
    {"save", OnLetter('X'),
     [](ChangeState& st, const std::string&) -> std::optional<ChangeStep> {
       Save(st.console, st.journal, st.file, OperatorAction::kChange, st.number, st.before,
            st.record);
       return ChangeStep::kSaved;
     }},
    {"leave", OnChar(kEsc),
     [](ChangeState&, const std::string&) -> std::optional<ChangeStep> {
       return ChangeStep::kLeft;
     }},
    {"name", OnChar('1'), ChangeName},
    {"password", OnChar('2'), ChangePassword},
    {"level", OnChar('3'), ChangeLevel},
}};

}  // namespace

void ChangeOperator(Console& console, const ChangeJournal& journal) {
  console.Send(ShowWindowCommand(window::kChangeOperator));
  const std::optional<long> number = AskOperatorNumber(console);
  if (!number) return;
  OperatorFile file = OperatorFile::Open();
  const ReadResult read = file.Read(*number);
  ChangeState st{console, journal, file, *number, read.record, read.record};
  RecordNote note(console);
  note.After(read, *number);
  ShowOperator(console, st.record);
  RunMode(ChangeStep::kChoose, [&] {
    console.Send(ShowWindowCommand(window::kChangeOperatorField));
    return RunRules<NoConditions, ChangeState, ChangeStep>(kChoiceKeys, st, ChangeStep::kWait,
                                                           [&] { return console.WaitKey(); });
  });
  file.Close();
}

}  // namespace velp::operators
